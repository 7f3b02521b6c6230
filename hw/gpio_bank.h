// SPDX-License-Identifier: LicenseRef-Proprietary
// The first bank of the SoC's GPIO controller: pins 0 to 31 behind a
// direction register (bit set = output) and a data register. Writing data
// sets the levels the output pins drive; reading it gives each pin's level:
// the driven level on an output, the level outside the chip on an input.
#pragma once

#include "hw/types.h"

namespace hw {

class GpioBank {
public:
    static constexpr u32 kPins = 32;
    static constexpr u32 kDirectionAddr = 0xBE000600;  // GPIO_CTRL_0
    static constexpr u32 kDataAddr = 0xBE000620;  // GPIO_DATA_0

    void power_on();

    // Bus side.
    u32 read_direction() const { return direction_; }
    void write_direction(u32 value) { direction_ = value; }
    u32 read_data() const;
    void write_data(u32 value) { latch_ = value; }

    // Board side.
    void set_external_level(u32 pin, bool high);
    bool pin_level(u32 pin) const;  // what the pin carries now
    bool is_output(u32 pin) const { return pin < kPins && ((direction_ >> pin) & 1); }
    u32 latch() const { return latch_; }

private:
    u32 direction_;
    u32 latch_;
    u32 external_;
};

}  // namespace hw
