// SPDX-License-Identifier: LicenseRef-Proprietary
// The copper PHY model and its link partner on their own. The module's tests
// rely on it behaving like the chip.
#include <gtest/gtest.h>

#include <string>

#include "hw/copper_phy.h"

namespace {

using namespace hw;

// Exercises CopperPhy through its MII registers and a simulated link partner. A table of cases
// sets advertisement, gigabit control and BMCR, plugs a partner, and compares the status register
// with the resolved speed and duplex. Separate tests cover the partner's page, self-clearing bits,
// read-only registers and forced reads. Each test calls power_on() first, because that puts the
// registers at their defaults and would undo earlier writes.
struct CopperLink {
    const char *name;
    u16 bmcr;
    u16 adv;
    u16 ctrl1000;
    u8 partner;  // 0: unplugged
    bool link;
    // Differs from link in the forced modes: they can bring the link up, but no negotiation ever
    // completes.
    bool complete;
    u32 speed;  // resolved, while linked
    bool full;
};

// Negotiation picks the best mode both sides offer. In an_100_half_common the PHY offers gigabit
// only in full duplex and the partner only in half, so the result drops to 100 half. A forced mode
// needs a partner with exactly that speed and duplex: 100 full against 100 half stays down.
const CopperLink kCopperLinks[] = {
    {"an_unplugged", kBmcrDefault, kAdvDefault, kCtrl1000Default, 0, false, false, 0, false},
    {"an_best_common", kBmcrDefault, kAdvDefault, kCtrl1000Default, kAbilityAll, true, true, 1000,
     true},
    {"an_no_common", kBmcrDefault, kAdv100Full | kAdvSelector8023, 0, kAbility10Half, false, false,
     0, false},
    {"an_100_half_common", kBmcrDefault, kAdvDefault, kCtrl1000Full,
     kAbility1000Half | kAbility100Half, true, true, 100, false},
    {"an_powered_down", kBmcrDefault | kBmcrPowerDown, kAdvDefault, kCtrl1000Default, kAbilityAll,
     false, false, 0, false},
    {"forced_100_full_match", kBmcrSpeedLsb | kBmcrFullDuplex, kAdvDefault, 0, kAbility100Full,
     true, false, 100, true},
    {"forced_100_full_partner_half", kBmcrSpeedLsb | kBmcrFullDuplex, kAdvDefault, 0,
     kAbility100Half, false, false, 0, false},
    {"forced_10_half", 0, kAdvDefault, 0, kAbility10Half | kAbility100Full, true, false, 10, false},
    {"forced_reserved_speed", kBmcrSpeedLsb | kBmcrSpeedMsb, kAdvDefault, 0, kAbilityAll, false,
     false, 0, false},
    {"forced_powered_down", kBmcrSpeedMsb | kBmcrFullDuplex | kBmcrPowerDown, kAdvDefault, 0,
     kAbilityAll, false, false, 0, false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CopperLink. Failures then show the case name instead of raw bytes.
void PrintTo(const CopperLink &c, std::ostream *os) { *os << c.name; }

class CopperModel : public ::testing::TestWithParam<CopperLink> {};

TEST_P(CopperModel, LinkFollowsRegistersAndPartner) {
    const CopperLink &c = GetParam();
    CopperPhy phy;
    phy.power_on();
    phy.write(kMiiAdvertise, c.adv);
    phy.write(kMiiCtrl1000, c.ctrl1000);
    phy.write(kMiiBmcr, c.bmcr);
    if (c.partner) phy.plug_partner(c.partner);

    const u16 bmsr = phy.read(kMiiBmsr);
    EXPECT_EQ((bmsr & kBmsrLinkUp) != 0, c.link);
    EXPECT_EQ((bmsr & kBmsrAnComplete) != 0, c.complete);
    EXPECT_EQ(bmsr & kBmsrAbilities, kBmsrAbilities);  // abilities never change
    // Speed is 0 and duplex false while the link is down, so these checks hold for unlinked cases
    // too.
    EXPECT_EQ(phy.link_speed(), c.speed);
    EXPECT_EQ(phy.link_full_duplex(), c.full);
    // The partner's page is known only from a completed negotiation.
    if (!c.complete) {
        EXPECT_EQ(phy.read(kMiiLpa), 0);
        EXPECT_EQ(phy.read(kMiiStat1000), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopperModel, ::testing::ValuesIn(kCopperLinks),
                         [](const ::testing::TestParamInfo<CopperLink> &i) {
                             // GoogleTest requires these names to be unique and made of letters,
                             // digits and underscores, which limits what a case may be called.
                             return std::string(i.param.name);
                         });

TEST(CopperModel, PartnerPageReportsEveryPartnerAbility) {
    CopperPhy phy;
    phy.power_on();
    phy.plug_partner(kAbility1000Half | kAbility100Full | kAbility10Half);
    // The abilities are split over two registers: 10 and 100 Mbit/s modes appear here with the
    // acknowledge and selector bits, the gigabit one in the 1000BASE-T status below.
    EXPECT_EQ(phy.read(kMiiLpa), kAdvAck | kAdv100Full | kAdv10Half | kAdvSelector8023);
    EXPECT_EQ(phy.read(kMiiStat1000), kStat1000PartnerHalf);
    phy.unplug_partner();
    EXPECT_EQ(phy.read(kMiiBmsr) & kBmsrLinkUp, 0);
    EXPECT_EQ(phy.read(kMiiLpa), 0);
}

TEST(CopperModel, ResetAndRestartClearThemselves) {
    CopperPhy phy;
    phy.power_on();
    EXPECT_EQ(phy.read(kMiiBmcr), 0x1140);
    EXPECT_EQ(phy.read(kMiiAdvertise), 0x01E1);
    phy.write(kMiiAdvertise, kAdv10Half | kAdvSelector8023);
    phy.write(kMiiCtrl1000, 0);
    phy.write(kMiiBmcr, kBmcrAnEnable | kBmcrAnRestart);
    // The restart bit acts on the write and is not stored, so only the enable bit reads back.
    EXPECT_EQ(phy.read(kMiiBmcr), kBmcrAnEnable);
    // Reset wins over the other bits of the same write: power-down is dropped, and the
    // advertisement and gigabit control changed above return to their defaults.
    phy.write(kMiiBmcr, kBmcrReset | kBmcrPowerDown);
    EXPECT_EQ(phy.read(kMiiBmcr), kBmcrDefault);
    EXPECT_EQ(phy.read(kMiiAdvertise), kAdvDefault);
    EXPECT_EQ(phy.read(kMiiCtrl1000), kCtrl1000Default);
    // Status and partner registers are read-only; register 31 is storage.
    phy.write(kMiiBmsr, 0xFFFF);
    phy.write(kMiiLpa, 0xFFFF);
    EXPECT_EQ(phy.read(kMiiBmsr) & kBmsrLinkUp, 0);
    EXPECT_EQ(phy.read(kMiiLpa), 0);
    phy.write(kMiiVendor31, 0x1234);
    EXPECT_EQ(phy.read(kMiiVendor31), 0x1234);
    // Registers end at 31; a read beyond them gives all ones, as from an absent device.
    EXPECT_EQ(phy.read(32), 0xFFFF);
}

// A forced register reads its value over the chip's own (a status with a
// link the partner cannot give), writes still land underneath, and
// power-on releases it.
TEST(CopperModel, ForcedReadsOverrideUntilPowerOn) {
    CopperPhy phy;
    phy.power_on();
    phy.force_read(kMiiBmsr, kBmsrLinkUp | kBmsrAnComplete);
    phy.force_read(kMiiBmcr, 0);
    phy.force_read(40, 0x1234);  // no such register: ignored
    EXPECT_EQ(phy.read(kMiiBmsr), kBmsrLinkUp | kBmsrAnComplete);
    // The forced value changes only what read() returns; the link state is still worked out from
    // the real registers and the missing partner.
    EXPECT_FALSE(phy.link_up());
    phy.write(kMiiBmcr, kBmcrPowerDown);
    EXPECT_EQ(phy.read(kMiiBmcr), 0);
    EXPECT_EQ(phy.read(40), 0xFFFF);
    phy.release_forced_reads();
    // Shows that the write made under the override was stored, although reads gave 0 meanwhile.
    EXPECT_EQ(phy.read(kMiiBmcr), kBmcrPowerDown);
    // Forced again so that power_on() has an override to release; the default read below also
    // shows that the stored power-down bit is gone.
    phy.force_read(kMiiBmcr, 0);
    phy.power_on();
    EXPECT_EQ(phy.read(kMiiBmcr), kBmcrDefault);
}

}  // namespace
