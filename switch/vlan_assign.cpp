// SPDX-License-Identifier: LicenseRef-Proprietary
// The port_vlans store: the "reset" keyword, or an assignment
// "PORT PVID [VID ...]" that moves a port out of switch0's VLAN onto its
// own PVID and adds it, tagged, to further VLANs.
#include "core/port_table.h"
#include "platform/kernel.h"
#include "platform/parse_s32.h"
#include "platform/string.h"
#include "switch/switch0_files.h"
#include "switch/switched_ports.h"
#include "switch/vlan_table.h"
#include "sysfs/objects.h"

namespace zorv {

constexpr zk_size_t kWorkLen = 256;  // the text looked at, NUL included
constexpr int kMaxExtraVids = 64;
// switch0's VLAN, as the assignment names it (both port tables use it).
constexpr u32 kSwitch0Vid = 4094;
constexpr char kResetKeyword[] = "reset";

struct assignment {
    int items;  // items found, port and PVID included
    s32 port;
    u32 pvid;
    int extra_count;
    u32 extra[kMaxExtraVids];
};

// Items are separated by single spaces; an empty item reads as 0 and a line
// end stays part of its item. Ids past the first 64 further ones are dropped.
static void parse_assignment(const char *work, assignment *a) {
    a->items = 0;
    a->port = 0;
    a->pvid = 0;
    a->extra_count = 0;
    const char *item = work;
    for (;;) {
        const s32 value = parse_s32(item);
        if (a->items == 0) {
            a->port = value;
        } else if (a->items == 1) {
            a->pvid = static_cast<u32>(value) & kVtcrVidMask;
        } else if (a->extra_count < kMaxExtraVids) {
            a->extra[a->extra_count++] = static_cast<u32>(value) & kVtcrVidMask;
        }
        ++a->items;
        while (*item != '\0' && *item != ' ') ++item;
        if (*item == '\0') return;
        ++item;  // past the space: another item follows, maybe empty
    }
}

static void apply_assignment(const assignment &a) {
    const u32 port = static_cast<u32>(a.port);
    const u32 port_bit = 1u << port;
    const u32 cpu_bit = 1u << plat_attr->cpu_port;
    vtbl_op op = {false};

    // Out of switch0's VLAN. The other members keep their tagging: the
    // entry's two-bit egress fields become the one-bit-per-port mask the
    // write takes.
    u32 members;
    u32 egress;
    mt7621_get_vlan_grp(kSwitch0Vid, &members, &egress, &op);
    const u32 remaining = members & ~port_bit;
    mt7621_set_vlan_grp(kSwitch0Vid, remaining, 1, egress_to_tagged_mask(egress) & remaining, &op);

    mt7621_set_port_pvid(port, a.pvid);
    mt7621_set_vlan_grp(a.pvid, port_bit | cpu_bit, 0, cpu_bit, &op);
    for (int i = 0; i < a.extra_count; ++i)
        mt7621_set_vlan_grp(a.extra[i], port_bit | cpu_bit, 0, port_bit | cpu_bit, &op);
}

int port_vlans_st(zk_kobject *obj, const char *text) {
    if (zk_strcmp(text, kResetKeyword) == 0) {
        mt7621_set_switched_ports(to_sw(obj)->switched_ports);
        return 0;
    }

    char work[kWorkLen];
    const zk_size_t n = zk_strnlen(text, kWorkLen - 1);
    zk_memcpy(work, text, n);
    work[n] = '\0';

    assignment a;
    parse_assignment(work, &a);
    // Compared unsigned, so a negative port is out of range as well.
    if (static_cast<u32>(a.port) >= plat_attr->num_ports) return -1;
    if (a.items < 2) return -1;
    apply_assignment(a);
    return 0;
}

}  // namespace zorv
