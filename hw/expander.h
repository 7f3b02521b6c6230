// SPDX-License-Identifier: LicenseRef-Proprietary
// The board's 16-line I2C I/O expander, register-compatible with the
// PCA9555 family: two 8-bit ports, each line an input or an output.
//
//   0/1 input      pin levels; an output line reads its own latch, an input
//                  line the level the board drives, inverted where the
//                  polarity bit is set (inputs only)
//   2/3 output     output latches, read back as written (power-on 0xFF)
//   4/5 polarity   input inversion (power-on 0x00)
//   6/7 config     1 = input, 0 = output (power-on 0xFF: all inputs)
//
// The chip decodes only the low three bits of the command byte.
// Lines are numbered 0 to 15: 8 * port + bit, so line 0.5 is 5, 1.4 is 12.
#pragma once

#include "hw/sfp_cage.h"
#include "hw/types.h"

namespace hw {

enum class LineDrive : u8 { Low = 0, High = 1, Input = 2 };

class Expander {
public:
    static constexpr u32 kAddr = 0x25;
    static constexpr u32 kLines = 16;

    static constexpr u32 kRegInput0 = 0;
    static constexpr u32 kRegInput1 = 1;
    static constexpr u32 kRegOutput0 = 2;
    static constexpr u32 kRegOutput1 = 3;
    static constexpr u32 kRegPolarity0 = 4;
    static constexpr u32 kRegPolarity1 = 5;
    static constexpr u32 kRegConfig0 = 6;
    static constexpr u32 kRegConfig1 = 7;
    static constexpr u32 kRegMask = 0x7;

    static constexpr u8 kOutputPowerOn = 0xFF;
    static constexpr u8 kPolarityPowerOn = 0x00;
    static constexpr u8 kConfigPowerOn = 0xFF;

    void power_on();

    // Bus side: one register byte.
    u8 read(u32 reg) const;
    void write(u32 reg, u8 value);

    // Board side.
    void set_input_level(u32 line, bool high);  // what the board drives onto the pin
    bool input_level(u32 line) const;  // that level, with any wired-in pull-down
    LineDrive output_level(u32 line) const;  // what the expander drives, or Input
    bool config(u32 line) const;  // true: the line is an input

    // A seated SFP module grounds its presence pin, which pulls `line` low
    // whatever else drives it.
    void wire_presence(u32 line, const SfpCage *cage);

private:
    u8 input_port(u32 port) const;

    u8 output_[2];
    u8 polarity_[2];
    u8 config_[2];
    u16 external_;  // board-driven levels, bit per line
    const SfpCage *presence_cage_;
    u32 presence_line_;
};

}  // namespace hw
