// SPDX-License-Identifier: LicenseRef-Proprietary
// The SoC's SPI master controller: polled transactions to the board's SPI
// flash. None of the operations takes a lock: every caller holds
// `nand_spi_lock` around all of its use of the controller.
#pragma once

#include "platform/types.h"

namespace zorv {

// Uncached (KSEG1) addresses of the controller's registers.
constexpr u32 kSpiBase = 0xBE000B00;
constexpr u32 kSpiTransReg = kSpiBase + 0x00;
constexpr u32 kSpiOpcodeReg = kSpiBase + 0x04;
constexpr u32 kSpiData0Reg = kSpiBase + 0x08;  // data 0 to 7, four bytes apart
constexpr u32 kSpiDataRegs = 8;
constexpr u32 kSpiMasterReg = kSpiBase + 0x28;
constexpr u32 kSpiMoreBufReg = kSpiBase + 0x2C;

constexpr u32 spi_data_reg(u32 n) { return kSpiData0Reg + 4 * n; }

constexpr u32 kByteBits = 8;  // the data registers and the flash's answers are bytes

// Transfer control.
constexpr u32 kSpiTransTxCountMask = 0xFu << 0;  // bytes to send, single-buffer mode
constexpr u32 kSpiTransRxCountMask = 0xFu << 4;  // bytes to receive, single-buffer mode
constexpr u32 kSpiTransCountsMask = kSpiTransTxCountMask | kSpiTransRxCountMask;
constexpr u32 kSpiTransStart = 1u << 8;
constexpr u32 kSpiTransBusy = 1u << 16;
constexpr u32 kSpiTransAddrExtMask = 0xFF000000u;  // address bits 24..31

// Opcode: single-buffer mode puts the command low and the address above
// it; more-buffer mode shifts the word out from the top.
constexpr u32 kSpiOpcodeAddrShift = 8;
constexpr u32 kSpiOpcodeMbCmdShift = 24;
constexpr u32 kSpiAddr24Mask = 0xFFFFFFu;

// Master.
constexpr u32 kSpiMasterMoreBuf = 1u << 2;
constexpr u32 kSpiMasterBit29 = 1u << 29;  // set before every transaction

// More-buffer counts, in bits.
constexpr u32 kSpiMbCmdBitsMask = 0x3Fu << 24;
constexpr u32 kSpiMbCmdBits32 = 32u << 24;
constexpr u32 kSpiMbBitCountsMask = (0x1FFu << 12) | 0x1FFu;  // bits received, bits sent
constexpr u32 kSpiMbRxBytesShift = 15;  // bytes << 15 == (bytes * 8 bits) << 12
constexpr u32 kSpiMbTxDummyBits = 8;  // the zero byte after the address

// The SoC pin-function register: the field of the pin group that carries
// the SPI signals. Field value 0 is the SPI function; between transactions
// the group is left at 2.
constexpr u32 kPinFunctionReg = 0xBE000060;
constexpr u32 kPinSpiFieldMask = 3u << 16;
constexpr u32 kPinSpiGiveBack = 2u << 16;

// Busy wait: at most this many polls, 1 us apart.
constexpr u32 kSpiBusyPolls = 100000;
constexpr unsigned long kSpiPollDelayUs = 1;

// Transaction flags.
constexpr int kSpiFlagRead = 1 << 0;  // store the received bytes
constexpr int kSpiFlagWrite = 1 << 1;  // send bytes from the buffer; wins over read

// The single-buffer transaction receives at most data 0; the more-buffer
// read at most the eight data registers.
constexpr u32 kSpiSingleMaxRx = 4;
constexpr u32 kSpiMoreBufMax = 4 * kSpiDataRegs;

// 0 once the controller is idle; -1 (logged) when it stays busy.
int bbu_spic_busy_wait();

// Command byte, address, then data from or into `buf`: 0 or -1.
int bbu_spic_trans(u8 cmd, u32 addr, u8 *buf, u32 tx_count, u32 rx_count, int flags);

// Command byte, 24-bit address, one zero byte, then `count` (at most 32,
// not checked) bytes received into `buf`: 0 or -1.
int bbu_mb_spic_trans(u8 cmd, u32 addr, u8 *buf, u32 count);

}  // namespace zorv
