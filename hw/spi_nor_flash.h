// SPDX-License-Identifier: LicenseRef-Proprietary
// A SPI NOR flash behind the SPI controller.
//
// The chip is clocked one bit at a time, as on the wire: the controller
// selects it, then for every clock hands it the MOSI bit and samples the bit
// the chip drives on MISO, then deselects it. Bytes are MSB first. The chip
// answers three commands:
//
//   0x9F read id:    three id bytes, manufacturer first, then zeros;
//   0x5A read SFDP:  24-bit address, one dummy byte, then the SFDP table
//                    from that address (0xFF past its end);
//   0x03 read data:  24-bit address, then the array from that address,
//                    wrapping at the array's end.
//
// Any other command byte makes the chip ignore the rest of the transaction;
// so does 0x5A on a chip made without an SFDP space (set_sfdp_supported).
// While the chip drives nothing (command and address phase, unknown
// command, chip not fitted) MISO floats high and reads 1.
//
// Every transaction's MOSI bytes are kept, so a test sees exactly what the
// controller clocked out.
#pragma once

#include "hw/types.h"

namespace hw {

// Command bytes the chip understands.
constexpr u8 kFlashCmdReadId = 0x9F;
constexpr u8 kFlashCmdReadSfdp = 0x5A;
constexpr u8 kFlashCmdRead = 0x03;

class SpiNorFlash {
public:
    static constexpr size_t kSfdpSize = 256;
    static constexpr size_t kArraySize = 4096;
    static constexpr size_t kTraceBytes = 96;
    static constexpr u32 kDefaultId = 0x5A7018;

    // Default id, a valid SFDP table, an erased array; no transaction seen.
    void power_on();

    // ---- the wire (the controller's side) ----
    void select();
    u8 clock(u8 mosi_bit);  // returns the MISO bit for this clock
    void deselect();

    // ---- configuration (the test's side) ----
    void set_id(u32 id) { id_ = id & 0xFFFFFFu; }
    u32 id() const { return id_; }
    // An unfitted chip never drives MISO and records nothing.
    void set_present(bool present) { present_ = present; }
    // A chip without SFDP knows no 0x5A: MISO stays floating, all ones.
    void set_sfdp_supported(bool supported) { sfdp_supported_ = supported; }
    void set_sfdp(size_t offset, const u8 *bytes, size_t n);
    void fill_sfdp(u8 value);
    void set_array(size_t offset, const u8 *bytes, size_t n);
    const u8 *sfdp() const { return sfdp_; }

    // ---- what the chip saw ----
    u32 transactions() const { return transactions_; }
    // MOSI bytes of the last transaction (complete bytes only, at most
    // kTraceBytes of them) and the number of clocks it had.
    const u8 *last_mosi() const { return trace_; }
    size_t last_mosi_len() const { return trace_len_; }
    u32 last_clocks() const { return clocks_; }

private:
    enum class Phase : u8 { Idle, Command, Address, Dummy, Data, Ignore };
    enum class Source : u8 { None, Id, Sfdp, Array };

    void take_byte(u8 byte);
    u8 next_out_byte();

    u32 id_;
    bool present_;
    bool sfdp_supported_;
    u8 sfdp_[kSfdpSize];
    u8 array_[kArraySize];

    Phase phase_;
    Source source_;
    u8 address_left_;
    u8 dummy_left_;
    u32 address_;
    u32 data_pos_;
    u8 in_byte_;
    u8 out_byte_;
    u8 bit_;  // bit position within the current byte, 0 = MSB

    u32 transactions_;
    u8 trace_[kTraceBytes];
    size_t trace_len_;
    u32 clocks_;
};

}  // namespace hw
