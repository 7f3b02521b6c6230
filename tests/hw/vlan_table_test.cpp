// SPDX-License-Identifier: LicenseRef-Proprietary
// The VLAN table engine model on its own: the behaviour the module's tests
// and the fuzz target lean on when they judge the module.
#include <gtest/gtest.h>

#include "hw/vlan_table.h"

namespace {

using hw::VlanTable;

class VlanEngine : public ::testing::Test {
protected:
    void SetUp() override { t.power_on(); }
    VlanTable t;
};

TEST_F(VlanEngine, CommandsMoveEntriesThroughTheWordRegisters) {
    t.write(VlanTable::kRegWord1, 0x10410001);
    t.write(VlanTable::kRegWord2, 0xC0002002);
    t.write(VlanTable::kRegCommand, 0x80001000 + 300);  // store into 300
    t.write(VlanTable::kRegWord1, 0);
    t.write(VlanTable::kRegWord2, 0);
    t.write(VlanTable::kRegCommand, 0x80000000 + 300);  // load 300 back
    EXPECT_EQ(0x10410001u, t.read(VlanTable::kRegWord1));
    EXPECT_EQ(0xC0002002u, t.read(VlanTable::kRegWord2));
    const hw::VlanEntry e = t.entry(300);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(0x41, e.members);
    EXPECT_EQ(0x2002, e.egress);
    EXPECT_TRUE(t.written(300));
    EXPECT_FALSE(t.written(301));
    // The command register reads back the command, idle.
    EXPECT_EQ(0x0000012Cu, t.read(VlanTable::kRegCommand));
}

TEST_F(VlanEngine, BusyForTheConfiguredPollsOrForEver) {
    t.set_busy_reads(2);
    t.write(VlanTable::kRegCommand, 0x80000005);
    EXPECT_EQ(0x80000005u, t.read(VlanTable::kRegCommand));
    EXPECT_EQ(0x80000005u, t.read(VlanTable::kRegCommand));
    EXPECT_EQ(0x00000005u, t.read(VlanTable::kRegCommand));

    t.set_stuck(true);
    t.write(VlanTable::kRegWord1, 0x00010001);
    t.write(VlanTable::kRegCommand, 0x80001007);  // never carried out
    for (int i = 0; i < 100; ++i) ASSERT_EQ(0x80000005u, t.read(VlanTable::kRegCommand));
    EXPECT_FALSE(t.entry(7).valid);
    EXPECT_EQ(1u, t.stats().dropped_commands);

    t.set_normal();
    EXPECT_EQ(0x00000005u, t.read(VlanTable::kRegCommand));
}

TEST_F(VlanEngine, CommandsOutsideTheFieldsAreCounted) {
    struct Case {
        uint32_t command;
        uint64_t malformed;
    } const cases[] = {
        {0x80000FFF, 0},  // read of 4095
        {0x80001000, 0},  // write of 0
        {0x80000000 + 0x10000, 1},  // an id that ran past bits 0-15
        {0x8000F123, 1},  // function 15
        {0x80002000, 1},  // an unknown function
        {0x00010000, 0},  // no start bit: no command
    };
    for (const auto &c : cases) {
        t.clear_stats();
        t.write(VlanTable::kRegCommand, c.command);
        EXPECT_EQ(c.malformed, t.stats().malformed_commands) << std::hex << c.command;
    }
}

}  // namespace
