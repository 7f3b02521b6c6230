// SPDX-License-Identifier: LicenseRef-Proprietary
// The port_vlans listing: every VLAN table entry that has members, one
// 16-character row each, below a header of the same width.
#include "platform/kernel.h"
#include "switch/switch0_files.h"
#include "switch/vlan_table.h"

namespace zorv {

constexpr int kRowLen = 16;
constexpr u32 kListedPorts = 8;  // the member map's width

// The page also has to hold the NUL that the formatter ends with, so a row
// only goes in while a whole row and that byte still fit.
static bool row_fits(int len) { return len + kRowLen + 1 <= ZK_PAGE_SIZE; }

static char port_mark(u32 members, u32 egress, u32 port) {
    if ((members & (1u << port)) == 0) return '-';
    const u32 field = (egress >> (kEgressFieldBits * port)) & kEgressFieldMask;
    return field == kEgressTagged ? 'T' : 'U';
}

zk_ssize_t port_vlans_sh(zk_kobject *, char *page) {
    vtbl_op op = {false};
    int len = zk_scnprintf(page, ZK_PAGE_SIZE, "%5s  %8s\n", "vid", "portmap");
    for (u32 vid = 0; vid < kVlanIds && row_fits(len); ++vid) {
        u32 members;
        u32 egress;
        mt7621_get_vlan_grp(vid, &members, &egress, &op);
        if (members == 0) continue;
        char marks[kListedPorts + 1];
        for (u32 p = 0; p < kListedPorts; ++p) marks[p] = port_mark(members, egress, p);
        marks[kListedPorts] = '\0';
        len +=
            zk_scnprintf(page + len, ZK_PAGE_SIZE - len, "%5d  %s\n", static_cast<int>(vid), marks);
    }
    return len;
}

}  // namespace zorv
