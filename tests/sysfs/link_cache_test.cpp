// SPDX-License-Identifier: LicenseRef-Proprietary
// carrier, autoneg, speed, duplex and sfp_present: what the PHY registers
// resolve to, and the 250-jiffy cache the four link files share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"
#include "support/bus_recorder.h"

namespace {

using namespace zorv_test;

const std::vector<uint32_t> kCopperRefresh = {0, 1, 4, 5, 9, 10};
const std::vector<uint32_t> kFibreRefresh = {0, 17};

struct Link {
    std::string carrier, autoneg, speed, duplex;
};

Link read_link(sim::Sim &s, const std::string &port) {
    return {s.cat(kRoot + port + "/carrier"), s.cat(kRoot + port + "/autoneg"),
            s.cat(kRoot + port + "/speed"), s.cat(kRoot + port + "/duplex")};
}

std::vector<uint32_t> repeat(const std::vector<uint32_t> &v, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), v.begin(), v.end());
    return out;
}

// ---- resolution ----

struct CopperCase {
    const char *name;
    uint16_t bmcr;
    uint16_t adv;  // register 4
    uint16_t ctrl1000;  // register 9
    uint8_t partner;  // abilities; 0: no partner plugged
    Link want;
};

using namespace hw;

const CopperCase kCopperCases[] = {
    // Forced: the setting decides, link or not.
    {"forced_100_full_no_link",
     0x2100,
     kAdvDefault,
     kCtrl1000Default,
     0,
     {"0\n", "0\n", "100\n", "1\n"}},
    {"forced_both_speed_bits",
     0x2040,
     kAdvDefault,
     kCtrl1000Default,
     0,
     {"0\n", "0\n", "1000\n", "0\n"}},
    {"forced_10_half_linked",
     0x0000,
     kAdvDefault,
     kCtrl1000Default,
     kAbility10Half,
     {"1\n", "0\n", "10\n", "0\n"}},
    {"forced_1000_full_linked",
     0x0140,
     kAdvDefault,
     kCtrl1000Default,
     kAbilityAll,
     {"1\n", "0\n", "1000\n", "1\n"}},
    {"forced_100_partner_gigabit_only",
     0x2100,
     kAdvDefault,
     kCtrl1000Default,
     kAbility1000Full,
     {"0\n", "0\n", "100\n", "1\n"}},
    // Negotiated.
    {"an_1000_full",
     0x1140,
     kAdvDefault,
     kCtrl1000Default,
     kAbilityAll,
     {"1\n", "1\n", "1000\n", "1\n"}},
    {"an_1000_half",
     0x1140,
     kAdvDefault,
     kCtrl1000Half,
     kAbility1000Half | kAbility1000Full,
     {"1\n", "1\n", "1000\n", "0\n"}},
    // The partner offers 1000 half only, we advertise 1000 full only: the
    // gigabit tests fail and registers 4 and 5 decide.
    {"an_gigabit_mismatch_falls_to_100",
     0x1140,
     kAdvDefault,
     kCtrl1000Full,
     kAbility1000Half | kAbility100Half,
     {"1\n", "1\n", "100\n", "0\n"}},
    {"an_100_full",
     0x1140,
     kAdvDefault,
     kCtrl1000Default,
     kAbility100Full | kAbility10Full,
     {"1\n", "1\n", "100\n", "1\n"}},
    {"an_10_full",
     0x1140,
     kAdvDefault,
     0,
     kAbility10Full | kAbility1000Full,
     {"1\n", "1\n", "10\n", "1\n"}},
    {"an_10_half_only_common",
     0x1140,
     kAdvDefault,
     kCtrl1000Default,
     kAbility10Half,
     {"1\n", "1\n", "10\n", "0\n"}},
    // Enabled but not complete: carrier from the status, 10 half.
    {"an_no_partner", 0x1140, kAdvDefault, kCtrl1000Default, 0, {"0\n", "1\n", "10\n", "0\n"}},
    {"an_no_common_mode",
     0x1140,
     kAdv100Full | kAdvSelector8023,
     0,
     kAbility10Half,
     {"0\n", "1\n", "10\n", "0\n"}},
    {"an_powered_down",
     0x1940,
     kAdvDefault,
     kCtrl1000Default,
     kAbilityAll,
     {"0\n", "1\n", "10\n", "0\n"}},
};

