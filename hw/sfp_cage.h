// SPDX-License-Identifier: LicenseRef-Proprietary
// The SFP cage and the module seated in it.
//
// The module's serial-ID memory (SFF-8472, 2-wire address A0h) answers at
// I2C address 0x50 while the module is seated, one byte per register read;
// an empty cage answers nothing. The memory is built either from the fields
// a user cares about or from a raw 96- or 256-byte image (reading an image
// from a file is the caller's business). The cage also knows whether a
// fibre is plugged into the module, which the fibre PHY needs for a link.
#pragma once

#include "hw/types.h"

namespace hw {

constexpr u32 kSfpEepromI2cAddr = 0x50;
constexpr size_t kSfpA0Size = 256;
constexpr size_t kSfpIdSize = 96;  // the serial-ID block, bytes 0 to 95

// Byte positions of the A0h memory.
constexpr size_t kSfpIdentifier = 0;
constexpr size_t kSfpExtIdentifier = 1;
constexpr size_t kSfpConnector = 2;
constexpr size_t kSfpEthCompliance = 6;
constexpr size_t kSfpEncoding = 11;
constexpr size_t kSfpNominalRate = 12;  // units of 100 MBd
constexpr size_t kSfpVendorName = 20;
constexpr size_t kSfpVendorNameLen = 16;
constexpr size_t kSfpVendorOui = 37;
constexpr size_t kSfpVendorOuiLen = 3;
constexpr size_t kSfpVendorPart = 40;
constexpr size_t kSfpVendorPartLen = 16;
constexpr size_t kSfpVendorRev = 56;
constexpr size_t kSfpVendorRevLen = 4;
constexpr size_t kSfpWavelength = 60;  // big-endian nm
constexpr size_t kSfpCcBase = 63;  // sum of bytes 0 to 62
constexpr size_t kSfpVendorSerial = 68;
constexpr size_t kSfpVendorSerialLen = 16;
constexpr size_t kSfpDateCode = 84;
constexpr size_t kSfpDateCodeLen = 8;
constexpr size_t kSfpCompliance8472 = 94;
constexpr size_t kSfpCcExt = 95;  // sum of bytes 64 to 94

constexpr u8 kSfpIdentifierSfp = 0x03;
constexpr u8 kSfpExtIdentifierSfp = 0x04;
constexpr u8 kSfpConnectorSc = 0x01;
constexpr u8 kSfpConnectorLc = 0x07;
constexpr u8 kSfpRate100M = 1;  // 100BASE-FX modules
constexpr u8 kSfpRate1G = 13;  // 1.25 GBd

// What a module is made of; text fields are cut to their length and padded
// with spaces as the standard fills short values. A null text is empty.
struct SfpModuleFields {
    const char *vendor = nullptr;
    u8 oui[3] = {0, 0, 0};
    const char *part = nullptr;
    const char *rev = nullptr;
    const char *serial = nullptr;
    const char *date = nullptr;  // YYMMDD plus an optional two-character lot code
    u8 connector = kSfpConnectorLc;
    u8 nominal_rate = kSfpRate1G;
};

// Fills a whole A0h memory from fields, with consistent identifier,
// compliance, encoding and wavelength bytes and both checksums.
void sfp_build_a0h(const SfpModuleFields &fields, u8 out[kSfpA0Size]);

class SfpCage {
public:
    void power_on();

    // Seats a module built from fields.
    void insert(const SfpModuleFields &fields);
    // Seats a module with a raw image of 96 or 256 bytes; a 96-byte image
    // leaves the rest of the memory zero. Any other length is refused and
    // leaves the cage as it was.
    bool insert_image(const u8 *bytes, size_t len);
    void remove();
    bool seated() const { return seated_; }

    // The fibre plugged into the module's optics; it stays with the cage
    // across module changes.
    void connect_fibre(bool connected) { fibre_connected_ = connected; }
    bool fibre_connected() const { return fibre_connected_; }

    // A module pulled while its memory is being read: it leaves the cage
    // right after `reads` more byte reads have answered. 0 takes the
    // request back; a removal or power-on drops it.
    void pull_after_reads(u32 reads) { pull_in_ = reads; }

    // One-byte register read at kSfpEepromI2cAddr; false (no acknowledge)
    // while the cage is empty.
    bool read_byte(u32 reg, u8 *value);
    // Register writes are ignored: the serial-ID memory is write-protected.

    // The module's own rate byte; 0 while the cage is empty.
    u8 nominal_rate() const { return seated_ ? mem_[kSfpNominalRate] : 0; }
    const u8 *memory() const { return mem_; }

private:
    bool seated_;
    bool fibre_connected_;
    u32 pull_in_;  // byte reads left before the module leaves; 0: it stays
    u8 mem_[kSfpA0Size];
};

}  // namespace hw
