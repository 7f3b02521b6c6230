// SPDX-License-Identifier: LicenseRef-Proprietary
// The SoC's first GPIO bank: pins 0 to 31 through a direction and a data
// register, both 32 bits, bit n for pin n.
#pragma once

#include "platform/types.h"

namespace zorv {

// Uncached (KSEG1) addresses of the bank's registers.
constexpr u32 kGpioDirReg = 0xBE000600;  // bit set: the pin is an output
constexpr u32 kGpioDataReg = 0xBE000620;  // read: pin level; write: driven level

constexpr u32 kGpioBankPins = 32;

constexpr u32 gpio_bit(u32 pin) { return 1u << (pin % kGpioBankPins); }

// True when the module may touch the pin: not above the table's `max_gpio`
// and inside the first bank. A pin of a later bank would alias a pin of the
// first one (its bit is pin mod 32), so it is left alone like a pin above
// `max_gpio`.
bool plat_gpio_in_reach(u32 pin);

// Makes the pin an output driving `level` (0 or 1): direction first, then
// the level. A pin outside the first bank is not touched.
void plat_gpio_output(u32 pin, u32 level);

// Makes the pin an input and returns its level, 0 or 1. A pin outside the
// first bank is not touched and reads 0.
u32 plat_gpio_input(u32 pin);

}  // namespace zorv
