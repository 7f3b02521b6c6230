// SPDX-License-Identifier: LicenseRef-Proprietary
// A clause-22 copper PHY (10/100/1000BASE-T) with a link partner on its
// cable.
//
// The link is worked out from the registers and the partner each time it is
// read, as the chip's own state machines would have settled it: with
// auto-negotiation on, the link comes up (and "complete" is set) only when a
// partner is plugged and the two share a mode; registers 5 and 10 then
// report the partner's page. In forced mode the link comes up when the
// partner can run the forced speed and duplex. Power-down drops the link.
//
// The link status bit reads the current state; the latch-low behaviour of
// real PHYs (a drop since the last read reads once as down) is not modeled.
#pragma once

#include "hw/forced_reads.h"
#include "hw/types.h"

namespace hw {

// Clause-22 registers of the model.
constexpr u32 kMiiBmcr = 0;  // control
constexpr u32 kMiiBmsr = 1;  // status
constexpr u32 kMiiPhyId1 = 2;  // identifier, high
constexpr u32 kMiiPhyId2 = 3;  // identifier, low
constexpr u32 kMiiAdvertise = 4;
constexpr u32 kMiiLpa = 5;  // link partner ability
constexpr u32 kMiiCtrl1000 = 9;
constexpr u32 kMiiStat1000 = 10;
constexpr u32 kMiiExtStatus = 15;
constexpr u32 kMiiVendor31 = 31;  // vendor page/extension register: plain storage
constexpr u32 kMiiRegs = 32;

// Register 0 (control).
constexpr u16 kBmcrReset = 1u << 15;  // self-clearing; registers back to defaults
constexpr u16 kBmcrLoopback = 1u << 14;
constexpr u16 kBmcrSpeedLsb = 1u << 13;  // alone: 100 Mb/s
constexpr u16 kBmcrAnEnable = 1u << 12;
constexpr u16 kBmcrPowerDown = 1u << 11;
constexpr u16 kBmcrIsolate = 1u << 10;
constexpr u16 kBmcrAnRestart = 1u << 9;  // self-clearing
constexpr u16 kBmcrFullDuplex = 1u << 8;
constexpr u16 kBmcrSpeedMsb = 1u << 6;  // alone: 1000 Mb/s
constexpr u16 kBmcrDefault = kBmcrAnEnable | kBmcrFullDuplex | kBmcrSpeedMsb;  // 0x1140

// Register 1 (status).
constexpr u16 kBmsr100Full = 1u << 14;
constexpr u16 kBmsr100Half = 1u << 13;
constexpr u16 kBmsr10Full = 1u << 12;
constexpr u16 kBmsr10Half = 1u << 11;
constexpr u16 kBmsrExtStatus = 1u << 8;  // 1000BASE-T abilities in register 15
constexpr u16 kBmsrPreambleSup = 1u << 6;
constexpr u16 kBmsrAnComplete = 1u << 5;
constexpr u16 kBmsrAnAbility = 1u << 3;
constexpr u16 kBmsrLinkUp = 1u << 2;
constexpr u16 kBmsrExtCapability = 1u << 0;
constexpr u16 kBmsrAbilities = kBmsr100Full | kBmsr100Half | kBmsr10Full | kBmsr10Half |
                               kBmsrExtStatus | kBmsrPreambleSup | kBmsrAnAbility |
                               kBmsrExtCapability;

// Registers 4 (local advertisement) and 5 (partner ability).
constexpr u16 kAdvAck = 1u << 14;  // register 5: the partner acknowledged our page
constexpr u16 kAdv100Full = 1u << 8;
constexpr u16 kAdv100Half = 1u << 7;
constexpr u16 kAdv10Full = 1u << 6;
constexpr u16 kAdv10Half = 1u << 5;
constexpr u16 kAdvSelector8023 = 0x0001;
constexpr u16 kAdvTechMask = kAdv100Full | kAdv100Half | kAdv10Full | kAdv10Half;
constexpr u16 kAdvDefault = kAdvTechMask | kAdvSelector8023;  // 0x01E1

// Register 9 (1000BASE-T control).
constexpr u16 kCtrl1000Full = 1u << 9;
constexpr u16 kCtrl1000Half = 1u << 8;
constexpr u16 kCtrl1000Default = kCtrl1000Full | kCtrl1000Half;

// Register 10 (1000BASE-T status).
constexpr u16 kStat1000PartnerFull = 1u << 11;
constexpr u16 kStat1000PartnerHalf = 1u << 10;

// Register 15 (extended status): the 1000BASE-T abilities of this PHY.
constexpr u16 kExtStatus1000Full = 1u << 13;
constexpr u16 kExtStatus1000Half = 1u << 12;

// What a link partner can run, as a set of these bits.
enum Ability : u8 {
    kAbility10Half = 1u << 0,
    kAbility10Full = 1u << 1,
    kAbility100Half = 1u << 2,
    kAbility100Full = 1u << 3,
    kAbility1000Half = 1u << 4,
    kAbility1000Full = 1u << 5,
    kAbilityAll = 0x3F,
};

// The names the board's control commands give the abilities.
struct AbilityName {
    const char *name;
    u8 bit;
};
constexpr AbilityName kAbilityNames[] = {
    {"10half", kAbility10Half},   {"10full", kAbility10Full},     {"100half", kAbility100Half},
    {"100full", kAbility100Full}, {"1000half", kAbility1000Half}, {"1000full", kAbility1000Full},
};

class CopperPhy {
public:
    void power_on();
    u16 read(u32 reg) const;
    void write(u32 reg, u16 value);

    // The cable side. Plugging replaces the partner's abilities; a partner
    // with no ability never gets a link.
    void plug_partner(u8 abilities);
    void unplug_partner();
    bool partner_plugged() const { return partner_plugged_; }
    u8 partner_abilities() const { return partner_abilities_; }

    // The link as the chip has resolved it.
    bool link_up() const;
    bool an_complete() const;
    // Resolved mode while the link is up: 10, 100 or 1000, and full duplex.
    u32 link_speed() const;
    bool link_full_duplex() const;

    // A register that reads `value` from now on, whatever the link; the
    // resolved link above is not changed by it. Power-on releases them all.
    void force_read(u32 reg, u16 value) { forced_.force(reg, value); }
    void release_forced_reads() { forced_.clear(); }

private:
    u8 local_abilities() const;  // what registers 4 and 9 advertise
    u8 common_abilities() const;  // advertised by both sides
    u8 forced_ability() const;  // the one mode register 0 forces; 0 if reserved

    u16 regs_[kMiiRegs];
    ForcedReads forced_;
    bool partner_plugged_;
    u8 partner_abilities_;
};

}  // namespace hw
