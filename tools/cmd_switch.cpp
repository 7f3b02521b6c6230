// The switch VLAN table engine and the Ethernet driver's hooks.
#include <cstdio>

#include "tools/console.h"

namespace console {
namespace {

// Inspects and disturbs the switch's VLAN table engine, and calls the hooks an Ethernet driver
// would call. vtbl changes how the engine answers or reports its statistics, while vlan decodes
// one entry for reading only. Both reach the table through Console::hw; hooks goes through the
// simulator instead, because it exercises installed functions and not the board.
constexpr unsigned kMaxVid = hw::VlanTable::kEntries - 1;
constexpr int kListedPorts = 8;  // the member field has bits for ports 0 to 7
constexpr int kEgressPorts = 7;  // the egress word has fields for ports 0 to 6
constexpr unsigned kEgressFieldMask = 0x3;
constexpr unsigned kEgressUntagged = 0;
constexpr unsigned kEgressTagged = 2;
constexpr int kHookPorts = 8;

int vtbl(Console &c, const CommandLine &line) {
    if (line.words.size() == 2) {
        std::string text;
        c.hw([&](hw::Board &b) {
            const hw::VlanTable &t = b.sw.vlan;
            text = t.stuck() ? "vtbl: stuck" : "vtbl: busy for " + std::to_string(t.busy_reads()) + " reads";
            const hw::VlanTable::Stats &s = t.stats();
            text += "; commands: " + std::to_string(s.read_commands) + " read, " + std::to_string(s.write_commands) +
                    " write, " + std::to_string(s.dropped_commands) + " dropped, " +
                    std::to_string(s.malformed_commands) + " malformed; busy polls " + std::to_string(s.busy_polls);
        });
        c.out(text + "\n");
        return 0;
    }
    // Both words lead to different calls: set_stuck only turns the fault on, and set_normal is the
    // way back.
    if (line.words.size() == 3 && (line.words[2] == "stuck" || line.words[2] == "normal")) {
        bool stuck = line.words[2] == "stuck";
        c.hw([&](hw::Board &b) {
            if (stuck)
                b.sw.vlan.set_stuck(true);
            else
                b.sw.vlan.set_normal();
        });
        return 0;
    }
    unsigned n;
    // The number is parsed inside the condition, so a bad N ends in the usage message like any
    // other wrong form.
    if (line.words.size() == 4 && line.words[2] == "busy" && parse_u32(line.words[3], n)) {
        c.hw([&](hw::Board &b) { b.sw.vlan.set_busy_reads(n); });
        return 0;
    }
    return usage_error(c, "hw vtbl");
}

int vlan(Console &c, const CommandLine &line) {
    unsigned vid;
    if (line.words.size() != 3) return usage_error(c, "hw vlan");
    // The 4095 in the message is written out and must follow kMaxVid.
    if (!parse_u32(line.words[2], vid) || vid > kMaxVid) {
        c.err("hw vlan: bad VLAN id '" + line.words[2] + "' (0 to 4095)");
        return 1;
    }
    hw::VlanEntry e{};
    c.hw([&](hw::Board &b) { e = b.sw.vlan.entry(vid); });
    // Per port: '-' not a member, 'U' untagged, 'T' tagged, '?' another egress code.
    std::string ports;
    for (int p = 0; p < kListedPorts; ++p) {
        if (!((e.members >> p) & 1)) {
            ports += '-';
            continue;
        }
        // Each port has two egress bits, port p at bit 2*p. Port 7 has no field and shows as
        // untagged when it is a member. With members 0x85 and egress 0x0020, port 2 reads (0x20 >>
        // 4) & 3 = 2, and the result is "U-T----U".
        unsigned eg = p < kEgressPorts ? (e.egress >> (2 * p)) & kEgressFieldMask : kEgressUntagged;
        ports += eg == kEgressUntagged ? 'U' : eg == kEgressTagged ? 'T' : '?';
    }
    char buf[200];
    snprintf(buf, sizeof buf, "vlan %u: %s, members 0x%02x %s, egress 0x%04x (words 0x%08x 0x%08x)\n", vid,
             e.valid ? "valid" : "not valid", e.members, ports.c_str(), e.egress, e.word1, e.word2);
    c.out(buf);
    return 0;
}

int hooks(Console &c, const CommandLine &line) {
    if (line.words.size() != 2) return usage_error(c, "hw hooks");
    sim::Sim &s = c.sim();
    // Tested first so that no hook is called before it is installed; having none counts as a valid
    // answer, so the status is still 0.
    if (!s.hooks_installed()) {
        c.out("is_switch0_member: not set\nget_switch0_pvid: not set\n");
        return 0;
    }
    std::string text = "is_switch0_member(0..7):";
    for (int p = 0; p < kHookPorts; ++p) text += " " + std::to_string(s.call_is_switch0_member(p));
    text += "\nget_switch0_pvid(): " + std::to_string(s.call_get_switch0_pvid()) + "\n";
    c.out(text);
    return 0;
}

}  // namespace

void register_switch_commands(Console &c) {
    c.add({"hw vtbl", "[busy N|stuck|normal]",
           "VLAN table engine timing: busy for N polls after a command, stuck, or the default", vtbl});
    c.add({"hw vlan", "VID", "the table's entry: valid, members (U untagged, T tagged), egress word", vlan});
    c.add({"hw hooks", "", "call is_switch0_member for ports 0 to 7 and get_switch0_pvid as the Ethernet driver does",
           hooks});
}

}  // namespace console
