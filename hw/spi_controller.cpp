// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/spi_controller.h"

namespace hw {

namespace {

// Models register-driven SPI transactions, bit by bit, against the attached flash. A
// control-register write with the start bit set is stored first, then the whole transaction is
// clocked within that same call. Received bytes go to a holding array, not straight to the data
// registers. Reads of the control register count the busy time down, and the one that ends it
// copies the holding array over. power_on() has to run first, as it is what gives the fields their
// starting values.
constexpr u32 kDefaultBusyReads = 1;
constexpr u32 kSingleMaxTx = 8;  // opcode and data 0
constexpr u32 kOpcodeBytes = 4;  // command and three address bytes
constexpr u32 kSingleRxKept = 4;  // data 0
constexpr u32 kMoreBufBytes = 32;  // eight data registers
constexpr u32 kOpcodeBits = 32;

constexpr u32 data_index(u32 offset) { return (offset - kSpiData0) / 4; }
constexpr bool is_data(u32 offset) {
    return offset >= kSpiData0 && offset < kSpiData0 + 4 * kSpiDataRegs;
}

u8 byte_of(const u32 *regs, u32 i) { return static_cast<u8>(regs[i / 4] >> (8 * (i % 4))); }
// ORs into the register, so the target byte must be zero beforehand; start() clears rx_ for this
// reason. Byte 5 lands in regs[1], bits 8 to 15.
void put_byte(u32 *regs, u32 i, u8 b) { regs[i / 4] |= static_cast<u32>(b) << (8 * (i % 4)); }

}  // namespace

void SpiController::power_on(const u32 *pin_function, SpiNorFlash *flash) {
    pin_function_ = pin_function;
    flash_ = flash;
    selected_ = false;
    trans_ = opcode_ = master_ = more_buf_ = 0;
    for (u32 i = 0; i < kSpiDataRegs; ++i) data_[i] = rx_[i] = 0;
    busy_reads_ = kDefaultBusyReads;
    busy_left_ = 0;
    stuck_ = false;
    stick_in_ = 0;
    pending_ = false;
    pending_regs_ = 0;
    starts_ = ignored_ = unselected_ = 0;
}

u32 SpiController::peek(u32 offset) const {
    if (offset == kSpiTrans) return trans_ | (busy() ? kSpiTransBusy : 0);
    if (offset == kSpiOpcode) return opcode_;
    if (is_data(offset)) return data_[data_index(offset)];
    if (offset == kSpiMaster) return master_;
    if (offset == kSpiMoreBuf) return more_buf_;
    return 0;
}

void SpiController::poke(u32 offset, u32 value) {
    // Start and busy are not stored: peek() works busy out from the current state, and a start
    // acts only through write().
    if (offset == kSpiTrans)
        trans_ = value & ~(kSpiTransStart | kSpiTransBusy);
    else if (offset == kSpiOpcode)
        opcode_ = value;
    else if (is_data(offset))
        data_[data_index(offset)] = value;
    else if (offset == kSpiMaster)
        master_ = value;
    else if (offset == kSpiMoreBuf)
        more_buf_ = value;
}

u32 SpiController::read(u32 offset) {
    const u32 v = peek(offset);
    // The value was taken before the count drops, so the read that ends the busy time still
    // reports busy. With one busy read, the first poll shows busy and the second shows it clear.
    if (offset == kSpiTrans && !stuck_ && busy_left_ > 0 && --busy_left_ == 0) complete();
    return v;
}

void SpiController::write(u32 offset, u32 value) {
    poke(offset, value);
    if (offset == kSpiTrans && (value & kSpiTransStart)) start();
}

void SpiController::set_normal() {
    set_stuck(false);
    busy_reads_ = kDefaultBusyReads;
}

void SpiController::set_stuck(bool stuck) {
    stuck_ = stuck;
    if (!stuck_) {
        // With the count at zero no later read would deliver a pending transaction, so it is
        // delivered here.
        busy_left_ = 0;
        complete();
    }
}

void SpiController::start() {
    if (busy()) {
        ++ignored_;
        return;
    }
    ++starts_;
    const bool pins_spi = !pin_function_ || (*pin_function_ & kPinSpiMask) == 0;
    selected_ = flash_ && pins_spi && (master_ & kSpiMasterCsEnable);
    if (!selected_) ++unselected_;
    for (auto &r : rx_) r = 0;
    if (selected_) flash_->select();
    pending_regs_ = (master_ & kSpiMasterMoreBuf) ? run_more_buffer() : run_single();
    if (selected_) flash_->deselect();
    pending_ = pending_regs_ > 0;
    busy_left_ = busy_reads_;
    // Ignored starts returned earlier and do not count. With 2 requested, the first start leaves 1
    // and the second sticks after its bits were clocked; its data stays pending until
    // set_stuck(false).
    if (stick_in_ > 0 && --stick_in_ == 0) stuck_ = true;
    // With zero busy reads no poll would deliver the data, so it is done now.
    if (busy_left_ == 0 && !stuck_) complete();
}

void SpiController::send_byte(u8 byte) {
    for (int b = 7; b >= 0; --b)
        if (selected_) flash_->clock((byte >> b) & 1u);
}

u8 SpiController::receive_byte() {
    u8 byte = 0;
    for (int b = 0; b < 8; ++b)
        byte = static_cast<u8>((byte << 1) | (selected_ ? flash_->clock(0) : 1u));
    return byte;
}

u32 SpiController::run_single() {
    u32 tx = trans_ & kSpiTransTxMask;
    if (tx > kSingleMaxTx) tx = kSingleMaxTx;
    const u32 rx = (trans_ & kSpiTransRxMask) >> kSpiTransRxShift;
    u8 out[kSingleMaxTx];
    u32 n = 0;
    out[n++] = static_cast<u8>(opcode_);
    // The address bytes sit above the command, low byte first; the wire
    // wants the high one first.
    if (tx >= kOpcodeBytes)
        for (u32 i = kOpcodeBytes - 1; i >= 1; --i) out[n++] = static_cast<u8>(opcode_ >> (8 * i));
    // n carries on after the bytes already placed: with tx = 5, byte 0 of data 0 follows the
    // address; with tx = 3, bytes 0 and 1 follow the command.
    for (u32 i = 0; n < tx; ++i) out[n++] = byte_of(data_, i);
    for (u32 i = 0; i < tx; ++i) send_byte(out[i]);
    for (u32 i = 0; i < rx; ++i) {
        const u8 b = receive_byte();
        if (i < kSingleRxKept) put_byte(rx_, i, b);
    }
    return rx ? 1 : 0;  // nothing received: data 0 keeps what was sent
}

u32 SpiController::run_more_buffer() {
    u32 cmd_bits = (more_buf_ & kSpiMbCmdBitsMask) >> kSpiMbCmdBitsShift;
    if (cmd_bits > kOpcodeBits) cmd_bits = kOpcodeBits;
    const u32 tx_bits = more_buf_ & kSpiMbTxBitsMask;
    const u32 rx_bits = (more_buf_ & kSpiMbRxBitsMask) >> kSpiMbRxBitsShift;

    for (u32 i = 0; i < cmd_bits; ++i)
        if (selected_) flash_->clock((opcode_ >> (kOpcodeBits - 1 - i)) & 1u);
    for (u32 i = 0; i < tx_bits; ++i) {
        const u32 byte = i / 8;
        const u8 bit = byte < kMoreBufBytes ? (byte_of(data_, byte) >> (7 - i % 8)) & 1u : 0;
        if (selected_) flash_->clock(bit);
    }
    u8 cur = 0;
    for (u32 i = 0; i < rx_bits; ++i) {
        cur = static_cast<u8>((cur << 1) | (selected_ ? flash_->clock(0) : 1u));
        const u32 byte = i / 8;
        // A last partial byte is stored too, right-aligned: 12 bits give a full byte 0 and four
        // bits in the low half of byte 1.
        if ((i % 8 == 7 || i + 1 == rx_bits) && byte < kMoreBufBytes) {
            put_byte(rx_, byte, cur);
            cur = 0;
        }
    }
    // Any receive replaces all the data registers: after 8 bits, byte 0 holds them and the other
    // 31 bytes become 0.
    return rx_bits ? kSpiDataRegs : 0;
}

void SpiController::complete() {
    if (!pending_) return;
    pending_ = false;
    for (u32 i = 0; i < pending_regs_; ++i) data_[i] = rx_[i];
}

}  // namespace hw
