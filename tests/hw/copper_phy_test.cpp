// The port-side hardware models on their own: the copper PHY and its link
// partner, the fibre PHY behind the cage, the module memory builder and the
// MIB counters. The module's tests rely on these behaving like the chips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hw/copper_phy.h"
#include "hw/fibre_phy.h"
#include "hw/mib_counters.h"
#include "hw/sfp_cage.h"

namespace {

using namespace hw;

// ---- copper PHY ----

struct CopperLink {
    const char *name;
    u16 bmcr;
    u16 adv;
    u16 ctrl1000;
    u8 partner;  // 0: unplugged
    bool link;
    bool complete;
    u32 speed;  // resolved, while linked
    bool full;
};

const CopperLink kCopperLinks[] = {
    {"an_unplugged", kBmcrDefault, kAdvDefault, kCtrl1000Default, 0, false, false, 0, false},
    {"an_best_common", kBmcrDefault, kAdvDefault, kCtrl1000Default, kAbilityAll, true, true, 1000, true},
    {"an_no_common", kBmcrDefault, kAdv100Full | kAdvSelector8023, 0, kAbility10Half, false, false, 0, false},
    {"an_100_half_common", kBmcrDefault, kAdvDefault, kCtrl1000Full, kAbility1000Half | kAbility100Half, true, true, 100, false},
    {"an_powered_down", kBmcrDefault | kBmcrPowerDown, kAdvDefault, kCtrl1000Default, kAbilityAll, false, false, 0, false},
    {"forced_100_full_match", kBmcrSpeedLsb | kBmcrFullDuplex, kAdvDefault, 0, kAbility100Full, true, false, 100, true},
    {"forced_100_full_partner_half", kBmcrSpeedLsb | kBmcrFullDuplex, kAdvDefault, 0, kAbility100Half, false, false, 0, false},
    {"forced_10_half", 0, kAdvDefault, 0, kAbility10Half | kAbility100Full, true, false, 10, false},
    {"forced_reserved_speed", kBmcrSpeedLsb | kBmcrSpeedMsb, kAdvDefault, 0, kAbilityAll, false, false, 0, false},
    {"forced_powered_down", kBmcrSpeedMsb | kBmcrFullDuplex | kBmcrPowerDown, kAdvDefault, 0, kAbilityAll, false, false, 0, false},
};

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
                             return std::string(i.param.name);
                         });

TEST(CopperModel, PartnerPageReportsEveryPartnerAbility) {
    CopperPhy phy;
    phy.power_on();
    phy.plug_partner(kAbility1000Half | kAbility100Full | kAbility10Half);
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
    EXPECT_EQ(phy.read(kMiiBmcr), kBmcrAnEnable);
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
    EXPECT_EQ(phy.read(32), 0xFFFF);
}

// ---- fibre PHY ----

struct FibreLink {
    const char *name;
    bool seated;
    bool fibre;
    u8 rate;
    u16 mode;
    bool powered_down;
    u16 status;  // register 17
};

const FibreLink kFibreLinks[] = {
    {"gigabit_up", true, true, kSfpRate1G, kFibreMode1000, false, 0x8000 | 0x2000 | 0x0400},
    {"fast_up", true, true, kSfpRate100M, kFibreMode100, false, 0x4000 | 0x2000 | 0x0400},
    {"rate_zero_is_gigabit", true, true, 0, kFibreMode1000, false, 0x8000 | 0x2000 | 0x0400},
    {"gigabit_module_fast_mode", true, true, kSfpRate1G, kFibreMode100, false, 0},
    {"fast_module_gigabit_mode", true, true, kSfpRate100M, kFibreMode1000, false, 0},
    {"no_fibre", true, false, kSfpRate1G, kFibreMode1000, false, 0},
    {"empty_cage", false, true, kSfpRate1G, kFibreMode1000, false, 0},
    {"powered_down", true, true, kSfpRate1G, kFibreMode1000, true, 0},
    {"unprogrammed_mode", true, true, kSfpRate1G, 0, false, 0},
};

void PrintTo(const FibreLink &c, std::ostream *os) { *os << c.name; }

class FibreModel : public ::testing::TestWithParam<FibreLink> {};

