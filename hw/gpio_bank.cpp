// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/gpio_bank.h"

namespace hw {

namespace {
constexpr u32 kAllInputs = 0;
constexpr u32 kAllHigh = 0xFFFFFFFF;  // undriven pins sit on their pull-ups
}  // namespace

void GpioBank::power_on() {
    direction_ = kAllInputs;
    latch_ = 0;
    external_ = kAllHigh;
}

// Each bit comes from one source: direction 0x0F, latch 0x05 and all pins high outside give
// 0xFFFFFFF5.
u32 GpioBank::read_data() const { return (latch_ & direction_) | (external_ & ~direction_); }

void GpioBank::set_external_level(u32 pin, bool high) {
    if (pin >= kPins) return;
    const u32 mask = 1u << pin;
    // A level set on an output pin is remembered but stays hidden until the pin becomes an input.
    external_ = high ? (external_ | mask) : (external_ & ~mask);
}

bool GpioBank::pin_level(u32 pin) const {
    if (pin >= kPins) return false;
    return (read_data() >> pin) & 1;
}

}  // namespace hw
