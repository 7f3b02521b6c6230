// SPDX-License-Identifier: LicenseRef-Proprietary
// Single-byte register transfers on the board's I2C bus: the expander's
// registers and an SFP module's serial-ID memory. Bus failures go
// unnoticed; a device that does not answer reads all ones.
#pragma once

#include "platform/host.h"
#include "platform/types.h"

namespace zorv {

// The driver returns the byte in the low eight bits of its result.
static inline u8 i2c_read_byte(u32 dev, u32 reg) {
    constexpr u32 kByteMask = 0xFF;
    return static_cast<u8>(MT7621_i2c_read_byte(dev, reg) & kByteMask);
}

static inline void i2c_write_byte(u32 dev, u32 reg, u8 value) {
    MT7621_i2c_write_byte(dev, reg, value);
}

}  // namespace zorv