TEST_P(FibreModel, LinkNeedsModuleFibreMatchingModeAndPower) {
    const FibreLink &c = GetParam();
    SfpCage cage;
    cage.power_on();
    FibrePhy phy;
    phy.attach(&cage);
    phy.power_on();
    if (c.seated) {
        SfpModuleFields f;
        f.nominal_rate = c.rate;
        cage.insert(f);
    }
    cage.connect_fibre(c.fibre);
    phy.write(kFibreModeReg, static_cast<u16>(0xABC0 | c.mode));
    phy.write(kMiiBmcr, static_cast<u16>(0x0140 | (c.powered_down ? kBmcrPowerDown : 0)));
    EXPECT_EQ(phy.read(kFibreStatus), c.status);
    EXPECT_EQ((phy.read(kMiiBmsr) & kBmsrLinkUp) != 0, c.status != 0);
    EXPECT_EQ(phy.read(kFibreModeReg), 0xABC0 | c.mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, FibreModel, ::testing::ValuesIn(kFibreLinks),
                         [](const ::testing::TestParamInfo<FibreLink> &i) {
                             return std::string(i.param.name);
                         });

TEST(FibreModel, InjectedStatusReadsVerbatimUntilCleared) {
    SfpCage cage;
    cage.power_on();
    FibrePhy phy;
    phy.attach(&cage);
    phy.power_on();
    phy.inject_status(0xC400);
    EXPECT_EQ(phy.read(kFibreStatus), 0xC400);
    phy.write(kFibreStatus, 0);  // read-only
    EXPECT_EQ(phy.read(kFibreStatus), 0xC400);
    phy.clear_injected_status();
    EXPECT_EQ(phy.read(kFibreStatus), 0);
}

// ---- module memory ----

TEST(SfpModel, FieldsBuildAConsistentMemory) {
    SfpModuleFields f;
    f.vendor = "A VENDOR NAME THAT IS TOO LONG";
    f.oui[0] = 0x0A;
    f.oui[1] = 0x1B;
    f.oui[2] = 0xC2;
    f.part = "P1";
    f.rev = "A1";
    f.serial = "S";
    f.date = "201215";
    f.connector = kSfpConnectorSc;
    f.nominal_rate = kSfpRate100M;
    u8 m[kSfpA0Size];
    sfp_build_a0h(f, m);
    EXPECT_EQ(m[0], 0x03);
    EXPECT_EQ(m[2], kSfpConnectorSc);
    EXPECT_EQ(m[12], kSfpRate100M);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 20), 16), "A VENDOR NAME TH");
    EXPECT_EQ(m[37], 0x0A);
    EXPECT_EQ(m[39], 0xC2);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 40), 16), "P1              ");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 56), 4), "A1  ");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 84), 8), "201215  ");
    u8 base = 0, ext = 0;
    for (int i = 0; i < 63; ++i) base = static_cast<u8>(base + m[i]);
    for (int i = 64; i < 95; ++i) ext = static_cast<u8>(ext + m[i]);
    EXPECT_EQ(m[63], base);
    EXPECT_EQ(m[95], ext);
}

TEST(SfpModel, ImagesOf96Or256BytesOnly) {
    SfpCage cage;
    cage.power_on();
    u8 v = 0;
    EXPECT_FALSE(cage.read_byte(0, &v));  // empty: no acknowledge
    std::vector<u8> img(256);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i ^ 0x5A);
    for (size_t bad : {0u, 95u, 97u, 128u, 255u, 257u}) {
        EXPECT_FALSE(cage.insert_image(img.data(), bad)) << bad;
        EXPECT_FALSE(cage.seated());
    }
    ASSERT_TRUE(cage.insert_image(img.data(), 96));
    ASSERT_TRUE(cage.read_byte(95, &v));
    EXPECT_EQ(v, img[95]);
    ASSERT_TRUE(cage.read_byte(96, &v));
    EXPECT_EQ(v, 0);  // past a 96-byte image
    ASSERT_TRUE(cage.insert_image(img.data(), 256));
    ASSERT_TRUE(cage.read_byte(200, &v));
    EXPECT_EQ(v, img[200]);
    cage.remove();
    EXPECT_FALSE(cage.read_byte(0, &v));
    EXPECT_EQ(cage.nominal_rate(), 0);
}

// ---- MIB counters ----

u32 reg(const MibCounters &m, u32 port, u32 off) { return m.read(kMibBase + kMibPortStride * port + off); }

TEST(MibModel, TrafficSpreadsOverTheFrameCountersAndSums) {
    MibCounters m;
    m.power_on();
    m.add_traffic(3, 1000, 0x1'0000'0040ull, 160, 9000);
    const u32 rx = reg(m, 3, kMibRxUnicast) + reg(m, 3, kMibRxMulticast) + reg(m, 3, kMibRxBroadcast);
    const u32 tx = reg(m, 3, kMibTxUnicast) + reg(m, 3, kMibTxMulticast) + reg(m, 3, kMibTxBroadcast);
    EXPECT_EQ(rx, 1000u);
    EXPECT_EQ(tx, 160u);
    EXPECT_NE(reg(m, 3, kMibRxMulticast), 0u);
    EXPECT_NE(reg(m, 3, kMibRxBroadcast), 0u);
    EXPECT_EQ(reg(m, 3, kMibRxOctetsLo), 0x40u);
    EXPECT_EQ(reg(m, 3, kMibRxOctetsHi), 1u);
    EXPECT_EQ(reg(m, 3, kMibTxOctetsLo), 9000u);
    EXPECT_EQ(reg(m, 2, kMibRxUnicast), 0u);  // other ports untouched
}

TEST(MibModel, FrameCountersWrapAt32Bits) {
    MibCounters m;
    m.power_on();
    m.set_counter(0, MibCounter::TxUnicast, 0xFFFFFFFFull);
    m.add_traffic(0, 0, 0, 2, 0);  // both unicast
    EXPECT_EQ(reg(m, 0, kMibTxUnicast), 1u);
}

// Zero then the enable value: cleared and counting again. A nonzero value
// without the enable bit freezes the counters without clearing them.
TEST(MibModel, ControlRegister) {
    MibCounters m;
    m.power_on();
    EXPECT_EQ(m.read(kMibCtrl), 0x800000F0u);
    m.add_traffic(1, 10, 640, 0, 0);

    m.write(kMibCtrl, 0x000000F0);
    m.add_traffic(1, 10, 640, 0, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 640u);

    m.write(kMibCtrl, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 0u);
    EXPECT_EQ(reg(m, 1, kMibRxUnicast), 0u);
    m.add_traffic(1, 10, 640, 0, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 0u);  // stopped

    m.write(kMibCtrl, 0x800000F0);
    m.add_traffic(1, 10, 640, 0, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 640u);
    m.write(kMibBase + kMibRxOctetsLo + kMibPortStride, 0);  // counters are read-only
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 640u);
}

}  // namespace
