// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/power and eth*/change_sda: read-modify-writes of PHY register 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/bus_recorder.h"

namespace {

using namespace zorv_test;

const std::vector<uint32_t> kCopperRefresh = {0, 1, 4, 5, 9, 10};

class PhyControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(s.load(), 0);
        settle(s);
    }
    sim::Sim s{board(hw::Variant::K71)};
};

// ---- power ----

TEST_F(PhyControl, PowerLooksAtTheFirstCharacterOnly) {
    const struct {
        const char *text;
        bool down;
    } cases[] = {{"0", true},  {"0\n", true}, {"01", true}, {"1", false},
                 {"x", false}, {" 0", false}, {"-0", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Start from the opposite state, with other bits that must survive.
        const uint16_t before = c.down ? 0x3100 : 0x3900;
        set_phy_reg(s, 3, 0, before);
        BusRecorder rec(s);
        EXPECT_EQ(s.write(kRoot + "eth3/power", c.text), static_cast<long>(strlen(c.text)));
        const uint16_t after = c.down ? 0x3900 : 0x3100;
        EXPECT_EQ(rec.mdio(3), (std::vector<Access>{mdio_r(3, 0, before), mdio_w(3, 0, after)}));
    }
}

TEST_F(PhyControl, PowerReachesTheFibrePhyToo) {
    BusRecorder rec(s);
    ASSERT_EQ(s.write(kRoot + "eth5/power", "0"), 1);
    EXPECT_EQ(rec.mdio(kFibrePhy),
              (std::vector<Access>{mdio_r(kFibrePhy, 0, 0x0140), mdio_w(kFibrePhy, 0, 0x0940)}));
}

// A powered-down PHY loses its link; power does not touch the cache, so the
// files show it once the window has passed.
TEST_F(PhyControl, PowerDownDropsTheLinkAfterTheWindow) {
    s.with_board([](hw::Board &b) { b.copper[1].plug_partner(hw::kAbilityAll); });
    EXPECT_EQ(s.cat(kRoot + "eth1/carrier"), "1\n");
    ASSERT_EQ(s.write(kRoot + "eth1/power", "0"), 1);
    EXPECT_EQ(s.cat(kRoot + "eth1/carrier"), "1\n");
    s.tick(250);
    EXPECT_EQ(s.cat(kRoot + "eth1/carrier"), "0\n");
    ASSERT_EQ(s.write(kRoot + "eth1/power", "1"), 1);
    s.tick(250);
    EXPECT_EQ(s.cat(kRoot + "eth1/carrier"), "1\n");
}

// ---- change_sda ----

struct Sda {
    const char *text;
    uint16_t before;
    int after;  // -1: no write
};

const Sda kSdaCases[] = {
    {"25616", 0x1140, 0x2100},  // 100 full from negotiation
    {"25600", 0x1140, 0x2000},  // 100 half
    {"256016", 0x3100, 0x0140},  // 1000 full
    {"16", 0x1140, 0x0100},  // 10 full
    {"0", 0x3140, 0x0000},  // 10 half
    {"abc", 0x3140, 0x0000},  // not a number reads as 0
    {"25616\n", 0x1940, 0x2900},  // power-down and every unnamed bit stay
    {"256016", 0x3D00, 0x0D40},
    {"51216", 0x2100, 0x0100},  // 200 Mb/s is no speed: 10
    {"-25600", 0x2100, 0x0000},  // arithmetic shift: -100, so 10 half
    {"1", 0x2100, 0x3100},  // negotiation on, speed and duplex bits kept
    {"25617", 0x0140, 0x1140},  // bit 0 wins over the speed part
    {"-1", 0x2100, 0x3100},
    {"4294967297", 0x2100, 0x3100},  // the 32-bit long of the target wraps to 1
    {"1", 0x1140, -1},  // already negotiating: no write, no restart
    {"1", 0x1000, -1},  // enabled though not complete
};

void PrintTo(const Sda &c, std::ostream *os) {
    *os << '"' << c.text << "\" on 0x" << std::hex << c.before << std::dec;
}

class ChangeSda : public PhyControl, public ::testing::WithParamInterface<Sda> {};

// The refresh reads, one more read of register 0, then the write (or none).
TEST_P(ChangeSda, RegisterZeroSequence) {
    const Sda &c = GetParam();
    set_phy_reg(s, 4, 0, c.before);
    BusRecorder rec(s);
    EXPECT_EQ(s.write(kRoot + "eth4/change_sda", c.text), static_cast<long>(strlen(c.text)));
    std::vector<uint32_t> reads = kCopperRefresh;
    reads.push_back(0);
    EXPECT_EQ(rec.reads_of(4), reads);
    const std::vector<Access> writes = rec.writes_to(4, 0);
    if (c.after < 0) {
        EXPECT_TRUE(writes.empty());
    } else {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].value, static_cast<uint32_t>(c.after));
    }
    EXPECT_EQ(rec.mdio(4).size(), reads.size() + writes.size());
}

INSTANTIATE_TEST_SUITE_P(Values, ChangeSda, ::testing::ValuesIn(kSdaCases));

TEST_F(PhyControl, ChangeSdaOnTheFibrePortTouchesNothing) {
    BusRecorder rec(s);
    for (const char *text : {"1", "0", "25616", "256016", "x"}) {
        EXPECT_EQ(s.write(kRoot + "eth5/change_sda", text), static_cast<long>(strlen(text)));
    }
    EXPECT_EQ(rec.count(hw::BusKind::Mdio), 0u);
    EXPECT_EQ(phy_reg(s, kFibrePhy, 0), 0x0140);
}

// The write leaves the cache expired: the next read re-reads the PHY even
// inside the window, and shows the new setting.
TEST_F(PhyControl, NextReadAfterChangeSdaRefreshes) {
    s.with_board([](hw::Board &b) { b.copper[0].plug_partner(hw::kAbilityAll); });
    EXPECT_EQ(s.cat(kRoot + "eth0/speed"), "1000\n");
    BusRecorder rec(s);
    ASSERT_EQ(s.write(kRoot + "eth0/change_sda", "25616"), 5);
    rec.clear();
    s.tick(10);
    EXPECT_EQ(s.cat(kRoot + "eth0/speed"), "100\n");
    EXPECT_EQ(s.cat(kRoot + "eth0/autoneg"), "0\n");
    EXPECT_EQ(s.cat(kRoot + "eth0/carrier"), "1\n");
    EXPECT_EQ(rec.reads_of(0), kCopperRefresh);

    // Back to negotiation: the partner's best mode again.
    ASSERT_EQ(s.write(kRoot + "eth0/change_sda", "1"), 1);
    EXPECT_EQ(s.cat(kRoot + "eth0/autoneg"), "1\n");
    EXPECT_EQ(s.cat(kRoot + "eth0/speed"), "1000\n");
    EXPECT_EQ(s.cat(kRoot + "eth0/duplex"), "1\n");
}

}  // namespace
