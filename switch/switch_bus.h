// Single accesses to the switch's 32-bit register space over MDIO.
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

}  // namespace zorv
