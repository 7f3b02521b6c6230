// SPDX-License-Identifier: LicenseRef-Proprietary
// The switched-port layout: what start-up programs, what a switched_ports
// write changes, and what it leaves alone.
#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;

class Layout : public SwitchSim {};

constexpr uint32_t kPvcPowerOn = 0x81000000;
constexpr uint32_t kPpbvOtherBits = 0x00010000;  // power-on bits beside the PVID

uint32_t num_ports(Variant v) { return v == Variant::K70 ? 5 : 6; }

TEST_F(Layout, StartupIsolatesEveryPort) {
    for (Variant v : {Variant::K70, Variant::K71, Variant::K72}) {
        SCOPED_TRACE(hw::variant_code(v));
        start(v);
        EXPECT_EQ(startup_listing(v), listing());
        EXPECT_EQ("0\n", switched());
        for (uint32_t p = 0; p < num_ports(v); ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(kPpbvOtherBits | (4088 + p), reg(ppbv(p)));
            EXPECT_EQ(kPvcPowerOn | 0xC0, reg(pvc(p)));  // transparent
            const hw::VlanEntry e = entry(4088 + p);
            EXPECT_EQ(0x10000001u | ((1u << p | 0x40u) << 16), e.word1);
            EXPECT_EQ(0u, e.word2);
        }
        EXPECT_EQ(kPpbvOtherBits | 4094, reg(ppbv(6)));
        EXPECT_EQ(kPvcPowerOn, reg(pvc(6))) << "the CPU port's attribute is not touched";
    }
}

// Start-up programs the table while nothing else can reach it: the Ethernet
// driver has no hooks yet and switch0's files do not exist, so no caller
// can interleave its own table sequences with the programming.
TEST_F(Layout, StartupProgramsBeforeHooksAndSwitch0Exist) {
    struct Seen {
        sim::Sim *sim;
        size_t accesses, with_hooks, with_switch0, last_vtcr_write;
    } seen{nullptr, 0, 0, 0, 0};
    sim_.reset(new sim::Sim(board(Variant::K71)));
    seen.sim = sim_.get();
    // Only the loader runs during start-up, so looking at the tree from the
    // observer cannot meet a handler holding the bus.
    auto observe = [](void *ctx, const hw::Access &a) {
        if (a.bus != hw::BusKind::Mdio || a.dev != hw::kMdioSwitchAddr || !vlan_register(a.reg))
            return;
        auto *s = static_cast<Seen *>(ctx);
        ++s->accesses;
        if (s->sim->hooks_installed()) ++s->with_hooks;
        if (s->sim->exists("/sys/module/zorv_platform/switch0")) ++s->with_switch0;
        if (a.write && a.reg == kVtcr) s->last_vtcr_write = a.value;
    };
    sim().with_board([&](hw::Board &b) { b.set_observer(observe, &seen); });
    ASSERT_EQ(0, sim().load());
    sim().with_board([](hw::Board &b) { b.set_observer(nullptr, nullptr); });

    EXPECT_GT(seen.accesses, 4088u);
    EXPECT_EQ(0u, seen.with_hooks);
    EXPECT_EQ(0u, seen.with_switch0);
    EXPECT_EQ(0x80001000u + 4094, seen.last_vtcr_write) << "switch0's VLAN written last";
    EXPECT_TRUE(sim().hooks_installed());
    EXPECT_EQ("0\n", switched());
}

TEST_F(Layout, SwitchingPortsOneAndTwo) {
    start(Variant::K70);
    SwitchTrace trace(sim());
    write(kSwitchedPorts, "6\n");
    const auto log = trace.all();

    std::string want = startup_listing(Variant::K70);
    want.replace(want.find(" 4094  ------U-"), 16, row(4094, "-UU---U-"));
    EXPECT_EQ(want, listing());
    EXPECT_EQ("6\n", switched());
    for (uint32_t p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        const bool sw = p == 1 || p == 2;
        EXPECT_EQ(kPpbvOtherBits | (sw ? 4094 : 4088 + p), reg(ppbv(p)));
        EXPECT_EQ(kPvcPowerOn | (sw ? 0x00 : 0xC0), reg(pvc(p)));
        EXPECT_EQ(sw ? 1 : 0, sim().call_is_switch0_member(p));
    }

    // The counters restart once, after the table is programmed.
    std::vector<size_t> mib;
    size_t last_vtcr_write = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].reg == kMibCtrl) mib.push_back(i);
        if (log[i].write && log[i].reg == kVtcr) last_vtcr_write = i;
    }
    ASSERT_EQ(2u, mib.size());
    EXPECT_EQ(W(kMibCtrl, 0), log[mib[0]]);
    EXPECT_EQ(W(kMibCtrl, 0x800000F0), log[mib[1]]);
    EXPECT_GT(mib[0], last_vtcr_write);

    // No access beyond the sequences: 4088 entries read while erasing (none
    // to erase), seven entries written (five ports, the CPU port's VLAN and
    // switch0's again), six PVIDs plus two, five attributes plus two.
    auto count = [&](bool write, uint32_t reg) {
        size_t n = 0;
        for (const auto &a : log) n += a.write == write && a.reg == reg;
        return n;
    };
    EXPECT_EQ(4088u + 2 * 7, count(true, kVtcr));
    EXPECT_EQ(2 * (4088u + 7) + 2 * 7, count(false, kVtcr));
    EXPECT_EQ(4088u + 7, count(false, kVawd1));
    EXPECT_EQ(7u, count(true, kVawd1));
    size_t pvid_writes = 0, attr_writes = 0;
    for (uint32_t p = 0; p < 7; ++p) {
        pvid_writes += count(true, ppbv(p));
        attr_writes += count(true, pvc(p));
    }
    EXPECT_EQ(8u, pvid_writes);
    EXPECT_EQ(7u, attr_writes);
}

