// SPDX-License-Identifier: LicenseRef-Proprietary
// The port_vlans file: the listing, the assignment form and "reset".
#include <map>

#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;
using Rows = std::map<int, std::string>;

std::string listing_of(const Rows &rows) {
    std::string s = "  vid   portmap\n";
    for (const auto &r : rows) s += row(r.first, r.second.c_str());
    return s;
}

// k70 with ports 1 and 2 switched.
const Rows kSwitched6 = {{4088, "U-----U-"}, {4089, "-U----U-"}, {4090, "--U---U-"},
                         {4091, "---U--U-"}, {4092, "----U-U-"}, {4094, "-UU---U-"}};

Rows with(Rows rows, const Rows &changes) {
    for (const auto &c : changes) rows[c.first] = c.second;
    return rows;
}

class PortVlans : public SwitchSim {
protected:
    void start_switched() {
        start(Variant::K70);
        write(kSwitchedPorts, "6");
        ASSERT_EQ(listing_of(kSwitched6), listing());
    }
};

struct AssignCase {
    const char *text;
    Rows after;  // changes to the rows
    int port;  // whose PVID changes, -1 for none
    uint32_t pvid;
};

TEST_F(PortVlans, AssignmentForms) {
    const AssignCase cases[] = {
        {"2 100", {{100, "--U---T-"}, {4094, "-U----U-"}}, 2, 100},
        {"2 100\n", {{100, "--U---T-"}, {4094, "-U----U-"}}, 2, 100},
        {"2 100 200 300",
         {{100, "--U---T-"}, {200, "--T---T-"}, {300, "--T---T-"}, {4094, "-U----U-"}},
         2,
         100},
        // The empty item between two spaces is VLAN 0.
        {"2 100  200",
         {{0, "--T---T-"}, {100, "--U---T-"}, {200, "--T---T-"}, {4094, "-U----U-"}},
         2,
         100},
        {"1 4196", {{100, "-U----T-"}, {4094, "--U---U-"}}, 1, 100},
        // A trailing space leaves an empty PVID: VLAN 0.
        {"0 ", {{0, "U-----T-"}}, 0, 0},
        // A port outside the switch0 VLAN still gets taken out of it.
        {"4 5 6", {{5, "----U-T-"}, {6, "----T-T-"}}, 4, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        start_switched();
        write(kPortVlans, c.text);
        EXPECT_EQ(listing_of(with(kSwitched6, c.after)), listing());
        EXPECT_EQ(0x00010000u | c.pvid, reg(ppbv(c.port)));
        // The port keeps its attribute and its switched_ports bit.
        EXPECT_EQ("6\n", switched());
        EXPECT_EQ(c.port == 1 || c.port == 2 ? 1 : 0, sim().call_is_switch0_member(c.port));
        EXPECT_EQ(c.port == 1 || c.port == 2 ? 0x81000000u : 0x810000C0u, reg(pvc(c.port)));
    }
}

TEST_F(PortVlans, RejectedTextsChangeNothing) {
    start_switched();
    // A port the board lacks (negative ones too), no PVID, or "reset" with
    // a line end, which reads as port 0 alone.
    for (const char *text :
         {"3", "7 100", "5 100", "-1 100", "4294967295 100", "", "reset\n", "Reset"}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        SwitchTrace trace(sim());
        write(kPortVlans, text);
        EXPECT_TRUE(trace.all().empty()) << trace.all().size() << " accesses";
    }
}

TEST_F(PortVlans, EarlierAssignmentsStay) {
    start_switched();
    plant(100, 0x10040001, 0x20);  // port 2 already tagged in 100
    write(kPortVlans, "2 100");
    write(kPortVlans, "2 200 300");
    EXPECT_EQ(listing_of(with(
                  kSwitched6,
                  {{100, "--T---T-"}, {200, "--U---T-"}, {300, "--T---T-"}, {4094, "-U----U-"}})),
              listing());
    EXPECT_EQ(0x00010000u | 200, reg(ppbv(2)));
}

TEST_F(PortVlans, ResetUndoesAssignments) {
    start_switched();
    write(kPortVlans, "2 100 200");
    write(kPortVlans, "1 300");
    SwitchTrace trace(sim());
    write(kPortVlans, "reset");
    EXPECT_EQ(listing_of(kSwitched6), listing());
    EXPECT_EQ(0x00010000u | 4094, reg(ppbv(1)));
    EXPECT_EQ(0x00010000u | 4094, reg(ppbv(2)));
    EXPECT_EQ("6\n", switched());
    EXPECT_EQ(0u, trace.count(true, kMibCtrl)) << "reset does not restart the counters";
}

struct RowCase {
    const char *name;
    uint32_t word1, word2;
    const char *marks;  // null: not listed
};

TEST_F(PortVlans, ListingShowsMembersWithTheirTagging) {
    const RowCase cases[] = {
        {"valid without members", 0x10000001, 0x3FFF, nullptr},
        {"members but not valid", 0x10FF0000, 0, nullptr},
        {"port 7 has no egress field", 0x00800001, 0xFFFFC000, "-------U"},
        {"only egress value 2 is tagged", 0x00070001, 0x00000021 | 0x3u << 2, "UUT-----"},
        {"every port", 0x00FF0001, 0x2AAA, "TTTTTTTU"},
    };
    start(Variant::K70);
    for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].name);
        plant(10 + i, cases[i].word1, cases[i].word2);
        const std::string l = listing();
        char prefix[16];
        snprintf(prefix, sizeof prefix, "\n%5u  ", 10 + i);
        if (cases[i].marks == nullptr)
            EXPECT_EQ(std::string::npos, l.find(prefix));
        else
            EXPECT_NE(std::string::npos, l.find(row(10 + i, cases[i].marks))) << l;
    }
}

