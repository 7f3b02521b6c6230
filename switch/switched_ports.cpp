// SPDX-License-Identifier: LicenseRef-Proprietary
#include "switch/switched_ports.h"

#include "bus/switch_bus.h"
#include "core/port_table.h"
#include "platform/kernel.h"
#include "switch/vlan_table.h"
#include "sysfs/objects.h"

namespace zorv {

// Ids 0 to this one are user VLANs; the platform's own VLANs sit above.
constexpr u32 kLastUserVid = 4087;

// Drops every user VLAN that has members. Only word 1 is rewritten, so an
// erased entry keeps the egress word its read loaded.
static void erase_user_vlans(vtbl_op *op) {
    for (u32 vid = 0; vid <= kLastUserVid; ++vid) {
        u32 members;
        u32 egress;
        mt7621_get_vlan_grp(vid, &members, &egress, op);
        if (members == 0) continue;
        sw_reg_write(kVawd1, 0);
        vtbl_command(kVtcrFuncWrite, vid, op);
    }
}

int mt7621_set_switched_ports(u32 mask) {
    const plat_attr_tbl *t = plat_attr;
    const u32 cpu = t->cpu_port;
    const u32 cpu_bit = 1u << cpu;
    vtbl_op op = {false};

    erase_user_vlans(&op);

    // Every port alone with the CPU port in its own VLAN.
    for (u32 p = 0; p < t->num_ports; ++p) {
        mt7621_set_port_pvid(p, t->def_pvid[p]);
        mt7621_set_vlan_grp(t->def_pvid[p], (1u << p) | cpu_bit, 1, 0, &op);
        mt7621_set_vlan_attr(p, kVlanAttrTransparent);
    }

    mt7621_set_port_pvid(cpu, t->switch0_pvid);
    mt7621_set_vlan_grp(t->switch0_pvid, cpu_bit, 1, 0, &op);

    for (u32 p = 0; p < t->num_ports; ++p) {
        if ((mask & (1u << p)) == 0) continue;
        mt7621_set_port_pvid(p, t->switch0_pvid);
        mt7621_set_vlan_attr(p, kVlanAttrUser);
    }

    mt7621_set_vlan_grp(t->switch0_pvid, mask | cpu_bit, 1, 0, &op);
    return 0;
}

// Called by the Ethernet driver in its own context, without our lock: the
// mask is one aligned word, stored whole after the switch is programmed.
// The port number wraps at the word size, as a shift by it does on the
// target, so every value the driver passes has an answer.
extern "C" int mt7621_is_switch0_member(unsigned int port) {
    const u32 mask = zk_read_once(_sw_obj.switched_ports);
    return static_cast<int>((mask >> (port % 32u)) & 1u);
}

extern "C" int mt7621_get_switch0_pvid(void) { return plat_attr->switch0_pvid; }

}  // namespace zorv
