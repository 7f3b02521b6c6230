// The SoC's built-in switch as its 32-bit register space at MDIO address 31.
#pragma once

#include "hw/types.h"

namespace hw {

class SwitchModel {
public:
    void power_on();
    u32 read(u32 offset);
    void write(u32 offset, u32 value);

private:
    static constexpr u32 kSpace = 0x8000;
    u32 regs_[kSpace / 4];
};

}  // namespace hw
