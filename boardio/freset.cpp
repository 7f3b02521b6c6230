// SPDX-License-Identifier: LicenseRef-Proprietary
// global/freset: whether the reset button is held right now. The line is
// active low; each read samples it once, with no debouncing.
#include "boardio/gpio.h"
#include "sysfs/attributes.h"

namespace zorv {

static zk_ssize_t freset_sh(zk_kobject *, char *page) {
    // A pin the module cannot reach reads as a button never pressed.
    const u32 pin = plat_attr ? plat_attr->freset_gpio : 0;
    const int held = plat_gpio_in_reach(pin) && plat_gpio_input(pin) == 0;
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%d\n", held);
}

plat_sysfs_attr _freset_attr = {{"freset", 0444}, freset_sh, nullptr};

}  // namespace zorv
