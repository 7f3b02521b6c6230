// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/poe and eth*/poe_cap: a port's PoE mode and the modes it accepts.
//
// Behind each port with PoE is one on/off line: a SoC GPIO on "k70"
// boards, an output line of the I/O expander's port 0 on "k71"/"k72". Mode
// 0 drives it low, every other accepted mode high; the number itself is
// only remembered for `poe` to show. Rejected writes change nothing and say
// nothing: the writer learns the outcome by reading `poe` back.
#include "boardio/expander.h"
#include "boardio/gpio.h"
#include "core/board_identity.h"
#include "platform/parse_s32.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {

constexpr u32 kPoeModes = 6;  // modes 0 to 5 fit the capability mask
constexpr u32 kPoeOff = 0;
constexpr u32 kExpPortLines = 8;

// "k72": either interlock input (lines 1.4, 1.5) high keeps eth0's output
// from being switched on.
constexpr s32 kInterlockedPort = 0;
constexpr u8 kInterlockLines = (1u << 4) | (1u << 5);

u32 line_bit(u32 pin) { return pin < kExpPortLines ? 1u << pin : 0; }

}  // namespace

static zk_ssize_t poe_sh(zk_kobject *obj, char *page) {
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%u\n", to_intf(obj)->poe);
}

static zk_ssize_t poe_cap_sh(zk_kobject *obj, char *page) {
    const s32 port = to_intf(obj)->port;
    const u32 cap = port_in_table(port) ? plat_attr->poe_cap[port] : 0;
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%u\n", cap);
}

static int poe_st(zk_kobject *obj, const char *text) {
    intf_obj *o = to_intf(obj);
    // Negative numbers become large and fall out with the other bad modes.
    const u32 mode = static_cast<u32>(parse_s32(text));
    if (mode >= kPoeModes || !port_in_table(o->port)) return 0;
    const u32 cap = plat_attr->poe_cap[o->port];
    if (!(cap & (1u << mode))) return 0;
    if (mode == o->poe) return 0;
    const u32 pin = plat_attr->poe_pin[o->port];
    if (pin >= kNoPoePin) return 0;

    const bool on = mode != kPoeOff;
    switch (board_rev_major) {
    case kBoardRevK70:
        // A pin the module cannot reach drives nothing; the mode is still
        // taken, as for any pin above max_gpio.
        if (plat_gpio_in_reach(pin)) plat_gpio_output(pin, on ? 1 : 0);
        o->poe = mode;
        return 0;
    case kBoardRevK71:
    case kBoardRevK72: {
        // The interlock is read after the outputs, and a held interlock
        // leaves them unwritten.
        const exp_reg_value out = exp_reg_value::read(kExpOutput0);
        if (board_rev_major == kBoardRevK72 && on && o->port == kInterlockedPort &&
            (plat_exp_read(kExpInput1) & kInterlockLines))
            return 0;
        out.write(line_bit(pin), on ? line_bit(pin) : 0);
        o->poe = mode;
        return 0;
    }
    default:
        return 0;
    }
}

plat_sysfs_attr _attr_poe = {{"poe", 0664}, poe_sh, poe_st};
plat_sysfs_attr _attr_poe_cap = {{"poe_cap", 0444}, poe_cap_sh, nullptr};

}  // namespace zorv
