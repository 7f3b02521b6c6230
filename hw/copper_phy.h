// A clause-22 copper PHY with a link partner.
#pragma once

#include "hw/types.h"

namespace hw {

class CopperPhy {
public:
    void power_on();
    u16 read(u32 reg);
    void write(u32 reg, u16 value);

private:
    u16 regs_[32];
};

}  // namespace hw
