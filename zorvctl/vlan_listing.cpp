// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/vlan_listing.h"

#include "zorvctl/text.h"

namespace zorvctl {
namespace {

// Parses the switch's VLAN listing text into rows, then judges those rows against a requested
// assignment or reset. Both checks first call silent_table, so a table that did not answer is
// reported as such and not as a missing VLAN. They stop at the first fault and return it with the
// VLAN and port concerned; a default verdict means the change took. Callers should parse
// successfully first, since a failed parse can leave some rows in the output.
constexpr const char kHeader[] = "  vid   portmap\n";
// Five id columns, two spaces, eight port columns and a newline: 5 + 2 + 8 + 1 = 16.
constexpr usize kRowLen = 16;

bool is_member(char c) { return c == 'U' || c == 'T'; }

}  // namespace

const VlanRow *VlanListing::find(unsigned vid) const {
    for (unsigned i = 0; i < count; ++i)
        if (rows[i].vid == vid) return &rows[i];
    return nullptr;
}

bool parse_vlan_listing(const char *text, usize len, VlanListing &out) {
    out.count = 0;
    usize header = sizeof kHeader - 1;
    // A header with no rows still parses, giving count 0, which silent_table reports as Empty.
    if (len < header) return false;
    for (usize i = 0; i < header; ++i)
        if (text[i] != kHeader[i]) return false;
    // Starts below zero so that id 0 passes the strictly ascending test.
    long last = -1;
    for (usize at = header; at < len; at += kRowLen) {
        if (len - at < kRowLen || out.count >= kListingMaxRows) return false;
        const char *r = text + at;
        unsigned vid = 0;
        bool digits = false;
        for (int i = 0; i < 5; ++i) {
            // Only leading blanks are skipped: "   12" gives 12, while "  1 2" fails at the inner
            // blank.
            if (r[i] == ' ' && !digits) continue;
            if (r[i] < '0' || r[i] > '9') return false;
            digits = true;
            vid = vid * 10 + static_cast<unsigned>(r[i] - '0');
        }
        // Rejects an all-blank id field, and duplicates as well as descending ids.
        if (!digits || vid > kMaxVid || static_cast<long>(vid) <= last) return false;
        if (r[5] != ' ' || r[6] != ' ' || r[15] != '\n') return false;
        VlanRow &row = out.rows[out.count];
        row.vid = vid;
        for (unsigned p = 0; p < kSwitchPorts; ++p) {
            char c = r[7 + p];
            if (c != '-' && !is_member(c)) return false;
            row.map[p] = c;
        }
        // Counted only once the whole row has passed, so a rejected row stays outside count.
        ++out.count;
        last = vid;
    }
    return true;
}

VlanFault silent_table(const VlanListing &l) {
    if (l.count == 0) return VlanFault::Empty;
    // A single row cannot show repetition, so it is judged as a real table.
    if (l.count < 2) return VlanFault::None;
    for (unsigned i = 0; i < l.count; ++i) {
        if (l.rows[i].vid != i) return VlanFault::None;
        for (unsigned p = 0; p < kSwitchPorts; ++p)
            if (l.rows[i].map[p] != l.rows[0].map[p]) return VlanFault::None;
    }
    return VlanFault::Uniform;
}

// port indexes map unchecked and must be below kSwitchPorts.
VlanVerdict check_assignment(const VlanListing &l, unsigned port, unsigned pvid,
                             const unsigned *vids, unsigned nvids) {
    if (VlanFault f = silent_table(l); f != VlanFault::None) return {f, pvid, port};
    const VlanRow *row = l.find(pvid);
    if (!row) return {VlanFault::NoEntry, pvid, port};
    if (!is_member(row->map[port])) return {VlanFault::PortMissing, pvid, port};
    if (row->map[kCpuPort] != 'T') return {VlanFault::CpuNotTagged, pvid, kCpuPort};
    // Naming 4094 as PVID or in vids waives the final check that the port has left it.
    bool named_4094 = pvid == kSwitch0Vid;
    for (unsigned i = 0; i < nvids; ++i) {
        row = l.find(vids[i]);
        if (vids[i] == kSwitch0Vid) named_4094 = true;
        if (!row) return {VlanFault::NoEntry, vids[i], port};
        if (row->map[port] == '-') return {VlanFault::PortMissing, vids[i], port};
        if (row->map[port] != 'T') return {VlanFault::PortNotTagged, vids[i], port};
        if (row->map[kCpuPort] != 'T') return {VlanFault::CpuNotTagged, vids[i], kCpuPort};
    }
    if (!named_4094) {
        row = l.find(kSwitch0Vid);
        // No row for 4094 also counts as having left it.
        if (row && is_member(row->map[port])) return {VlanFault::PortStays, kSwitch0Vid, port};
    }
    return {};
}

VlanVerdict check_reset(const VlanListing &l, unsigned ports, unsigned switched_mask) {
    if (VlanFault f = silent_table(l); f != VlanFault::None) return {f, kSwitch0Vid, kCpuPort};
    for (unsigned i = 0; i < l.count; ++i)
        if (l.rows[i].vid < kFirstPlatformVid) return {VlanFault::UserVlanLeft, l.rows[i].vid, 0};
    for (unsigned p = 0; p < ports; ++p) {
        // Ports 0 to 5 map to 4088 to 4093; port 6 would land on 4094, the switch0 VLAN.
        const VlanRow *own = l.find(kFirstPlatformVid + p);
        if (!own) return {VlanFault::NoEntry, kFirstPlatformVid + p, p};
        if (!is_member(own->map[p])) return {VlanFault::PortMissing, own->vid, p};
        if (!is_member(own->map[kCpuPort])) return {VlanFault::CpuMissing, own->vid, kCpuPort};
    }
    const VlanRow *sw = l.find(kSwitch0Vid);
    if (!sw) return {VlanFault::NoEntry, kSwitch0Vid, kCpuPort};
    if (!is_member(sw->map[kCpuPort])) return {VlanFault::CpuMissing, kSwitch0Vid, kCpuPort};
    for (unsigned p = 0; p < ports; ++p) {
        // Bit p stands for port p: mask 5 wants ports 0 and 2 in VLAN 4094 and the others out.
        bool want = switched_mask >> p & 1;
        if (is_member(sw->map[p]) != want)
            return {want ? VlanFault::PortMissing : VlanFault::PortStays, kSwitch0Vid, p};
    }
    return {};
}

}  // namespace zorvctl
