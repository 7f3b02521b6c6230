// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/led and global/last_led: take the first LED of switch port
// `led_port` away from its PHY and drive it, or hand it back. The switch's
// LED registers are the only record of the state.
#include "bus/switch_bus.h"
#include "bus/switch_regs.h"
#include "platform/parse_s32.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {

constexpr s32 kLedOutputLow = 1;
constexpr s32 kLedOutputHigh = 2;
constexpr s32 kLedToPhy = 3;

// The pin becomes an output before its direction, enable and level are set.
void _last_led_st(s32 mode) {
    const u32 bit = first_led_bit(plat_attr->led_port);
    switch (mode) {
    case kLedOutputLow:
    case kLedOutputHigh:
        sw_reg_clear(kLedMode, bit);
        sw_reg_set(kLedDir, bit);
        sw_reg_set(kLedOutEn, bit);
        sw_reg_rmw(kLedLevel, bit, mode == kLedOutputHigh ? bit : 0);
        return;
    case kLedToPhy:
        sw_reg_set(kLedMode, bit);
        return;
    default:
        return;  // not a mode: nothing changes
    }
}

int last_led_st(zk_kobject *, const char *text) {
    _last_led_st(parse_s32(text));
    return 0;
}

// Only the last port's directory drives the LED; on the six-port table that
// is the fibre port, while the LED belongs to switch port 4.
int led_st(zk_kobject *obj, const char *text) {
    const s32 mode = parse_s32(text);
    if (to_intf(obj)->port == plat_attr->num_ports - 1) _last_led_st(mode);
    return 0;
}

}  // namespace

plat_sysfs_attr _attr_led = {{"led", 0220}, nullptr, led_st};
plat_sysfs_attr _last_led_attr = {{"last_led", 0220}, nullptr, last_led_st};

}  // namespace zorv
