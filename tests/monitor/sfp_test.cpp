// SPDX-License-Identifier: LicenseRef-Proprietary
// The SFP cage as the monitor handles it: insertion, removal, the fibre
// mode a module's rate selects, and the copy of its identity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sfp_cage.h"

namespace {

using namespace zorv_test;

// Byte 12 decides the mode: 1 is a 100 Mb/s module, every other value
// (0 included) gigabit.
TEST_F(Cage, RateByteSelectsTheFibreMode) {
    const struct {
        uint8_t rate;
        uint16_t mode_bits;
        uint16_t bmcr;
        const char *line;
    } cases[] = {
        {1, 6, 0x2100, "SFP set to 100 Mbps Full duplex"},
        {0, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {2, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {12, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {13, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {255, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.rate));
        // Upper bits of register 31 are the chip's; the mode keeps them.
        set_phy_reg(s, kFibrePhy, 31, 0xA5A0);
        set_phy_reg(s, kFibrePhy, 0, 0x1940);
        std::vector<uint8_t> m(96, 0);
        m[12] = c.rate;
        const size_t first = s.dmesg().size();
        seat_image(s, m);
        cycles(s, 1);
        EXPECT_EQ(phy_reg(s, kFibrePhy, 31), 0xA5A0 | c.mode_bits);
        EXPECT_EQ(phy_reg(s, kFibrePhy, 0), c.bmcr);  // power-down cleared too
        const std::vector<std::string> lines = lines_from(first);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "SFP module inserted");
        EXPECT_EQ(lines[1], c.line);
        pull_module(s);
        cycles(s, 1);
    }
}

// 96 single-byte reads of registers 0 to 95 at 0x50, in order, right after
// the presence read and the link read of the same cycle; then the mode.
TEST_F(Cage, InsertionReadsTheWholeIdBlockInOrder) {
    seat_image(s, kGigabitDump);
    BusRecorder rec(s);
    cycles(s, 1);
    const std::vector<Access> got = rec.all();
    ASSERT_GE(got.size(), 2u + 96u + 3u);
    EXPECT_EQ(got[0].dev, kExpander);
    EXPECT_EQ(got[1], mdio_r(kFibrePhy, 1, got[1].value));
    for (uint32_t r = 0; r < 96; ++r) {
        const Access &a = got[2 + r];
        EXPECT_EQ(a.bus, hw::BusKind::I2c) << r;
        EXPECT_FALSE(a.write);
        EXPECT_EQ(a.dev, kEeprom);
        EXPECT_EQ(a.reg, r);
        EXPECT_EQ(a.value, kGigabitDump[r]);
    }
    EXPECT_EQ(got[98], mdio_r(kFibrePhy, 31, got[98].value));
    EXPECT_EQ(got[99], mdio_w(kFibrePhy, 31, (got[98].value & 0xFFF0) | 2));
    EXPECT_EQ(got[100], mdio_w(kFibrePhy, 0, 0x0140));
}

TEST_F(Cage, RemovalClearsTheCopyAndLeavesThePhy) {
    seat_image(s, kFastDump);
    cycles(s, 1);
    ASSERT_EQ(s.cat(kRoot + "eth5/sfp_present"), "1\n");
    const size_t first = s.dmesg().size();
    pull_module(s);
    BusRecorder rec(s);
    cycles(s, 1);
    EXPECT_EQ(data(), kEmptyCageText);
    EXPECT_EQ(s.cat(kRoot + "eth5/sfp_present"), "0\n");
    EXPECT_EQ(lines_from(first), std::vector<std::string>{"SFP module removed"});
    EXPECT_EQ(s.dmesg()[first].level, 6);
    EXPECT_TRUE(rec.writes_to(kFibrePhy, 31).empty());
    EXPECT_TRUE(rec.writes_to(kFibrePhy, 0).empty());
    EXPECT_EQ(phy_reg(s, kFibrePhy, 31) & 0xF, 6);  // the last mode stays
}

// A swap between two looks is no change: the copy keeps the first module.
TEST_F(Cage, SwapBetweenCyclesIsNotNoticed) {
    seat_image(s, kGigabitDump);
    cycles(s, 1);
    pull_module(s);
    seat_image(s, kFastDump);
    cycles(s, 2);
    EXPECT_EQ(data(), kGigabitText);
    EXPECT_EQ(phy_reg(s, kFibrePhy, 31) & 0xF, 2);
}

// Only the serial-ID block is copied: a 256-byte image renders like its
// first 96 bytes.
TEST_F(Cage, FullImageRendersFromItsFirst96Bytes) {
    std::vector<uint8_t> m = kGigabitDump;
    m.resize(256, 0x5A);
    seat_image(s, m);
    cycles(s, 1);
    EXPECT_EQ(data(), kGigabitText);
}

// The fibre port's power-down lasts until the next insertion rewrites
// register 0.
TEST_F(Cage, PowerDownOfTheFibrePortLastsUntilTheNextInsertion) {
    seat_image(s, kGigabitDump);
    cycles(s, 1);
    ASSERT_TRUE(s.netdev_carrier("eth5"));
    ASSERT_EQ(s.write(kRoot + "eth5/power", "0"), 1);
    cycles(s, 1);
    EXPECT_FALSE(s.netdev_carrier("eth5"));
    pull_module(s);
    cycles(s, 1);
    EXPECT_NE(phy_reg(s, kFibrePhy, 0) & 0x0800, 0);
    seat_image(s, kGigabitDump);
    cycles(s, 2);
    EXPECT_EQ(phy_reg(s, kFibrePhy, 0), 0x0140);
    EXPECT_TRUE(s.netdev_carrier("eth5"));
}

}  // namespace
