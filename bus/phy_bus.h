// SPDX-License-Identifier: LicenseRef-Proprietary
// Accesses to the PHYs' 16-bit registers over MDIO (addresses 0 to 30):
// every access the module makes to a PHY goes through these.
#pragma once

#include "platform/host.h"
#include "platform/types.h"

namespace zorv {

// The value word starts at 0, so an access that delivers nothing reads 0.
static inline u32 phy_read(u32 phy, u32 reg) {
    u32 value = 0;
    mii_mgr_read(phy, reg, &value);
    return value;
}

static inline void phy_write(u32 phy, u32 reg, u32 value) { mii_mgr_write(phy, reg, value); }

// One read and one write: the bits of `clear` cleared, then those of `set`
// set; the other bits keep what the read found.
static inline void phy_rmw(u32 phy, u32 reg, u32 clear, u32 set) {
    phy_write(phy, reg, (phy_read(phy, reg) & ~clear) | set);
}

}  // namespace zorv
