// SPDX-License-Identifier: LicenseRef-Proprietary
// Accesses to the switch's 32-bit register space over MDIO: every access
// the module makes to the switch goes through these.
#pragma once

#include "platform/host.h"
#include "platform/types.h"

namespace zorv {

// The value word starts at 0, so an access that delivers nothing reads 0.
static inline u32 sw_reg_read(u32 reg) {
    u32 value = 0;
    mii_mgr_read(ZK_MDIO_SWITCH_ADDR, reg, &value);
    return value;
}

static inline void sw_reg_write(u32 reg, u32 value) {
    mii_mgr_write(ZK_MDIO_SWITCH_ADDR, reg, value);
}

// One read and one write: the bits of `clear` cleared, then those of `set`
// set; the other bits keep what the read found.
static inline void sw_reg_rmw(u32 reg, u32 clear, u32 set) {
    sw_reg_write(reg, (sw_reg_read(reg) & ~clear) | set);
}

static inline void sw_reg_set(u32 reg, u32 bits) { sw_reg_rmw(reg, 0, bits); }
static inline void sw_reg_clear(u32 reg, u32 bits) { sw_reg_rmw(reg, bits, 0); }

}  // namespace zorv
