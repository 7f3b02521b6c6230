// The fibre PHY behind the SFP cage.
#pragma once

#include "hw/types.h"

namespace hw {

class FibrePhy {
public:
    void power_on();
    u16 read(u32 reg);
    void write(u32 reg, u16 value);

private:
    u16 regs_[32];
};

}  // namespace hw
