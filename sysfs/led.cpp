// eth*/led and global/last_led: take the first LED of switch port
// `led_port` away from its PHY and drive it, or hand it back. The switch's
// LED registers are the only record of the state.
#include "platform/host.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {

// Switch LED controller; port p owns bits 4p to 4p+3 of each register, and
// its first LED is bit 4p.
constexpr u32 kLedMode = 0x7d04;    // 1: driven by the PHY, 0: general-purpose output
constexpr u32 kLedDir = 0x7d10;     // 1: output
constexpr u32 kLedOutEn = 0x7d14;   // 1: output enabled
constexpr u32 kLedLevel = 0x7d18;   // 1: high
constexpr u32 kLedBitsPerPort = 4;

constexpr s32 kLedOutputLow = 1;
constexpr s32 kLedOutputHigh = 2;
constexpr s32 kLedToPhy = 3;
constexpr int kDecimal = 10;

void led_rmw(u32 reg, u32 bit, bool set) {
    u32 value = 0;
    mii_mgr_read(ZK_MDIO_SWITCH_ADDR, reg, &value);
    value = set ? (value | bit) : (value & ~bit);
    mii_mgr_write(ZK_MDIO_SWITCH_ADDR, reg, value);
}

// The pin becomes an output before its direction, enable and level are set.
void _last_led_st(s32 mode) {
    const u32 bit = 1u << (kLedBitsPerPort * plat_attr->led_port);
    switch (mode) {
    case kLedOutputLow:
    case kLedOutputHigh:
        led_rmw(kLedMode, bit, false);
        led_rmw(kLedDir, bit, true);
        led_rmw(kLedOutEn, bit, true);
        led_rmw(kLedLevel, bit, mode == kLedOutputHigh);
        return;
    case kLedToPhy:
        led_rmw(kLedMode, bit, true);
        return;
    default:
        return;  // not a mode: nothing changes
    }
}

s32 parse_mode(const char *text) {
    // The target's long is 32 bits.
    return static_cast<s32>(zk_simple_strtol(text, nullptr, kDecimal));
}

int last_led_st(zk_kobject *, const char *text) {
    _last_led_st(parse_mode(text));
    return 0;
}

// Only the last port's directory drives the LED; on the six-port table that
// is the fibre port, while the LED belongs to switch port 4.
int led_st(zk_kobject *obj, const char *text) {
    const s32 mode = parse_mode(text);
    if (to_intf(obj)->port == plat_attr->num_ports - 1) _last_led_st(mode);
    return 0;
}

}  // namespace

plat_sysfs_attr _attr_led = {{"led", 0220}, nullptr, led_st};
plat_sysfs_attr _last_led_attr = {{"last_led", 0220}, nullptr, last_led_st};

}  // namespace zorv
