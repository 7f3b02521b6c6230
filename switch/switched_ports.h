// SPDX-License-Identifier: LicenseRef-Proprietary
// The switched-port layout of switch0 and the Ethernet driver's hooks.
#pragma once

#include "platform/types.h"

namespace zorv {

// Programs the switch so that exactly the ports of `mask` are switched:
// erases the user VLANs, gives every port its own VLAN and PVID, and joins
// the ports of `mask` with the CPU port in switch0's VLAN.
int mt7621_set_switched_ports(u32 mask);

extern "C" int mt7621_is_switch0_member(unsigned int port);
extern "C" int mt7621_get_switch0_pvid(void);

}  // namespace zorv
