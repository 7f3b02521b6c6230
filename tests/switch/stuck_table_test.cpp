// SPDX-License-Identifier: LicenseRef-Proprietary
// A VLAN table that never becomes idle, met by a whole-table operation:
// one wait gives up in full, the rest of that operation only glances at the
// busy bit, and every write is still made.
#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;

constexpr uint64_t kOneWait = 20 * 70 * kMs;

class StuckTable : public SwitchSim {
protected:
    // Starts k70 and leaves the entry-word registers at 0 (the last command
    // read the empty entry 4095), so a hung engine hands back empty entries.
    void start_then_stick(bool switched = false) {
        start(Variant::K70);
        if (switched) write(kSwitchedPorts, "6");
        listing();
        sim().dmesg_clear();
        sim().reset_time_stats();
        vtbl([](hw::VlanTable &t) { t.set_stuck(true); });
    }
    // Which registers a store writes, in order (values depend on what the
    // hung engine hands back).
    std::vector<uint32_t> written_regs(const char *path, const char *text, bool stuck) {
        if (stuck)
            start_then_stick();
        else {
            start(Variant::K70);
            listing();
        }
        SwitchTrace trace(sim());
        write(path, text);
        std::vector<uint32_t> regs;
        for (const auto &a : trace.all())
            if (a.write) regs.push_back(a.reg);
        return regs;
    }
};

TEST_F(StuckTable, ListingGivesUpOnce) {
    start_then_stick();
    SwitchTrace trace(sim());
    EXPECT_EQ("  vid   portmap\n", listing());
    // 4096 entries, two waits each: the first in full, the others one poll.
    EXPECT_EQ(4096u, trace.count(true, kVtcr));
    EXPECT_EQ(20u + 2 * 4096 - 1, trace.count(false, kVtcr));
    EXPECT_EQ(kOneWait, sim().busy_delay_ns());
    EXPECT_EQ(1u, timeout_lines().size());
}

TEST_F(StuckTable, ProgrammingMakesEveryWriteOfAHealthyOne) {
    const auto healthy = written_regs(kSwitchedPorts, "6", false);
    const auto stuck = written_regs(kSwitchedPorts, "6", true);
    EXPECT_EQ(healthy, stuck);
    EXPECT_EQ(kOneWait, sim().busy_delay_ns());
    EXPECT_EQ(1u, timeout_lines().size());
    EXPECT_EQ("6\n", switched());
    EXPECT_LT(sim().longest_irq_off_ns(), kOneWait + 3000 * kMs);
}

TEST_F(StuckTable, AssignmentGivesUpOnce) {
    start_then_stick(true);
    SwitchTrace trace(sim());
    write(kPortVlans, "2 100 200");
    // Entry 4094 read and written, 100 and 200 written: 14 waits.
    EXPECT_EQ(20u + 13, trace.count(false, kVtcr));
    EXPECT_EQ(kOneWait, sim().busy_delay_ns());
    EXPECT_EQ(1u, timeout_lines().size());
    EXPECT_EQ(3u, trace.count(true, kVawd1));
}

TEST_F(StuckTable, EachOperationStartsAfresh) {
    start_then_stick();
    listing();
    listing();
    EXPECT_EQ(2 * kOneWait, sim().busy_delay_ns());
    EXPECT_EQ(2u, timeout_lines().size());

    // Once the table answers again nothing of the give-up is left.
    vtbl([](hw::VlanTable &t) { t.set_normal(); });
    sim().dmesg_clear();
    sim().reset_time_stats();
    EXPECT_EQ(startup_listing(Variant::K70), listing());
    EXPECT_EQ(0u, sim().busy_delay_ns());
    EXPECT_TRUE(timeout_lines().empty());
}

}  // namespace
}  // namespace switch_test
