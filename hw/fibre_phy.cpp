// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/fibre_phy.h"

namespace hw {

namespace {

constexpr u16 kRegAbsent = 0xFFFF;
// Basic status of the fibre side: no 10/100 copper abilities, no
// negotiation, only the link bit and the extended register set.
constexpr u16 kFibreBmsrBase = kBmsrExtStatus | kBmsrExtCapability;

}  // namespace

void FibrePhy::power_on() {
    for (auto &r : regs_) r = 0;
    regs_[kMiiBmcr] = kBmcrDefault;  // mode register 31 starts unprogrammed
    forced_.clear();
}

bool FibrePhy::link_up() const {
    if (!cage_ || !cage_->seated() || !cage_->fibre_connected()) return false;
    if (regs_[kMiiBmcr] & kBmcrPowerDown) return false;
    const u16 mode = regs_[kFibreModeReg] & kFibreModeMask;
    const bool module_100 = cage_->nominal_rate() == kSfpRate100M;
    return module_100 ? mode == kFibreMode100 : mode == kFibreMode1000;
}

u16 FibrePhy::status() const {
    if (!link_up()) return 0;  // speed and duplex are resolved only with a link
    const u16 mode = regs_[kFibreModeReg] & kFibreModeMask;
    const u16 code = mode == kFibreMode100 ? kFibreSpeedCode100 : kFibreSpeedCode1000;
    u16 v = static_cast<u16>(code << kFibreStatusSpeedShift) | kFibreStatusLink;
    if (regs_[kMiiBmcr] & kBmcrFullDuplex) v |= kFibreStatusFullDuplex;
    return v;
}

u16 FibrePhy::read(u32 reg) const {
    if (reg >= kMiiRegs) return kRegAbsent;
    u16 forced;
    if (forced_.get(reg, &forced)) return forced;
    switch (reg) {
    case kMiiBmsr:
        return link_up() ? (kFibreBmsrBase | kBmsrLinkUp) : kFibreBmsrBase;
    case kFibreStatus:
        return status();
    default:
        return regs_[reg];
    }
}

void FibrePhy::write(u32 reg, u16 value) {
    switch (reg) {
    case kMiiBmcr:
        regs_[kMiiBmcr] =
            (value & kBmcrReset) ? kBmcrDefault : static_cast<u16>(value & ~kBmcrAnRestart);
        return;
    case kMiiBmsr:
    case kFibreStatus:
        return;  // read-only
    default:
        if (reg < kMiiRegs) regs_[reg] = value;
        return;
    }
}

}  // namespace hw