void PrintTo(const CopperCase &c, std::ostream *os) { *os << c.name; }

class CopperResolution : public ::testing::TestWithParam<CopperCase> {};

TEST_P(CopperResolution, FilesShowWhatTheRegistersResolveTo) {
    const CopperCase &c = GetParam();
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    s.with_board([&](hw::Board &b) {
        hw::CopperPhy &phy = b.copper[2];
        phy.write(hw::kMiiAdvertise, c.adv);
        phy.write(hw::kMiiCtrl1000, c.ctrl1000);
        phy.write(hw::kMiiBmcr, c.bmcr);
        if (c.partner) phy.plug_partner(c.partner);
    });
    BusRecorder rec(s);
    const Link got = read_link(s, "eth2");
    EXPECT_EQ(got.carrier, c.want.carrier);
    EXPECT_EQ(got.autoneg, c.want.autoneg);
    EXPECT_EQ(got.speed, c.want.speed);
    EXPECT_EQ(got.duplex, c.want.duplex);
    // All six registers, whatever the mode, once for the four files.
    EXPECT_EQ(rec.reads_of(2), kCopperRefresh);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopperResolution, ::testing::ValuesIn(kCopperCases),
                         [](const ::testing::TestParamInfo<CopperCase> &i) {
                             return std::string(i.param.name);
                         });

struct FibreCase {
    const char *name;
    uint16_t status;  // register 17 as the PHY reports it
    Link want;
};

const FibreCase kFibreCases[] = {
    {"code_2_gigabit_full", 0x8000 | 0x2000 | 0x0400, {"1\n", "0\n", "1000\n", "1\n"}},
    {"code_1_fast_half", 0x4000 | 0x0400, {"1\n", "0\n", "100\n", "0\n"}},
    {"code_0", 0x2000, {"0\n", "0\n", "10\n", "1\n"}},
    {"code_3_reserved", 0xC000 | 0x0400, {"1\n", "0\n", "10\n", "0\n"}},
};

void PrintTo(const FibreCase &c, std::ostream *os) { *os << c.name; }

class FibreSpeedCodes : public ::testing::TestWithParam<FibreCase> {};

TEST_P(FibreSpeedCodes, StatusRegisterDecides) {
    const FibreCase &c = GetParam();
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    s.with_board([&](hw::Board &b) { b.fibre.inject_status(c.status); });
    BusRecorder rec(s);
    const Link got = read_link(s, "eth5");
    EXPECT_EQ(got.carrier, c.want.carrier);
    EXPECT_EQ(got.autoneg, c.want.autoneg);  // start-up leaves the fibre PHY forced
    EXPECT_EQ(got.speed, c.want.speed);
    EXPECT_EQ(got.duplex, c.want.duplex);
    EXPECT_EQ(rec.reads_of(kFibrePhy), kFibreRefresh);
}

INSTANTIATE_TEST_SUITE_P(Codes, FibreSpeedCodes, ::testing::ValuesIn(kFibreCases),
                         [](const ::testing::TestParamInfo<FibreCase> &i) {
                             return std::string(i.param.name);
                         });

// The real chip with a fast module: the monitor sets the 100 Mb/s mode and
// the PHY reports its link at 100 full.
TEST(FibreLink, FastModuleReads100FullOnceTheMonitorSetTheMode) {
    sim::Sim s(board(hw::Variant::K71));
    seat_module(s, module_with_rate(hw::kSfpRate100M));
    ASSERT_EQ(s.load(), 0);
    settle(s);
    const Link got = read_link(s, "eth5");
    EXPECT_EQ(got.carrier, "1\n");
    EXPECT_EQ(got.speed, "100\n");
    EXPECT_EQ(got.duplex, "1\n");
    EXPECT_EQ(s.cat(kRoot + "eth5/sfp_present"), "1\n");
}

// ---- the cache window ----

