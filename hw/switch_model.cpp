// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/switch_model.h"

namespace hw {

namespace {
// Routes each register access by its aligned offset to the VLAN engine, the MIB block or plain
// storage, in that order. power_on() sets the plain defaults directly in storage and resets both
// sub-models.
constexpr u32 kOffsetMask = ~3u;  // the bridge moves whole 32-bit registers
}  // namespace

void SwitchModel::power_on() {
    for (auto &r : regs_) r = 0;
    for (u32 p = 0; p < kPorts; ++p) {
        regs_[(kPvcBase + kPortStride * p) / 4] = kPvcPowerOn;
        regs_[(kPpbvBase + kPortStride * p) / 4] = kPpbvPowerOn;
    }
    regs_[kPmcrP5 / 4] = kPmcrP5PowerOn;
    regs_[kLedMode / 4] = kLedModePowerOn;
    regs_[kLedDir / 4] = kLedDirPowerOn;
    regs_[kLedOutEn / 4] = kLedOutEnPowerOn;
    regs_[kLedLevel / 4] = kLedLevelPowerOn;
    vlan.power_on();
    mib.power_on();
}

u32 SwitchModel::read(u32 offset) {
    // Aligning first lets routing and indexing agree on one register: 0x3503 becomes 0x3500, word
    // 0xD40.
    offset &= kOffsetMask;
    if (is_vlan(offset)) return vlan.read(offset);
    if (is_mib(offset)) return mib.read(offset);
    return offset < kSpace ? regs_[offset / 4] : 0;
}

void SwitchModel::write(u32 offset, u32 value) {
    offset &= kOffsetMask;
    if (is_vlan(offset))
        vlan.write(offset, value);
    else if (is_mib(offset))
        mib.write(offset, value);
    else if (offset < kSpace)
        regs_[offset / 4] = value;
}

}  // namespace hw
