// SPDX-License-Identifier: LicenseRef-Proprietary
// Modeled duration of one access on each of the board's buses, in
// nanoseconds. The figures follow the wire protocols at the clocks the SoC
// runs them at, so the bus time a benchmark reports is what the same
// sequence would cost on the board.
#pragma once

#include "hw/types.h"

namespace hw {
namespace timing {

// MDIO runs at 2.5 MHz. A clause-22 frame is 32 bits of preamble plus
// 32 bits of start, opcode, PHY address, register, turnaround and data:
// 64 bit times of 400 ns.
constexpr u32 kMdioBitNs = 400;
constexpr u32 kMdioFrameBits = 64;
constexpr u32 kMdioFrameNs = kMdioBitNs * kMdioFrameBits;  // 25.6 us

// A PHY register is one frame.
constexpr u32 kMdioPhyAccessNs = kMdioFrameNs;

// A 32-bit switch register at address 31 goes through the switch's MDIO
// bridge: one frame selects the register page, two move the low and the
// high half-word. Reads and writes both take three frames.
constexpr u32 kMdioSwitchFrames = 3;
constexpr u32 kMdioSwitchAccessNs = kMdioFrameNs * kMdioSwitchFrames;  // 76.8 us

// I2C runs at 100 kHz: 10 us per bit time. A byte on the wire is nine bit
// times (eight data bits and the acknowledge); START, repeated START and
// STOP take one each.
constexpr u32 kI2cBitNs = 10000;
constexpr u32 kI2cByteBits = 9;

// Register write: START, address+W, register, data, STOP = 29 bit times.
constexpr u32 kI2cWriteBits = 1 + 3 * kI2cByteBits + 1;
// Register read: START, address+W, register, repeated START, address+R,
// data with the final not-acknowledge, STOP = 39 bit times.
constexpr u32 kI2cReadBits = 1 + 2 * kI2cByteBits + 1 + 2 * kI2cByteBits + 1;
// No device answers: the master gives up after the address byte draws no
// acknowledge: START, address, STOP = 11 bit times, read or write.
constexpr u32 kI2cNackBits = 1 + kI2cByteBits + 1;

constexpr u32 kI2cWriteNs = kI2cBitNs * kI2cWriteBits;  // 290 us
constexpr u32 kI2cReadNs = kI2cBitNs * kI2cReadBits;  // 390 us
constexpr u32 kI2cNackNs = kI2cBitNs * kI2cNackBits;  // 110 us

// An uncached load or store to a SoC register over the internal bus.
constexpr u32 kMmioAccessNs = 100;

}  // namespace timing
}  // namespace hw
