#include "hw/switch_model.h"

namespace hw {

void SwitchModel::power_on() {
    for (auto &r : regs_) r = 0;
}
u32 SwitchModel::read(u32 offset) { return offset < kSpace ? regs_[offset / 4] : 0; }
void SwitchModel::write(u32 offset, u32 value) {
    if (offset < kSpace) regs_[offset / 4] = value;
}

}  // namespace hw