TEST(LinkCache, OneSetOfReadsPerWindowAcrossTheFourFiles) {
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    s.with_board([](hw::Board &b) { b.copper[0].plug_partner(hw::kAbilityAll); });
    BusRecorder rec(s);
    EXPECT_EQ(s.cat(kRoot + "eth0/speed"), "1000\n");
    s.tick(10);
    read_link(s, "eth0");
    s.tick(239);  // 249 jiffies after the refresh
    read_link(s, "eth0");
    EXPECT_EQ(rec.reads_of(0), kCopperRefresh);

    // The window is per port.
    read_link(s, "eth1");
    EXPECT_EQ(rec.reads_of(1), kCopperRefresh);

    s.tick(1);  // 250: the window has passed
    s.with_board([](hw::Board &b) { b.copper[0].unplug_partner(); });
    EXPECT_EQ(s.cat(kRoot + "eth0/carrier"), "0\n");
    read_link(s, "eth0");
    EXPECT_EQ(rec.reads_of(0), repeat(kCopperRefresh, 2));
}

// Inside the window the files keep the values of the last refresh, even when
// the PHY has changed since.
TEST(LinkCache, ValuesStandUntilTheWindowEnds) {
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    s.with_board([](hw::Board &b) { b.copper[3].plug_partner(hw::kAbility100Full); });
    EXPECT_EQ(s.cat(kRoot + "eth3/carrier"), "1\n");
    s.with_board([](hw::Board &b) { b.copper[3].unplug_partner(); });
    s.tick(100);
    EXPECT_EQ(s.cat(kRoot + "eth3/carrier"), "1\n");
    EXPECT_EQ(s.cat(kRoot + "eth3/speed"), "100\n");
    s.tick(150);
    EXPECT_EQ(s.cat(kRoot + "eth3/carrier"), "0\n");
    EXPECT_EQ(s.cat(kRoot + "eth3/speed"), "10\n");
}

TEST(LinkCache, SfpPresentReadRefreshesAnExpiredCache) {
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    settle(s);
    BusRecorder rec(s);
    EXPECT_EQ(s.cat(kRoot + "eth5/sfp_present"), "0\n");
    EXPECT_EQ(s.cat(kRoot + "eth5/speed"), "10\n");
    EXPECT_EQ(rec.reads_of(kFibrePhy), kFibreRefresh);

    seat_module(s, module_with_rate(hw::kSfpRate1G));
    cycles(s, 1);
    EXPECT_EQ(s.cat(kRoot + "eth5/sfp_present"), "1\n");
}

// The counter starts 100 ticks before a wrap: of all 64 bits (where a
// never-read cache must still refresh although the signed distance to 0 is
// negative), and of the low 32 bits (where the kernel starts it; a window
// kept in 32 bits would end early or never).
class JiffiesWrap : public ::testing::TestWithParam<uint64_t> {};

TEST_P(JiffiesWrap, CacheNeitherFreezesNorEndsEarly) {
    sim::Sim s(board(hw::Variant::K71));
    s.set_jiffies(GetParam());
    ASSERT_EQ(s.load(), 0);
    s.with_board([](hw::Board &b) { b.copper[0].plug_partner(hw::kAbilityAll); });
    BusRecorder rec(s);
    EXPECT_EQ(s.cat(kRoot + "eth0/carrier"), "1\n");
    EXPECT_EQ(rec.reads_of(0), kCopperRefresh);

    s.tick(200);  // past the wrap, inside the window
    s.with_board([](hw::Board &b) { b.copper[0].unplug_partner(); });
    EXPECT_EQ(s.cat(kRoot + "eth0/carrier"), "1\n");
    EXPECT_EQ(rec.reads_of(0), kCopperRefresh);

    s.tick(50);  // 250 after the refresh
    EXPECT_EQ(s.cat(kRoot + "eth0/carrier"), "0\n");
    EXPECT_EQ(rec.reads_of(0), repeat(kCopperRefresh, 2));
}

INSTANTIATE_TEST_SUITE_P(Starts, JiffiesWrap, ::testing::Values(~0ull - 99, 0xFFFFFFFFull - 99),
                         [](const ::testing::TestParamInfo<uint64_t> &i) {
                             return std::string(i.param > 0xFFFFFFFFull ? "wrap64" : "wrap32");
                         });

}  // namespace
