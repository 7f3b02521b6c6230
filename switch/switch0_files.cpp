// SPDX-License-Identifier: LicenseRef-Proprietary
#include "switch/switch0_files.h"

#include "bus/mib_control.h"
#include "platform/kernel.h"
#include "platform/parse_s32.h"
#include "switch/switched_ports.h"
#include "sysfs/attributes.h"

namespace zorv {

zk_ssize_t switched_ports_sh(zk_kobject *obj, char *page) {
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%u\n", to_sw(obj)->switched_ports);
}

int switched_ports_st(zk_kobject *obj, const char *text) {
    sw_obj *sw = to_sw(obj);
    const u32 mask = static_cast<u32>(parse_s32(text)) & sw->on_switch_mask;
    if (mask == sw->switched_ports) return 0;

    mt7621_set_switched_ports(mask);
    // Restart the statistics, so the next report covers only the new layout.
    mib_restart();
    // Published last: lock-free readers see the old mask or the new one.
    zk_write_once(sw->switched_ports, mask);
    return 0;
}

plat_sysfs_attr _sw_attr_port_vlans = {{"port_vlans", 0664}, port_vlans_sh, port_vlans_st};
plat_sysfs_attr _sw_attr_switched_ports = {{"switched_ports", 0664},
                                           switched_ports_sh,
                                           switched_ports_st};

}  // namespace zorv
