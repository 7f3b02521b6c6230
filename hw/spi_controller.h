// SPDX-License-Identifier: LicenseRef-Proprietary
// The SoC's SPI master controller at 0xBE000B00, with the flash on its one
// chip select.
//
// Registers are plain storage except where noted; the controller acts when
// the start bit is written:
//
// * Single-buffer mode (master bit 2 clear): it sends tx_count bytes
//   (control bits 0..3): the command byte (opcode bits 0..7); with four or
//   more bytes, the three address bytes, high first (opcode bits 24..31,
//   16..23, 8..15); then data bytes from data 0, byte 0 (bits 0..7) first.
//   With fewer than four bytes the bytes after the command come from data 0.
//   At most the eight bytes of opcode and data 0 go out. It then receives
//   rx_count bytes (control bits 4..7); the first four land in data 0, byte
//   i in bits 8i..8i+7 (bytes not received read 0), later ones are lost.
// * More-buffer mode (master bit 2 set): it shifts out the top N bits of the
//   opcode register, MSB first (N = more-buffer counts bits 24..29, at most
//   32); then M bits from the data registers (bits 0..8), byte i from data
//   i/4 bits 8(i%4) upwards, MSB first within a byte; then receives R bits
//   (bits 12..20) into the data registers the same way. The eight data
//   registers hold 32 bytes: bits beyond that are clocked and lost.
//
// The flash sees the clocks only while the SoC pin group is on its SPI
// function (pin-function bits 16..17 = 0) and master bit 29 drives its chip
// select. Otherwise nothing reaches it and every received bit reads 1.
//
// After a start the busy bit (control bit 16) reads set for a configurable
// number of reads of the control register; the received bytes appear in the
// data registers when it clears. A stuck controller holds busy forever,
// ignores starts and never delivers. A start while busy is ignored. The
// address-extension byte (control bits 24..31) is a latch for flashes above
// 16 MiB; the fitted flash takes three address bytes, so it is never sent.
#pragma once

#include "hw/spi_nor_flash.h"
#include "hw/types.h"

namespace hw {

constexpr u32 kSpiBase = 0xBE000B00;
constexpr u32 kSpiSpan = 0x30;

// Register offsets.
constexpr u32 kSpiTrans = 0x00;
constexpr u32 kSpiOpcode = 0x04;
constexpr u32 kSpiData0 = 0x08;
constexpr u32 kSpiDataRegs = 8;
constexpr u32 kSpiMaster = 0x28;
constexpr u32 kSpiMoreBuf = 0x2C;

// Transfer control.
constexpr u32 kSpiTransTxMask = 0xFu;
constexpr u32 kSpiTransRxShift = 4;
constexpr u32 kSpiTransRxMask = 0xFu << kSpiTransRxShift;
constexpr u32 kSpiTransStart = 1u << 8;
constexpr u32 kSpiTransBusy = 1u << 16;
constexpr u32 kSpiTransAddrExtShift = 24;
constexpr u32 kSpiTransAddrExtMask = 0xFFu << kSpiTransAddrExtShift;

// Master.
constexpr u32 kSpiMasterMoreBuf = 1u << 2;
constexpr u32 kSpiMasterCsEnable = 1u << 29;

// More-buffer counts.
constexpr u32 kSpiMbTxBitsMask = 0x1FFu;
constexpr u32 kSpiMbRxBitsShift = 12;
constexpr u32 kSpiMbRxBitsMask = 0x1FFu << kSpiMbRxBitsShift;
constexpr u32 kSpiMbCmdBitsShift = 24;
constexpr u32 kSpiMbCmdBitsMask = 0x3Fu << kSpiMbCmdBitsShift;

// SoC pin-function register: the SPI pin group's field.
constexpr u32 kPinFunctionAddr = 0xBE000060;
constexpr u32 kPinSpiShift = 16;
constexpr u32 kPinSpiMask = 3u << kPinSpiShift;

class SpiController {
public:
    // Registers to zero, idle, one busy read per transaction. The pin-function
    // register and the flash stay the board's; null pins count as SPI.
    void power_on(const u32 *pin_function, SpiNorFlash *flash);

    static bool claims(u32 addr) { return addr >= kSpiBase && addr < kSpiBase + kSpiSpan; }
    u32 read(u32 offset);
    void write(u32 offset, u32 value);

    // ---- the test's side ----
    // Busy reads set for `reads` control-register reads after each start.
    void set_busy_reads(u32 reads) { busy_reads_ = reads; }
    u32 busy_reads() const { return busy_reads_; }
    // Stuck: busy held from now on. Back to normal: the transaction in
    // flight (if any) completes at once.
    void set_stuck(bool stuck);
    // Back to the power-on timing: not stuck, one busy read per transaction.
    void set_normal();
    // Stuck in the middle of a sequence: the nth start from now (1: the
    // next) still clocks its transaction, then busy holds as set_stuck(true)
    // holds it. 0 takes the request back.
    void stick_at_start(u32 nth) { stick_in_ = nth; }
    bool stuck() const { return stuck_; }
    bool busy() const { return stuck_ || busy_left_ > 0; }

    // Register contents without the side effects of a read.
    u32 peek(u32 offset) const;
    void poke(u32 offset, u32 value);  // plain store, never starts

    u32 starts() const { return starts_; }  // starts acted on
    u32 ignored_starts() const { return ignored_; }  // starts while busy or stuck
    u32 unselected_starts() const { return unselected_; }  // pins not SPI or no chip select

private:
    void start();
    // Each clocks one transaction and returns how many data registers its
    // received bytes fill.
    u32 run_single();
    u32 run_more_buffer();
    void send_byte(u8 byte);
    u8 receive_byte();
    void complete();

    const u32 *pin_function_;
    SpiNorFlash *flash_;
    bool selected_;  // the flash sees this transaction

    u32 trans_;
    u32 opcode_;
    u32 data_[kSpiDataRegs];
    u32 master_;
    u32 more_buf_;

    u32 busy_reads_;
    u32 busy_left_;
    bool stuck_;
    u32 stick_in_;  // starts left until the controller sticks; 0: never
    bool pending_;
    u32 pending_regs_;
    u32 rx_[kSpiDataRegs];  // received, not yet in the data registers

    u32 starts_;
    u32 ignored_;
    u32 unselected_;
};

}  // namespace hw
