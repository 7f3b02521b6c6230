// SPDX-License-Identifier: LicenseRef-Proprietary
// The VLAN table primitives at the register level: the sequences they put
// on the bus, what they make of the entry words, and the waits.
#include "switch/vlan_table.h"

#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;

// Runs the VLAN table and port register functions against a simulated switch and compares both the
// resulting register contents and the exact order of bus accesses. Each test starts a board, puts
// a known state into the model, and only then opens a SwitchTrace, so start-up traffic stays out
// of the expected lists. Table-driven cases cover how entry words are unpacked, merged and
// replaced. The last three tests slow down or hang the table engine and check the number of polls
// and the total delay.
class Primitives : public SwitchSim {};

// The polls of the command register carry whatever command ran last; only
// their place in the sequence matters here.
std::vector<Access> shape(std::vector<Access> log) {
    // The log is taken by value, so blanking poll values here leaves the recorder's own list
    // intact.
    for (auto &a : log)
        if (!a.write && a.reg == kVtcr) {
            // Bit 31 is the busy flag. It has to be checked before the value is blanked, or a poll
            // that read busy would compare equal to an idle one.
            EXPECT_EQ(0u, a.value & 0x80000000u) << "a poll that read busy";
            a.value = 0;
        }
    return log;
}

// Word 1 holds the valid flag in bit 0 and the members in bits 16 to 23, so 0xE0C50F01 gives 0xC5.
// The egress field is the low 14 bits of word 2, so 0xFFFF2008 gives 0x2008.
struct ReadCase {
    const char *name;
    uint32_t word1, word2;
    int rc;
    uint32_t members, egress;
};

TEST_F(Primitives, ReadReportsValidEntriesOnly) {
    const ReadCase cases[] = {
        {"valid with members", 0xE0C50F01, 0xFFFF2008, 0, 0xC5, 0x2008},
        {"valid without members", 0x00000001, 0x00000AAA, 0, 0, 0xAAA},
        {"not valid, member bits set", 0x10FF0000, 0x00003FFF, 1, 0, 0},
        {"all zero", 0, 0, 1, 0, 0},
    };
    start(Variant::K70);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plant(1234, c.word1, c.word2);
        SwitchTrace trace(sim());
        // Neither start value is an expected result, so the cases that return 1 also prove that
        // both outputs are set to 0 and not left untouched.
        uint32_t members = 0xDEAD, egress = 0xBEEF;
        EXPECT_EQ(c.rc, zorv::mt7621_get_vlan_grp(1234, &members, &egress));
        EXPECT_EQ(c.members, members);
        EXPECT_EQ(c.egress, egress);
        // One wait comes before the command and one after it; the entry words are read only once
        // the second has seen the table idle.
        EXPECT_EQ((std::vector<Access>{R(kVtcr, 0), W(kVtcr, 0x80000000 + 1234), R(kVtcr, 0),
                                       R(kVawd1, c.word1), R(kVawd2, c.word2)}),
                  shape(trace.all()));
    }
}

// A tagged port p gets the value 2 in its two-bit egress field at bit 2p: port 1 adds 0x8, port 6
// adds 0x2000. Each write also sets bits 0 and 28 of word 1. Merging ORs the members in, so 0x03
// with 0x40 becomes 0x43, while replacing first clears the member byte and the low 14 bits of word
// 2.
struct WriteCase {
    const char *name;
    Variant variant;
    uint32_t word1, word2;  // the entry before
    uint32_t members;
    int replace;
    uint32_t tagged;
    uint32_t want1, want2;  // the entry after
};

