// SPDX-License-Identifier: LicenseRef-Proprietary
// The traffic the switch counted for the switched ports, handed to the
// Ethernet driver; the counters then start again from zero.
#pragma once

#include "platform/types.h"

namespace zorv {

// `ports`: the switched-port mask, bit p for switch port p.
void switch_stats_report(u32 ports);

}  // namespace zorv
