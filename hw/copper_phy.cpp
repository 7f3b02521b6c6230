#include "hw/copper_phy.h"

namespace hw {

void CopperPhy::power_on() {
    for (auto &r : regs_) r = 0;
}
u16 CopperPhy::read(u32 reg) { return reg < 32 ? regs_[reg] : 0xFFFF; }
void CopperPhy::write(u32 reg, u16 value) {
    if (reg < 32) regs_[reg] = value;
}

}  // namespace hw