// Mends of the assignment and the listing.

TEST_F(PortVlans, SixtyFourFurtherIdsAtMost) {
    start(Variant::K70);
    std::string text = "0 100";
    for (int v = 1; v <= 70; ++v) text += " " + std::to_string(v);
    ASSERT_LT(text.size(), 255u);
    write(kPortVlans, text);
    for (uint32_t v = 1; v <= 64; ++v) EXPECT_TRUE(entry(v).valid) << v;
    for (uint32_t v = 65; v <= 70; ++v) EXPECT_FALSE(entry(v).valid) << v;
    EXPECT_EQ(0x10410001u, entry(64).word1);
    EXPECT_EQ(0x2002u, entry(64).word2);
}

TEST_F(PortVlans, OnlyTheFirst255BytesAreRead) {
    start(Variant::K70);
    std::string text = "0 100";
    while (text.size() < 255) text += " 9";
    ASSERT_EQ(255u, text.size());
    write(kPortVlans, text + " 3000");
    EXPECT_TRUE(entry(9).valid);
    EXPECT_FALSE(entry(3000).valid);
}

TEST_F(PortVlans, LeavingSwitch0KeepsTheOthersTagging) {
    start(Variant::K71);
    write(kSwitchedPorts, "6");
    write(kPortVlans, "2 100 4094");  // port 2 and the CPU port tagged in 4094
    ASSERT_NE(std::string::npos, listing().find(row(4094, "-UT---T-")));
    write(kPortVlans, "1 200");
    EXPECT_NE(std::string::npos, listing().find(row(4094, "--T---T-")));
    // Exactly the fields of the members that were tagged: nothing for port
    // 5, which is no member, nor for port 1, which left.
    EXPECT_EQ(0x2020u, entry(4094).egress);
    EXPECT_EQ(0x44u, entry(4094).members);
}

TEST_F(PortVlans, ListingStopsAtTheLastWholeRowOfThePage) {
    start(Variant::K70);
    for (uint32_t v = 0; v < 300; ++v) plant(v, 0x10010001, 0);
    std::string out;
    const long n = sim().read(kPortVlans, out, 8192);
    // Header and 254 rows: 4080 bytes, and the NUL still fits the page.
    ASSERT_EQ(16 * 255, n);
    EXPECT_EQ(static_cast<size_t>(n), out.size());
    EXPECT_EQ(row(253, "U-------"), out.substr(out.size() - 16));
    EXPECT_EQ(0u, out.find("  vid   portmap\n    0  U-------\n"));
}

}  // namespace
}  // namespace switch_test
