#include "hw/fibre_phy.h"

namespace hw {

void FibrePhy::power_on() {
    for (auto &r : regs_) r = 0;
}
u16 FibrePhy::read(u32 reg) { return reg < 32 ? regs_[reg] : 0xFFFF; }
void FibrePhy::write(u32 reg, u16 value) {
    if (reg < 32) regs_[reg] = value;
}

}  // namespace hw
