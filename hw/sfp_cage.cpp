// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/sfp_cage.h"

namespace hw {

namespace {

constexpr u8 kTextPad = ' ';

// Ethernet compliance codes (byte 6) and encodings (byte 11).
constexpr u8 kEth1000BaseSx = 1u << 0;
constexpr u8 kEth100BaseFx = 1u << 5;
constexpr u8 kEncoding8b10b = 0x01;
constexpr u8 kEncoding4b5b = 0x02;
constexpr u16 kWavelength850 = 850;
constexpr u16 kWavelength1310 = 1310;
constexpr u8 kCompliance8472Rev = 0x03;

// Fills exactly len bytes and writes no terminator: a 4-character vendor name is followed by 12
// spaces.
void put_text(u8 *mem, size_t at, size_t len, const char *text) {
    size_t i = 0;
    if (text)
        for (; i < len && text[i]; ++i) mem[at + i] = static_cast<u8>(text[i]);
    for (; i < len; ++i) mem[at + i] = kTextPad;
}

// Both ends are inclusive, and the sum keeps its low eight bits: 0xF0 plus 0x20 gives 0x10.
u8 sum_of(const u8 *mem, size_t from, size_t to) {
    u8 sum = 0;
    for (size_t i = from; i <= to; ++i) sum = static_cast<u8>(sum + mem[i]);
    return sum;
}

}  // namespace

void sfp_build_a0h(const SfpModuleFields &f, u8 out[kSfpA0Size]) {
    // Bytes not set below stay zero, which makes both checksums depend on the fields alone.
    for (size_t i = 0; i < kSfpA0Size; ++i) out[i] = 0;
    // Any rate byte other than kSfpRate100M gets the gigabit codes and the 850 nm wavelength.
    const bool fast_ethernet = f.nominal_rate == kSfpRate100M;
    out[kSfpIdentifier] = kSfpIdentifierSfp;
    out[kSfpExtIdentifier] = kSfpExtIdentifierSfp;
    out[kSfpConnector] = f.connector;
    out[kSfpEthCompliance] = fast_ethernet ? kEth100BaseFx : kEth1000BaseSx;
    out[kSfpEncoding] = fast_ethernet ? kEncoding4b5b : kEncoding8b10b;
    out[kSfpNominalRate] = f.nominal_rate;
    put_text(out, kSfpVendorName, kSfpVendorNameLen, f.vendor);
    for (size_t i = 0; i < kSfpVendorOuiLen; ++i) out[kSfpVendorOui + i] = f.oui[i];
    put_text(out, kSfpVendorPart, kSfpVendorPartLen, f.part);
    put_text(out, kSfpVendorRev, kSfpVendorRevLen, f.rev);
    const u16 nm = fast_ethernet ? kWavelength1310 : kWavelength850;
    // High byte first: 1310 is 0x051E, stored as 0x05 then 0x1E.
    out[kSfpWavelength] = static_cast<u8>(nm >> 8);
    out[kSfpWavelength + 1] = static_cast<u8>(nm);
    // Has to follow every write to the bytes below it; a field changed later would leave the sum
    // stale.
    out[kSfpCcBase] = sum_of(out, 0, kSfpCcBase - 1);
    put_text(out, kSfpVendorSerial, kSfpVendorSerialLen, f.serial);
    put_text(out, kSfpDateCode, kSfpDateCodeLen, f.date);
    out[kSfpCompliance8472] = kCompliance8472Rev;
    // Starts just past the first checksum, so it covers the serial, date and compliance bytes
    // written above.
    out[kSfpCcExt] = sum_of(out, kSfpCcBase + 1, kSfpCcExt - 1);
}

void SfpCage::power_on() {
    seated_ = false;
    fibre_connected_ = false;
    pull_in_ = 0;
    for (auto &b : mem_) b = 0;
}

void SfpCage::insert(const SfpModuleFields &fields) {
    sfp_build_a0h(fields, mem_);
    seated_ = true;
}

bool SfpCage::insert_image(const u8 *bytes, size_t len) {
    // Checked before anything is stored, so a refusal changes nothing. An accepted image is copied
    // as given, its checksums neither verified nor recomputed.
    if (!bytes || (len != kSfpIdSize && len != kSfpA0Size)) return false;
    for (size_t i = 0; i < kSfpA0Size; ++i) mem_[i] = i < len ? bytes[i] : 0;
    seated_ = true;
    return true;
}

void SfpCage::remove() {
    seated_ = false;
    // Without this, a leftover count would carry over to the next module seated.
    pull_in_ = 0;
    for (auto &b : mem_) b = 0;
}

bool SfpCage::read_byte(u32 reg, u8 *value) {
    if (!seated_) return false;
    *value = mem_[reg & (kSfpA0Size - 1)];  // the one-byte address wraps in the device
    // Runs after the byte is copied out, because remove() zeroes the memory. With a count of 2,
    // two reads answer and the third fails; reads of an empty cage return earlier and use up no
    // count.
    if (pull_in_ > 0 && --pull_in_ == 0) remove();
    return true;
}

}  // namespace hw
