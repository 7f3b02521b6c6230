// SPDX-License-Identifier: LicenseRef-Proprietary
// hw vtbl, hw vlan, hw hooks: the switch's VLAN table engine and the
// Ethernet driver's hooks.
#include "hw/command_call.h"

namespace hw {

namespace {

// Shows and sets the timing of the switch's VLAN table engine, decodes single table entries, and
// calls the hooks the Ethernet driver would call. The two table commands reach the switch through
// c.board, while cmd_hooks goes through the shell's host. Arguments are checked before the board
// is touched, so a refused command changes nothing.
constexpr int kListedPorts = 8;  // the member field has bits for ports 0 to 7
constexpr int kEgressPorts = 7;  // the egress word has fields for ports 0 to 6
constexpr unsigned kEgressFieldMask = 0x3;
constexpr unsigned kEgressUntagged = 0;
constexpr unsigned kEgressTagged = 2;
constexpr u32 kHookPorts = 8;

}  // namespace

// Without arguments it reports the timing and the command statistics; with arguments it changes
// the timing and prints nothing.
int cmd_vtbl(const CommandCall &c) {
    if (c.argc == 1) {
        c.board([&](Board &b) {
            const VlanTable &t = b.sw.vlan;
            if (t.stuck())
                c.out.put("vtbl: stuck");
            else
                c.out.put("vtbl: busy for ").dec(t.busy_reads()).put(" reads");
            const VlanTable::Stats &s = t.stats();
            c.out.put("; commands: ")
                .dec(s.read_commands)
                .put(" read, ")
                .dec(s.write_commands)
                .put(" write, ");
            c.out.dec(s.dropped_commands)
                .put(" dropped, ")
                .dec(s.malformed_commands)
                .put(" malformed; busy polls ");
            c.out.dec(s.busy_polls).put('\n');
        });
        return kStatusOk;
    }
    BusyTiming t;
    // A nonzero status means the parser has already written the message.
    if (const int st = parse_busy_timing(c, &t)) return st;
    c.board([&](Board &b) {
        if (t.kind == BusyTiming::Stuck)
            b.sw.vlan.set_stuck(true);
        else if (t.kind == BusyTiming::Normal)
            b.sw.vlan.set_normal();
        else
            b.sw.vlan.set_busy_reads(t.polls);
    });
    return kStatusOk;
}

int cmd_vlan(const CommandCall &c) {
    if (c.argc != 2) return c.usage();
    u32 vid;
    // vid is set only if the parse succeeds, so the range test has to come second; it also keeps
    // the index passed to entry() inside the table.
    if (!parse_u32(c.argv[1], &vid) || vid >= VlanTable::kEntries)
        return c.bad("VLAN id", 1, "(0 to 4095)");
    VlanEntry e{};
    c.board([&](Board &b) { e = b.sw.vlan.entry(vid); });
    // Per port: '-' not a member, 'U' untagged, 'T' tagged, '?' another egress code.
    char ports[kListedPorts + 1];
    for (int p = 0; p < kListedPorts; ++p) {
        if (!((e.members >> p) & 1)) {
            ports[p] = '-';
            continue;
        }
        // Each port has two egress bits, port 0 lowest. Members 0x07 with egress 0x0008 give 0, 2,
        // 0 for ports 0 to 2 and print as "UTU-----". Port 7 has no field and is shown as untagged
        // when it is a member.
        unsigned eg = p < kEgressPorts ? (e.egress >> (2 * p)) & kEgressFieldMask : kEgressUntagged;
        ports[p] = eg == kEgressUntagged ? 'U' : eg == kEgressTagged ? 'T' : '?';
    }
    ports[kListedPorts] = 0;
    c.out.put("vlan ").dec(vid).put(": ").put(e.valid ? "valid" : "not valid");
    c.out.put(", members ").hex(e.members, 2).put(' ').put(ports).put(", egress ").hex(e.egress, 4);
    c.out.put(" (words ").hex(e.word1, 8).put(' ').hex(e.word2, 8).put(")\n");
    return kStatusOk;
}

int cmd_hooks(const CommandCall &c) {
    if (c.argc != 1) return c.usage();
    CommandHost &h = c.shell.host();
    // Hooks that are not installed are a valid answer, reported with kStatusOk, and returning here
    // keeps the calls below from being made without them.
    if (!h.hooks_installed()) {
        c.out.put("is_switch0_member: not set\nget_switch0_pvid: not set\n");
        return kStatusOk;
    }
    c.out.put("is_switch0_member(0..7):");
    for (u32 p = 0; p < kHookPorts; ++p) c.out.put(' ').sdec(h.call_is_switch0_member(p));
    c.out.put("\nget_switch0_pvid(): ").sdec(h.call_get_switch0_pvid()).put('\n');
    return kStatusOk;
}

}  // namespace hw