TEST_F(Primitives, WriteMergesOrReplaces) {
    const WriteCase cases[] = {
        // A reused id: the leftover egress field and other bits stay.
        {"merge into a not-valid entry", Variant::K70, 0x00030F00, 0xC0000008, 0x40, 0, 0,
         0x10430F01, 0xC0000008},
        {"merge keeps members and tags", Variant::K70, 0x10050001, 0x00000022, 0x02, 0, 0,
         0x10070001, 0x00000022},
        {"merge adds a tag", Variant::K70, 0x10030001, 0x00000002, 0x02, 0, 0x02, 0x10030001,
         0x0000000A},
        {"replace with nothing", Variant::K70, 0xE0FF0F01, 0xFFFFFFFF, 0, 1, 0, 0xF0000F01,
         0xFFFFC000},
        {"replace sets exactly", Variant::K70, 0x00330001, 0x00002AAA, 0x44, 1, 0x04, 0x10440001,
         0x00000020},
        {"CPU port tagged above the table's ports", Variant::K70, 0, 0, 0x41, 1, 0x40, 0x10410001,
         0x00002000},
        {"tags for ports 5 and 7 ignored on five ports", Variant::K70, 0, 0, 0x21, 1, 0x1A0,
         0x10210001, 0},
        {"port 5 tagged on six ports", Variant::K71, 0, 0, 0x21, 1, 0x20, 0x10210001, 0x00000800},
        {"any replace flag value replaces", Variant::K70, 0x10FF0001, 0x3FFF, 0x01, -7, 0,
         0x10010001, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The variant decides which tag bits count, so every case loads a fresh board, and the
        // entry has to be planted after that.
        start(c.variant);
        plant(777, c.word1, c.word2);
        SwitchTrace trace(sim());
        EXPECT_EQ(0, zorv::mt7621_set_vlan_grp(777, c.members, c.replace, c.tagged));
        const hw::VlanEntry e = entry(777);
        EXPECT_EQ(c.want1, e.word1) << std::hex << e.word1;
        EXPECT_EQ(c.want2, e.word2) << std::hex << e.word2;
        // Even a replace reads the entry first, because the bits outside the member and egress
        // fields must survive. Both words are loaded before the write command, which differs from
        // the read command by 0x1000.
        EXPECT_EQ((std::vector<Access>{R(kVtcr, 0), W(kVtcr, 0x80000000 + 777), R(kVtcr, 0),
                                       R(kVawd1, c.word1), R(kVawd2, c.word2), W(kVawd1, c.want1),
                                       W(kVawd2, c.want2), R(kVtcr, 0), W(kVtcr, 0x80001000 + 777),
                                       R(kVtcr, 0)}),
                  shape(trace.all()));
    }
}

// The PVID is the low 12 bits, so 0x1064 is stored as 0x064. The attribute sits in bits 6 and 7: 6
// is cut to 2, which turns 0xFFFFFF3F into 0xFFFFFFBF.
struct PortRegCase {
    const char *name;
    bool pvid;  // the PVID register, else the VLAN control register
    uint32_t port, arg, before, after;
};

TEST_F(Primitives, PortRegistersKeepTheirOtherBits) {
    const PortRegCase cases[] = {
        {"PVID", true, 0, 100, 0xFFFFF000, 0xFFFFF064},
        {"PVID cut to 12 bits", true, 3, 0x1064, 0x00010FFB, 0x00010064},
        {"transparent", false, 1, 3, 0x8100013F, 0x810001FF},
        {"user port", false, 2, 0, 0x810001FF, 0x8100013F},
        {"attribute cut to 2 bits", false, 4, 6, 0xFFFFFF3F, 0xFFFFFFBF},
    };
    start(Variant::K70);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t r = c.pvid ? ppbv(c.port) : pvc(c.port);
        sim().with_board([&](hw::Board &b) { b.sw.write(r, c.before); });
        SwitchTrace trace(sim());
        EXPECT_EQ(0, c.pvid ? zorv::mt7621_set_port_pvid(c.port, c.arg)
                            : zorv::mt7621_set_vlan_attr(c.port, c.arg));
        EXPECT_EQ((std::vector<Access>{R(r, c.before), W(r, c.after)}), trace.all());
    }
}

TEST_F(Primitives, SlowTablePolledUntilIdle) {
    start(Variant::K70);
    vtbl([](hw::VlanTable &t) { t.set_busy_reads(3); });
    SwitchTrace trace(sim());
    uint32_t m, e;
    zorv::mt7621_get_vlan_grp(4088, &m, &e);
    // 0x41 is ports 0 and 6, the members VLAN 4088 has from start-up, so the slow read still
    // returns the real entry.
    EXPECT_EQ(0x41u, m);
    // The wait before the command finds the table idle at once; the one
    // after it polls three busy readings away, one delay each.
    EXPECT_EQ(5u, trace.count(false, kVtcr));
    EXPECT_EQ(3 * 70 * kMs, sim().busy_delay_ns());
    EXPECT_TRUE(timeout_lines().empty());
}

TEST_F(Primitives, StuckTableWaitGivesUpAfterTwentyPolls) {
    start(Variant::K70);
    vtbl([](hw::VlanTable &t) { t.set_stuck(true); });
    SwitchTrace trace(sim());
    zorv::mt7621_is_vtbl_busy();
    EXPECT_EQ(20u, trace.count(false, kVtcr));
    // The delay follows every busy poll, the twentieth included, which makes 1400 ms for one
    // abandoned wait.
    EXPECT_EQ(20 * 70 * kMs, sim().busy_delay_ns());
    // The last command of start-up was the write of VLAN 4094.
    const auto lines = timeout_lines();
    // Stops the test here if no line was logged, since the next check indexes the first one.
    ASSERT_EQ(1u, lines.size());
    // 0x80001ffe is the busy bit, the write command 0x1000 and VLAN 0xffe, which is 4094.
    EXPECT_EQ("vlan TBL timeout value=0x80001ffe.", lines[0].substr(0, lines[0].find('\n')));
}

TEST_F(Primitives, StuckTableLonePrimitiveWaitsInFullAndStillWrites) {
    start(Variant::K70);
    vtbl([](hw::VlanTable &t) { t.set_stuck(true); });
    SwitchTrace trace(sim());
    // The result is 0 although every wait times out, so a caller can't learn of the hang from it.
    EXPECT_EQ(0, zorv::mt7621_set_vlan_grp(100, 0x44, 1, 0x40));
    // Four waits, each in full.
    EXPECT_EQ(80u, trace.count(false, kVtcr));
    // 5600 ms in all: outside a whole-table operation, one wait giving up doesn't shorten the
    // next.
    EXPECT_EQ(4 * 20 * 70 * kMs, sim().busy_delay_ns());
    EXPECT_EQ(4u, timeout_lines().size());
    EXPECT_EQ(2u, trace.count(true, kVtcr));
    EXPECT_EQ(1u, trace.count(true, kVawd1));
    EXPECT_EQ(1u, trace.count(true, kVawd2));
}

}  // namespace
}  // namespace switch_test
