// SPDX-License-Identifier: LicenseRef-Proprietary
// Handlers of the switch0 directory's VLAN files.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

zk_ssize_t switched_ports_sh(zk_kobject *obj, char *page);
int switched_ports_st(zk_kobject *obj, const char *text);
zk_ssize_t port_vlans_sh(zk_kobject *obj, char *page);
int port_vlans_st(zk_kobject *obj, const char *text);

}  // namespace zorv
