// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/copper_phy.h"

namespace hw {

namespace {

constexpr u16 kRegAbsent = 0xFFFF;  // what the bus reads for a register beyond 31
constexpr u16 kBmcrSpeedMask = kBmcrSpeedMsb | kBmcrSpeedLsb;

// Bits of register 4/5 and of register 9/10 for each ability.
struct AbilityBits {
    u8 ability;
    // 0 for the gigabit modes, which registers 4 and 5 do not carry here; the slower modes have 0
    // in the two fields below instead. ORing a 0 in read() adds nothing, so its loops need no test
    // for it.
    u16 adv;  // register 4 (and 5)
    u16 ctrl1000;  // register 9
    u16 stat1000;  // register 10
    u32 speed;
    bool full;
};

// In the priority order of the 802.3 resolution: best mode first.
constexpr AbilityBits kAbilityTable[] = {
    {kAbility1000Full, 0, kCtrl1000Full, kStat1000PartnerFull, 1000, true},
    {kAbility1000Half, 0, kCtrl1000Half, kStat1000PartnerHalf, 1000, false},
    {kAbility100Full, kAdv100Full, 0, 0, 100, true},
    {kAbility100Half, kAdv100Half, 0, 0, 100, false},
    {kAbility10Full, kAdv10Full, 0, 0, 10, true},
    {kAbility10Half, kAdv10Half, 0, 0, 10, false},
};

// The first row that matches wins, so the order of the table is the priority: 100half beats
// 10full. An empty set gives null. link_speed() and link_full_duplex() use the result unchecked
// because link_up() has already ensured a non-empty mode.
const AbilityBits *best_of(u8 abilities) {
    for (const auto &a : kAbilityTable)
        if (abilities & a.ability) return &a;
    return nullptr;
}

}  // namespace

// The registers and partner fields have no initialisers, so this must run before the PHY is used.
// Unlike the soft reset in write(), it also removes the partner and the forced reads.
void CopperPhy::power_on() {
    for (auto &r : regs_) r = 0;
    regs_[kMiiBmcr] = kBmcrDefault;
    regs_[kMiiAdvertise] = kAdvDefault;
    regs_[kMiiCtrl1000] = kCtrl1000Default;
    forced_.clear();
    partner_plugged_ = false;
    partner_abilities_ = 0;
}

// Reads regs_ directly, so a forced read does not alter it. The defaults of registers 4 and 9 give
// all six abilities.
u8 CopperPhy::local_abilities() const {
    u8 a = 0;
    for (const auto &bits : kAbilityTable) {
        if ((bits.adv && (regs_[kMiiAdvertise] & bits.adv)) ||
            (bits.ctrl1000 && (regs_[kMiiCtrl1000] & bits.ctrl1000)))
            a |= bits.ability;
    }
    return a;
}

u8 CopperPhy::common_abilities() const { return local_abilities() & partner_abilities_; }

// Register 0 at 0x2100 has the low speed bit and full duplex set, which gives 100full.
u8 CopperPhy::forced_ability() const {
    const u16 bmcr = regs_[kMiiBmcr];
    const bool full = bmcr & kBmcrFullDuplex;
    switch (bmcr & kBmcrSpeedMask) {
    case 0:
        return full ? kAbility10Full : kAbility10Half;
    case kBmcrSpeedLsb:
        return full ? kAbility100Full : kAbility100Half;
    case kBmcrSpeedMsb:
        return full ? kAbility1000Full : kAbility1000Half;
    default:
        return 0;  // both speed bits: a reserved selection, no link
    }
}

// False in forced mode even with the link up, so registers 5 and 10 then read 0.
bool CopperPhy::an_complete() const {
    const u16 bmcr = regs_[kMiiBmcr];
    if ((bmcr & kBmcrPowerDown) || !(bmcr & kBmcrAnEnable) || !partner_plugged_) return false;
    return common_abilities() != 0;
}

bool CopperPhy::link_up() const {
    const u16 bmcr = regs_[kMiiBmcr];
    if ((bmcr & kBmcrPowerDown) || !partner_plugged_) return false;
    if (bmcr & kBmcrAnEnable) return common_abilities() != 0;
    // The partner must have exactly the forced mode: forced 100full against a partner with only
    // 100half stays down.
    return (forced_ability() & partner_abilities_) != 0;
}

u32 CopperPhy::link_speed() const {
    if (!link_up()) return 0;
    // Negotiation may leave several common modes, from which best_of picks the first in priority.
    // Forced mode has just one.
    const u8 mode = (regs_[kMiiBmcr] & kBmcrAnEnable) ? common_abilities() : forced_ability();
    return best_of(mode)->speed;
}

bool CopperPhy::link_full_duplex() const {
    if (!link_up()) return false;
    const u8 mode = (regs_[kMiiBmcr] & kBmcrAnEnable) ? common_abilities() : forced_ability();
    return best_of(mode)->full;
}

u16 CopperPhy::read(u32 reg) const {
    // This bound also protects the regs_[reg] access at the end.
    if (reg >= kMiiRegs) return kRegAbsent;
    u16 forced;
    // Looked up before the switch, so a forced value also overrides the registers that are
    // computed below.
    if (forced_.get(reg, &forced)) return forced;
    switch (reg) {
    case kMiiBmsr: {
        // Built afresh on each read: 0x7949 without a link, 0x796D with a negotiated one and
        // 0x794D with a forced one.
        u16 v = kBmsrAbilities;
        if (an_complete()) v |= kBmsrAnComplete;
        if (link_up()) v |= kBmsrLinkUp;
        return v;
    }
    case kMiiLpa: {
        // The partner's base page, received only by a negotiation.
        if (!an_complete()) return 0;
        // A partner with all modes reads as 0x41E1, one with only gigabit modes as 0x4001; those
        // appear in register 10.
        u16 v = kAdvAck | kAdvSelector8023;
        for (const auto &bits : kAbilityTable)
            if (partner_abilities_ & bits.ability) v |= bits.adv;
        return v;
    }
    case kMiiStat1000: {
        if (!an_complete()) return 0;
        u16 v = 0;
        for (const auto &bits : kAbilityTable)
            if (partner_abilities_ & bits.ability) v |= bits.stat1000;
        return v;
    }
    case kMiiExtStatus:
        return kExtStatus1000Full | kExtStatus1000Half;
    default:
        return regs_[reg];
    }
}

void CopperPhy::write(u32 reg, u16 value) {
    switch (reg) {
    case kMiiBmcr:
        // Reset wins over the other bits written with it: 0x8800 leaves the default 0x1140, not a
        // powered-down PHY. The partner, the forced reads and the remaining registers are kept.
        if (value & kBmcrReset) {
            // A soft reset brings the negotiation registers back to their
            // power-on values; the bit clears itself.
            regs_[kMiiBmcr] = kBmcrDefault;
            regs_[kMiiAdvertise] = kAdvDefault;
            regs_[kMiiCtrl1000] = kCtrl1000Default;
            return;
        }
        // Negotiation settles at once in the model, so the restart bit
        // never reads back as set.
        regs_[kMiiBmcr] = static_cast<u16>(value & ~kBmcrAnRestart);
        return;
    case kMiiBmsr:
    case kMiiPhyId1:
    case kMiiPhyId2:
    case kMiiLpa:
    case kMiiStat1000:
    case kMiiExtStatus:
        return;  // read-only
    default:
        // A write beyond register 31 is dropped without an error.
        if (reg < kMiiRegs) regs_[reg] = value;
        return;
    }
}

void CopperPhy::plug_partner(u8 abilities) {
    partner_plugged_ = true;
    // Bits outside the six known modes are dropped.
    partner_abilities_ = static_cast<u8>(abilities & kAbilityAll);
}

// No register changes here; the link is down at the next query because link_up() tests
// partner_plugged_.
void CopperPhy::unplug_partner() {
    partner_plugged_ = false;
    partner_abilities_ = 0;
}

}  // namespace hw
