// SPDX-License-Identifier: LicenseRef-Proprietary
// The port monitor thread on the fibre port: link mirroring onto eth5 and
// switch port 5's MAC, retries while the interface cannot take it, and the
// stop request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fibre_board.h"

namespace {

using namespace zorv_test;

constexpr uint32_t kMacDown = 0x00008000;
constexpr uint32_t kMacUp1000 = 0x0007E33B;
constexpr uint32_t kMacUp100 = 0x0007E337;

// A module seated with its fibre before load. A gigabit module matches the
// 1000 Mb/s mode start-up gives the PHY, so its link is up when the first
// cycle reads it; a 100 Mb/s module gets its link only once the insertion
// has set the mode, which the next cycle sees.
struct AtLoad {
    const char *name;
    uint8_t rate;
    int link_cycle;  // cycle whose read first sees the link
    uint32_t mac;
    const char *mode_line;
};

void PrintTo(const AtLoad &c, std::ostream *os) { *os << c.name; }

class LinkAtLoad : public FibreBoard, public ::testing::WithParamInterface<AtLoad> {};

TEST_P(LinkAtLoad, CarrierMacAndLogFollowTheFirstLinkRead) {
    const AtLoad &c = GetParam();
    seat(c.rate);
    BusRecorder rec(s);  // before load: the first cycle runs as load wakes the thread
    load();
    settle(s);
    if (c.link_cycle > 0) {
        EXPECT_FALSE(carrier());
        cycles(s, c.link_cycle);
    }

    EXPECT_TRUE(carrier());
    EXPECT_EQ(port5_mac(), c.mac);
    expect_lines({{6, "SFP module inserted"}, {-1, c.mode_line}, {6, "Port5 Link Up"}});

    // Steady link: nothing more, whatever the number of cycles.
    cycles(s, 3);
    const std::vector<Access> mac = rec.writes_to(kSwitch, kMacP5);
    ASSERT_EQ(mac.size(), 1u);
    EXPECT_EQ(mac[0].value, c.mac);
    EXPECT_EQ(port_lines().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, LinkAtLoad,
    ::testing::Values(AtLoad{"gigabit", 13, 0, kMacUp1000, "SFP set to 1000 Mbps Full duplex"},
                      AtLoad{"fast", 1, 1, kMacUp100, "SFP set to 100 Mbps Full duplex"}),
    [](const ::testing::TestParamInfo<AtLoad> &i) { return std::string(i.param.name); });

class Monitor : public FibreBoard {};

TEST_F(Monitor, LinkDownAtLoadLeavesCarrierAndMacAlone) {
    const uint32_t mac_before = port5_mac();
    BusRecorder rec(s);
    load();
    cycles(s, 3);
    EXPECT_FALSE(carrier());
    EXPECT_TRUE(rec.writes_to(kSwitch, kMacP5).empty());
    EXPECT_EQ(port5_mac(), mac_before);
    EXPECT_TRUE(port_lines().empty());
}

// A change the interface cannot take yet is taken up, once, in the first
// cycle after the interface exists and runs.
struct Blocked {
    const char *name;
    bool exists;  // false: no interface of the port's name at all
};

void PrintTo(const Blocked &c, std::ostream *os) { *os << c.name; }

class LinkWhileInterfaceUnavailable : public FibreBoard,
                                      public ::testing::WithParamInterface<Blocked> {};

TEST_P(LinkWhileInterfaceUnavailable, RetriedEveryCycleAndAppliedOnce) {
    if (GetParam().exists)
        s.netdev_set_running("eth5", false);
    else
        s.netdev_remove("eth5");
    seat(hw::kSfpRate1G);
    load();
    BusRecorder rec(s);
    cycles(s, 4);
    EXPECT_TRUE(rec.writes_to(kSwitch, kMacP5).empty());
    expect_lines({{6, "SFP module inserted"}, {-1, "SFP set to 1000 Mbps Full duplex"}});
    EXPECT_EQ(s.leftovers().netdev_refs, 0);  // every lookup's reference dropped

    if (GetParam().exists)
        s.netdev_set_running("eth5", true);
    else
        s.netdev_add("eth5", true);
    cycles(s, 1);
    EXPECT_TRUE(carrier());
    cycles(s, 3);
    const std::vector<Access> mac = rec.writes_to(kSwitch, kMacP5);
    ASSERT_EQ(mac.size(), 1u);
    EXPECT_EQ(mac[0].value, kMacUp1000);
    EXPECT_EQ(port_lines().back().text, "Port5 Link Up");
    EXPECT_EQ(port_lines().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, LinkWhileInterfaceUnavailable,
                         ::testing::Values(Blocked{"absent", false}, Blocked{"down", true}),
                         [](const ::testing::TestParamInfo<Blocked> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(Monitor, LinkLostWhileInterfaceDownIsAppliedWhenItRunsAgain) {
    linked();

    s.netdev_set_running("eth5", false);
    set_fibre(s, false);
    BusRecorder rec(s);
    cycles(s, 3);
    EXPECT_TRUE(carrier());
    EXPECT_TRUE(rec.writes_to(kSwitch, kMacP5).empty());
    EXPECT_EQ(port_lines().back().text, "Port5 Link Up");

    s.netdev_set_running("eth5", true);
    cycles(s, 3);
    EXPECT_FALSE(carrier());
    const std::vector<Access> mac = rec.writes_to(kSwitch, kMacP5);
    ASSERT_EQ(mac.size(), 1u);
    EXPECT_EQ(mac[0].value, kMacDown);
    EXPECT_EQ(port_lines().back().level, 6);
    EXPECT_EQ(port_lines().back().text, "Port5 Link Down");
}

// A link change costs exactly the presence read, the link read and the MAC
// write; going up adds the read of the mode the insertion left in register
// 31, which picks the MAC's speed.
struct Change {
    const char *name;
    uint8_t rate;
    uint32_t mac_up;
    uint16_t mode_bits;
};

void PrintTo(const Change &c, std::ostream *os) { *os << c.name; }

class LinkChangeAccesses : public FibreBoard, public ::testing::WithParamInterface<Change> {};

TEST_P(LinkChangeAccesses, DownThenUpExactly) {
    const Change &c = GetParam();
    linked(c.rate);
    // Upper bits of register 31 are the chip's own; only the low four count.
    const uint16_t mode = static_cast<uint16_t>(0x8A50 | c.mode_bits);
    set_phy_reg(s, kFibrePhy, 31, mode);

    auto one_cycle = [&]() {
        BusRecorder rec(s);
        cycles(s, 1);
        std::vector<Access> got = rec.all();
        for (Access &a : got)
            if (!a.write && a.bus == hw::BusKind::I2c) a.value = 0;  // presence: seated
        return got;
    };
    const Access presence = {hw::BusKind::I2c, false, kExpander, 0, 0};

    set_fibre(s, false);
    EXPECT_EQ(one_cycle(), (std::vector<Access>{presence, mdio_r(kFibrePhy, 1, 0x0101),
                                                mdio_w(kSwitch, kMacP5, kMacDown)}));
    EXPECT_FALSE(carrier());

    set_fibre(s, true);
    EXPECT_EQ(one_cycle(), (std::vector<Access>{presence, mdio_r(kFibrePhy, 1, 0x0105),
                                                mdio_r(kFibrePhy, 31, mode),
                                                mdio_w(kSwitch, kMacP5, c.mac_up)}));
    EXPECT_TRUE(carrier());
}

INSTANTIATE_TEST_SUITE_P(Modes, LinkChangeAccesses,
                         ::testing::Values(Change{"gigabit", hw::kSfpRate1G, kMacUp1000, 2},
                                           Change{"fast", hw::kSfpRate100M, kMacUp100, 6}),
                         [](const ::testing::TestParamInfo<Change> &i) {
                             return std::string(i.param.name);
                         });

// The monitor sees levels once a second: a drop and a return between two
// looks is no change.
TEST_F(Monitor, FlapBetweenCyclesDoesNothing) {
    linked();
    const size_t lines = port_lines().size();
    BusRecorder rec(s);
    for (int i = 0; i < 3; ++i) {
        set_fibre(s, false);
        set_fibre(s, true);
        cycles(s, 1);
    }
    EXPECT_TRUE(rec.writes_to(kSwitch, kMacP5).empty());
    EXPECT_TRUE(carrier());
    EXPECT_EQ(port_lines().size(), lines);
}

// Each fibre port costs one expander read and one PHY status read a cycle;
// nothing else is touched while nothing changes (no switched ports here).
TEST_F(Monitor, QuietCycleReadsPresenceThenLinkOnly) {
    load();
    settle(s);
    BusRecorder rec(s);
    cycles(s, 2);
    const std::vector<Access> got = rec.all();
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); i += 2) {
        EXPECT_EQ(got[i].bus, hw::BusKind::I2c);
        EXPECT_EQ(got[i].dev, kExpander);
        EXPECT_EQ(got[i].reg, 0u);
        EXPECT_FALSE(got[i].write);
        EXPECT_EQ(got[i + 1], mdio_r(kFibrePhy, 1, got[i + 1].value));
    }
}

TEST(BoardWithoutCage, MonitorNeverPollsForModules) {
    sim::Sim s(board(hw::Variant::K70));
    BusRecorder rec(s);
    ASSERT_EQ(s.load(), 0);
    const size_t at_load = rec.all().size();
    cycles(s, 5);
    // No switched ports either: a cycle touches no bus at all.
    EXPECT_EQ(rec.all().size(), at_load);
    EXPECT_EQ(rec.count(hw::BusKind::I2c), 0u);
}

// Shutdown asks for the stop while the thread sleeps; it is answered as the
// sleep ends, before the next cycle reaches the expander or a PHY.
TEST_F(Monitor, StopDuringSleepIsAnsweredBeforeAnyAccess) {
    linked();  // the next cycle would be a statistics one
    ASSERT_EQ(s.write(kRoot + "switch0/switched_ports", "6"), 1);
    BusRecorder rec(s);
    ASSERT_EQ(s.unload(), 0);
    EXPECT_EQ(rec.count(hw::BusKind::I2c), 0u);
    EXPECT_TRUE(rec.mdio(kFibrePhy).empty());
    EXPECT_TRUE(rec.mdio(kSwitch).empty());
    EXPECT_EQ(s.leftovers().threads, 0);
}

}  // namespace
