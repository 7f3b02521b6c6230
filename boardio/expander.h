// SPDX-License-Identifier: LicenseRef-Proprietary
// The board's 16-line I2C I/O expander (two 8-bit ports) on "k71" and "k72"
// boards. Configuration bit set: the line is an input.
#pragma once

#include "platform/types.h"

namespace zorv {

constexpr u8 kExpanderAddr = 0x25;

// Registers.
constexpr u8 kExpInput0 = 0;  // levels of lines 0.0 to 0.7
constexpr u8 kExpInput1 = 1;  // levels of lines 1.0 to 1.7
constexpr u8 kExpOutput0 = 2;  // driven levels of lines 0.0 to 0.7
constexpr u8 kExpOutput1 = 3;  // driven levels of lines 1.0 to 1.7
constexpr u8 kExpConfig0 = 6;  // directions of port 0
constexpr u8 kExpConfig1 = 7;  // directions of port 1

// Start-up values: every output low, then lines 0.0 to 0.4 (the PoE
// outputs) made outputs; 0.5 to 0.7 and all of port 1 stay inputs.
constexpr u8 kExpOutputsOff = 0x00;
constexpr u8 kExpConfig0PoeOutputs = 0xE0;
constexpr u8 kExpConfigAllInputs = 0xFF;

// The expander's I2C address; 0 (never addressed) on "k70" boards.
extern u8 i2c_poe;

// One register of the expander at `i2c_poe`; bus failures go unnoticed.
u8 plat_exp_read(u8 reg);
void plat_exp_write(u8 reg, u8 value);

// A read-modify-write of one register in its two halves, for a change that
// may still be called off after the read: `read` takes the register's
// value, `write` stores it back with the lines of `clear` low and those of
// `set` high.
struct exp_reg_value {
    u8 reg;
    u8 value;

    static exp_reg_value read(u8 reg) { return {reg, plat_exp_read(reg)}; }
    void write(u32 clear, u32 set) const {
        plat_exp_write(reg, static_cast<u8>((value & ~clear) | set));
    }
};

}  // namespace zorv
