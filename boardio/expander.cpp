// SPDX-License-Identifier: LicenseRef-Proprietary
#include "boardio/expander.h"

#include "bus/i2c_bus.h"

namespace zorv {

// Both transfers address the chip through `i2c_poe`, so start-up sets it before the first one.
u8 i2c_poe = 0;

u8 plat_exp_read(u8 reg) { return i2c_read_byte(i2c_poe, reg); }

void plat_exp_write(u8 reg, u8 value) { i2c_write_byte(i2c_poe, reg, value); }

}  // namespace zorv
