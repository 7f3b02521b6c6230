// SPDX-License-Identifier: LicenseRef-Proprietary
// The per-port link cache behind carrier, autoneg, speed and duplex.
#pragma once

#include "sysfs/objects.h"

namespace zorv {

// Jiffies one refresh of the cache stands for.
constexpr u64 kLinkCacheJiffies = 250;

// Re-reads the port's PHY when the cache has expired. Returns -1 for a port
// outside the table and for a copper port whose negotiation has not
// completed, 0 otherwise; callers use the fields as they stand afterwards.
// Runs under _mod_lock.
int intf_sysfs_update(intf_obj *obj);

}  // namespace zorv