TEST_F(Layout, SameMaskAgainTouchesNothing) {
    start(Variant::K70);
    write(kSwitchedPorts, "6");
    write(kPortVlans, "1 100 200");
    const std::string before = listing();
    SwitchTrace trace(sim());
    for (const char *text : {"6", "6\n", "6abc", "38" /* 0x26: port 5 does not exist */}) {
        SCOPED_TRACE(text);
        write(kSwitchedPorts, text);
        EXPECT_TRUE(trace.all().empty()) << trace.all().size() << " accesses";
    }
    EXPECT_EQ("6\n", switched());
    EXPECT_EQ(before, listing()) << "user VLANs survive";
}

TEST_F(Layout, ZeroIsolatesAndErasesUserVlans) {
    start(Variant::K70);
    write(kSwitchedPorts, "6");
    write(kPortVlans, "1 100 200");
    plant(300, 0x00000001, 0);  // valid without members: not erased
    sim().with_board([](hw::Board &b) { b.sw.vlan.clear_written(); });

    write(kSwitchedPorts, "0");
    EXPECT_EQ(startup_listing(Variant::K70), listing());
    EXPECT_EQ("0\n", switched());
    EXPECT_EQ(0u, sim().call_is_switch0_member(1));
    EXPECT_EQ(kPpbvOtherBits | 4089, reg(ppbv(1)));
    // Erasing rewrites word 1 only: the tags that VLAN 200 had stay behind.
    EXPECT_EQ(0u, entry(200).word1);
    EXPECT_EQ(0x2008u, entry(200).word2);
    EXPECT_EQ(0u, entry(100).word1);
    bool touched = false;
    sim().with_board([&](hw::Board &b) { touched = b.sw.vlan.written(300); });
    EXPECT_FALSE(touched);
    EXPECT_EQ(0x00000001u, entry(300).word1);
}

TEST_F(Layout, OnlyUserIdsAreErased) {
    start(Variant::K70);
    // Left by someone else: 4087 is a user id, 4093 (no port 5 on this
    // board) and 4095 are not.
    plant(4087, 0x10410001, 0);
    plant(4093, 0x10600001, 0x2800);
    plant(4095, 0x10800001, 0);
    write(kSwitchedPorts, "1");
    const std::string l = listing();
    EXPECT_EQ(std::string::npos, l.find(" 4087 "));
    EXPECT_NE(std::string::npos, l.find(row(4093, "-----TT-")));
    EXPECT_NE(std::string::npos, l.find(row(4095, "-------U")));
}

struct MaskCase {
    Variant variant;
    const char *text;
    const char *recorded;
};

TEST_F(Layout, MaskIsCutToTheBoardsPorts) {
    const MaskCase cases[] = {
        {Variant::K70, "255", "31\n"},       {Variant::K71, "255", "63\n"},
        {Variant::K70, "-1", "31\n"},        {Variant::K72, "-2", "62\n"},
        {Variant::K70, "32", "0\n"},         {Variant::K71, "64", "0\n"},
        {Variant::K70, "6abc", "6\n"},       {Variant::K70, "abc", "0\n"},
        {Variant::K70, "+6", "0\n"},         {Variant::K70, " 6", "0\n"},
        {Variant::K71, "4294967302", "6\n"},  // a 32-bit long wraps to 6
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(hw::variant_code(c.variant)) + " '" + c.text + "'");
        start(c.variant);
        write(kSwitchedPorts, c.text);
        EXPECT_EQ(c.recorded, switched());
        const uint32_t mask = std::stoul(c.recorded);
        const std::string l = listing();
        const auto at = l.find(" 4094  ");
        ASSERT_NE(std::string::npos, at);
        for (uint32_t p = 0; p < 6; ++p)
            EXPECT_EQ((mask >> p) & 1 ? 'U' : '-', l[at + 7 + p]) << "port " << p;
    }
}

}  // namespace
}  // namespace switch_test
