// SPDX-License-Identifier: LicenseRef-Proprietary
#include "monitor/sfp_cage.h"

#include "boardio/expander.h"
#include "bus/i2c_bus.h"
#include "monitor/fibre_mode.h"
#include "platform/kernel.h"
#include "platform/string.h"

namespace zorv {

namespace {

// Serial-ID byte 12: nominal signalling rate in units of 100 MBd; 1 marks a
// 100 Mb/s module, every other value is taken for gigabit.
constexpr int kSfpRateByte = 12;
constexpr u8 kSfpRate100M = 1;

// The monitor is the only writer; readers hold _mod_lock.
void publish(intf_obj *obj, const u8 *copy, bool present) {
    const unsigned long flags = zk_spin_lock_irqsave(&_mod_lock);
    zk_memcpy(obj->sfp_eeprom, copy, kSfpEepromLen);
    obj->sfp_present = present ? 1 : 0;
    zk_spin_unlock_irqrestore(&_mod_lock, flags);
}

}  // namespace

bool sfp_cage_present(int port) {
    const u8 inputs = plat_exp_read(kExpInput0);
    return (inputs & (1u << plat_attr->sfp_cfg[port].present_bit)) == 0;
}

void sfp_cage_change(intf_obj *obj, bool present) {
    const int port = obj->port;
    // Built here, off the lock: 96 bus reads must not run with interrupts off.
    u8 copy[kSfpEepromLen];
    if (present) {
        zk_printk(ZK_KERN_INFO "SFP module inserted\n");
        const u32 dev = plat_attr->sfp_cfg[port].eeprom_addr;
        for (u32 reg = 0; reg < kSfpEepromLen; ++reg) copy[reg] = i2c_read_byte(dev, reg);
        sfp_set_fibre_mode(port,
                           copy[kSfpRateByte] == kSfpRate100M ? FIBRE_MODE_100 : FIBRE_MODE_1000,
                           true);
    } else {
        zk_printk(ZK_KERN_INFO "SFP module removed\n");
        zk_memset(copy, 0, sizeof(copy));  // the PHY keeps its mode
    }
    publish(obj, copy, present);
}

}  // namespace zorv
