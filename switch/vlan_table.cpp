// SPDX-License-Identifier: LicenseRef-Proprietary
#include "switch/vlan_table.h"

#include "bus/switch_bus.h"
#include "core/port_table.h"
#include "platform/kernel.h"
#include "platform/poll_until.h"

namespace zorv {

void mt7621_is_vtbl_busy(vtbl_op *op) {
    u32 value = 0;
    if (op != nullptr && op->gave_up) {
        // This operation has already met a hung table: look once, move on.
        sw_reg_read(kVtcr);
        return;
    }
    if (poll_until_clear([] { return sw_reg_read(kVtcr); }, kVtcrStart, kVtblWaitPolls,
                         [] { zk_mdelay(kVtblWaitDelayMs); }, &value))
        return;
    zk_printk(ZK_KERN_INFO "vlan TBL timeout value=0x%x.\n", value);
    if (op != nullptr) op->gave_up = true;
}

void vtbl_command(u32 func, u32 vid, vtbl_op *op) {
    mt7621_is_vtbl_busy(op);
    sw_reg_write(kVtcr, vtcr_command(func, vid));
    mt7621_is_vtbl_busy(op);
}

// Loads entry `vid` into the two entry-word registers and returns them.
static void load_entry(u32 vid, u32 *word1, u32 *word2, vtbl_op *op) {
    *word1 = 0;
    *word2 = 0;
    vtbl_command(kVtcrFuncRead, vid, op);
    *word1 = sw_reg_read(kVawd1);
    *word2 = sw_reg_read(kVawd2);
}

int mt7621_get_vlan_grp(u32 vid, u32 *members, u32 *egress, vtbl_op *op) {
    u32 word1;
    u32 word2;
    load_entry(vid, &word1, &word2, op);
    if (word1 & kVawd1Valid) {
        *members = zk_field_get(kVawd1MembersMask, word1);
        *egress = word2 & kVawd2EgressMask;
        return 0;
    }
    *members = 0;
    *egress = 0;
    return 1;
}

static u32 tagged_field(u32 port) { return kEgressTagged << (kEgressFieldBits * port); }

int mt7621_set_vlan_grp(u32 vid, u32 members, int replace, u32 tagged, vtbl_op *op) {
    u32 word1;
    u32 word2;
    // The valid bit is not consulted: a not-valid entry is reused with
    // whatever its words hold.
    load_entry(vid, &word1, &word2, op);
    if (replace) {
        word2 &= ~kVawd2EgressMask;
        word1 &= ~kVawd1MembersMask;
    }
    word1 |= (members << kVawd1MembersShift) | kVawd1EgressCtrl | kVawd1Valid;
    if (tagged) {
        const u32 cpu = plat_attr->cpu_port;
        for (u32 p = 0; p < plat_attr->num_ports; ++p)
            if (tagged & (1u << p)) word2 |= tagged_field(p);
        // The CPU port sits above the table's ports but has a field too.
        if (tagged & (1u << cpu)) word2 |= tagged_field(cpu);
    }
    sw_reg_write(kVawd1, word1);
    sw_reg_write(kVawd2, word2);
    vtbl_command(kVtcrFuncWrite, vid, op);
    return 0;
}

int mt7621_set_port_pvid(u32 port, u32 pvid) {
    sw_reg_rmw(ppbv_reg(port), kPpbvPvidMask, zk_field_prep(kPpbvPvidMask, pvid));
    return 0;
}

int mt7621_set_vlan_attr(u32 port, u32 attr) {
    sw_reg_rmw(pvc_reg(port), kPvcAttrMask, zk_field_prep(kPvcAttrMask, attr));
    return 0;
}

u32 egress_to_tagged_mask(u32 egress) {
    u32 mask = 0;
    for (u32 p = 0; p < kEgressPorts; ++p)
        if (((egress >> (kEgressFieldBits * p)) & kEgressFieldMask) == kEgressTagged)
            mask |= 1u << p;
    return mask;
}

}  // namespace zorv
