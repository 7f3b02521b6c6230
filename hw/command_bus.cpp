// SPDX-License-Identifier: LicenseRef-Proprietary
// hw bus, hw mdio, hw i2c, hw mmio, hw gpio: the board's buses and pins seen
// from the hardware side, bypassing the module.
#include "hw/command_call.h"

namespace hw {

namespace {

// These upper limits are inclusive: arg() accepts a number equal to its max, so MDIO address 31
// passes and 32 is refused.
constexpr u32 kMaxMdioAddr = 31;
constexpr u32 kMaxPhyReg = 31;
constexpr u32 kMaxPhyValue = 0xFFFF;
constexpr u32 kMaxI2cDev = 0x7F;
constexpr u32 kMaxI2cByte = 0xFF;
constexpr u32 kMaxWord = 0xFFFFFFFF;
constexpr u32 kMmioAlign = 4;

// argv[i] as a number up to max, or "hw NAME: bad WHAT 'ARG' (RANGE)".
bool arg(const CommandCall &c, int i, u32 max, const char *what, const char *range, u32 *v) {
    // The parse comes first, so *v is compared only when it holds a number. On failure the error
    // line is already written, and the caller only has to return kStatusFailed.
    if (parse_u32(c.argv[i], v) && *v <= max) return true;
    c.bad(what, i, range);
    return false;
}

// These texts are printed as hints and are not derived from the limits above, so a changed limit
// needs its text changed too.
constexpr const char *kMdioAddrRange = "(0 to 30 a PHY, 31 the switch)";
constexpr const char *kPhyRegRange = "(0 to 31)";
constexpr const char *kPhyValueRange = "(0 to 0xffff)";
constexpr const char *kWordRange = "(0 to 0xffffffff)";
constexpr const char *kI2cDevRange = "(0 to 0x7f)";
constexpr const char *kI2cByteRange = "(0 to 0xff)";

}  // namespace

int cmd_bus(const CommandCall &c) {
    if (c.argc == 2 && same(c.argv[1], "reset")) {
        c.shell.reset_counters();
        return kStatusOk;
    }
    if (c.argc != 1) return c.usage();
    // The totals are copied once, so all rows of the table come from the same snapshot.
    const BusCounters n = c.shell.module_counters();
    c.out.put("bus   reads    writes   bus time\n");
    for (int i = 0; i < kBusKinds; ++i) {
        // The loop index doubles as the BusKind value and as the index into the counter arrays, so
        // the enumerators must stay 0 to kBusKinds - 1.
        c.out.padded(bus_name(static_cast<BusKind>(i)), 5).put(' ');
        c.out.dec(n.reads[i], 8).put(' ').dec(n.writes[i], 8).put(' ').ns(n.time_ns[i]).put('\n');
    }
    CommandHost &h = c.shell.host();
    // A host that cannot see delays still gets both lines, with words in place of figures that
    // would read as real zeros.
    if (!h.sees_delays()) {
        c.out.put(
            "busy delay: not seen by the board\nlongest irq-off span: not seen by the board\n");
        return kStatusOk;
    }
    c.out.put("busy delay: ").ns(h.busy_delay_ns()).put('\n');
    c.out.put("longest irq-off span: ").ns(h.longest_irq_off_ns()).put('\n');
    return kStatusOk;
}

int cmd_mdio(const CommandCall &c) {
    if (c.argc != 3 && c.argc != 4) return c.usage();
    u32 addr, reg, value = 0;
    if (!arg(c, 1, kMaxMdioAddr, "address", kMdioAddrRange, &addr)) return kStatusFailed;
    // The address is parsed before the rest because it picks the limits: the switch takes 32-bit
    // register offsets and values, a PHY registers up to 31 and 16-bit values. So register 0x100
    // passes at address 31 but is a bad register at address 4.
    const bool sw = addr == kMdioSwitchAddr;
    if (!arg(c, 2, sw ? kMaxWord : kMaxPhyReg, "register", sw ? kWordRange : kPhyRegRange, &reg))
        return kStatusFailed;
    if (c.argc == 4) {
        if (!arg(c, 3, sw ? kMaxWord : kMaxPhyValue, "value", sw ? kWordRange : kPhyValueRange,
                 &value))
            return kStatusFailed;
        // Each argument has been checked by now, so a refused command causes no bus access.
        c.board([&](Board &b) { b.mdio_write(addr, reg, value); });
        return kStatusOk;
    }
    // The callback fills value by reference; the printing waits until the board call has returned.
    c.board([&](Board &b) { value = b.mdio_read(addr, reg); });
    c.out.hex(value, sw ? 8 : 4).put('\n');
    return kStatusOk;
}

int cmd_i2c(const CommandCall &c) {
    if (c.argc != 3 && c.argc != 4) return c.usage();
    u32 dev, reg, value = 0;
    if (!arg(c, 1, kMaxI2cDev, "device", kI2cDevRange, &dev)) return kStatusFailed;
    if (!arg(c, 2, kMaxI2cByte, "register", kI2cByteRange, &reg)) return kStatusFailed;
    if (c.argc == 4) {
        if (!arg(c, 3, kMaxI2cByte, "value", kI2cByteRange, &value)) return kStatusFailed;
        c.board([&](Board &b) { b.i2c_write(dev, reg, value); });
        return kStatusOk;
    }
    c.board([&](Board &b) { value = b.i2c_read(dev, reg); });
    // The mask keeps the output to the two digits of a one-byte register.
    c.out.hex(value & kMaxI2cByte, 2).put('\n');
    return kStatusOk;
}

int cmd_mmio(const CommandCall &c) {
    if (c.argc != 2 && c.argc != 3) return c.usage();
    u32 addr, value = 0;
    if (!arg(c, 1, kMaxWord, "address", kWordRange, &addr)) return kStatusFailed;
    // Only whole words are accessed: 0x1002 leaves 2 after division by 4 and is refused before the
    // board is touched.
    if (addr % kMmioAlign) {
        c.fail().put("address ").hex(addr, 8).put(" is not word-aligned");
        return c.fail_end();
    }
    if (c.argc == 3) {
        if (!arg(c, 2, kMaxWord, "value", kWordRange, &value)) return kStatusFailed;
        c.board([&](Board &b) { b.mmio_write(addr, value); });
        return kStatusOk;
    }
    c.board([&](Board &b) { value = b.mmio_read(addr); });
    c.out.hex(value, 8).put('\n');
    return kStatusOk;
}

int cmd_gpio(const CommandCall &c) {
    if (c.argc != 2 && c.argc != 3) return c.usage();
    u32 pin, level = 0;
    if (!parse_u32(c.argv[1], &pin) || pin >= GpioBank::kPins) return c.bad("pin", 1, "(0 to 31)");
    if (c.argc == 3) {
        if (!parse_u32(c.argv[2], &level) || level > 1) return c.bad("level", 2, "(0 or 1)");
        c.board([&](Board &b) { b.gpio.set_external_level(pin, level != 0); });
        return kStatusOk;
    }
    bool output = false, high = false;
    // Direction and level are read in one board call, so no other user of the board can change one
    // between the two reads.
    c.board([&](Board &b) {
        output = b.gpio.is_output(pin);
        high = b.gpio.pin_level(pin);
    });
    c.out.put("gpio ")
        .dec(pin)
        .put(": ")
        .put(output ? "output" : "input")
        .put(", level ")
        .put(high ? '1' : '0');
    c.out.put('\n');
    return kStatusOk;
}

}  // namespace hw
