// SPDX-License-Identifier: LicenseRef-Proprietary
#include "boardio/gpio.h"

#include "core/port_table.h"
#include "platform/mmio.h"

namespace zorv {

// Drives or samples one pin through its bit in the bank registers that all 32 pins share.
bool plat_gpio_in_reach(u32 pin) {
    // The null test guards the table read; with `max_gpio` 73, pin 40 passes that limit but fails
    // the bank's.
    return plat_attr != nullptr && pin <= plat_attr->max_gpio && pin < kGpioBankPins;
}

void plat_gpio_output(u32 pin, u32 level) {
    if (pin >= kGpioBankPins) return;
    const u32 bit = gpio_bit(pin);
    zk_mmio_set(kGpioDirReg, bit);
    zk_mmio_rmw(kGpioDataReg, bit, level ? bit : 0);
}

u32 plat_gpio_input(u32 pin) {
    if (pin >= kGpioBankPins) return 0;
    const u32 bit = gpio_bit(pin);
    zk_mmio_clear(kGpioDirReg, bit);
    return (zk_readl(kGpioDataReg) & bit) ? 1 : 0;
}

}  // namespace zorv
