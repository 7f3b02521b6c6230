// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/on_switch: whether the port may join switch0, fixed by the board's
// table at start-up. Reads touch no hardware.
#include "sysfs/attributes.h"

namespace zorv {

static zk_ssize_t on_switch_sh(zk_kobject *obj, char *page) {
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%u\n", to_intf(obj)->on_switch);
}

plat_sysfs_attr _attr_on_switch = {{"on_switch", 0444}, on_switch_sh, nullptr};

}  // namespace zorv
