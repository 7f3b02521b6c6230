// trace, hw bus, hw mdio, hw i2c, hw mmio, hw gpio: the board's buses and
// pins seen from the hardware side, bypassing the module.
#include <cstdio>

#include "tools/console.h"

namespace console {
namespace {

// Reads and writes single registers and pins of the simulated board, and reports what bus traffic
// has cost. A handler first checks the word count, then range-checks its numbers, mostly through
// arg, and only then touches the board in a callback passed to Console::hw. One extra word turns a
// read into a write; reads print their result, writes print nothing. Usage counters come from
// Console and the simulator instead of the board.
constexpr unsigned kMaxMdioAddr = 31;
constexpr unsigned kMaxPhyReg = 31;
constexpr unsigned kMaxPhyValue = 0xFFFF;
constexpr unsigned kMaxI2cDev = 0x7F;
constexpr unsigned kMaxI2cByte = 0xFF;

int trace(Console &c, const CommandLine &line) {
    if (line.words.size() == 1) {
        c.out(std::string("trace ") + (c.trace() ? "on" : "off") + "\n");
        return 0;
    }
    if (line.words.size() != 2 || (line.words[1] != "on" && line.words[1] != "off"))
        return usage_error(c, "trace");
    c.set_trace(line.words[1] == "on");
    return 0;
}

// The table covers the module's own accesses, taken from module_counters; the two lines after it
// come from the simulator. A reset calls only reset_counters and prints nothing.
int bus(Console &c, const CommandLine &line) {
    if (line.words.size() == 3 && line.words[2] == "reset") {
        c.reset_counters();
        return 0;
    }
    if (line.words.size() != 2) return usage_error(c, "hw bus");
    // Indexed by bus kind alongside n.reads, n.writes and n.time_ns, so the names must stay in the
    // order of those arrays.
    static const char *const names[hw::kBusKinds] = {"mdio", "i2c", "mmio"};
    hw::BusCounters n = c.module_counters();
    std::string text = "bus   reads    writes   bus time\n";
    char buf[128];
    for (int i = 0; i < hw::kBusKinds; ++i) {
        snprintf(buf, sizeof buf, "%-5s %-8llu %-8llu %s\n", names[i], static_cast<unsigned long long>(n.reads[i]),
                 static_cast<unsigned long long>(n.writes[i]), format_ns(n.time_ns[i]).c_str());
        text += buf;
    }
    text += "busy delay: " + format_ns(c.sim().busy_delay_ns()) + "\n";
    text += "longest irq-off span: " + format_ns(c.sim().longest_irq_off_ns()) + "\n";
    c.out(text);
    return 0;
}

// Callers must have checked the word count, since words[i] and the two command words are read
// unchecked. On failure the error is already printed and v may hold the out-of-range number, so a
// caller has to return without using it.
bool arg(Console &c, const CommandLine &line, size_t i, unsigned max, const char *what, unsigned &v) {
    if (!parse_u32(line.words[i], v) || v > max) {
        c.err(line.words[0] + " " + line.words[1] + ": bad " + what + " '" + line.words[i] + "'");
        return false;
    }
    return true;
}

int mdio(Console &c, const CommandLine &line) {
    if (line.words.size() != 4 && line.words.size() != 5) return usage_error(c, "hw mdio");
    unsigned addr, reg, value = 0;
    if (!arg(c, line, 2, kMaxMdioAddr, "address", addr)) return 1;
    // The address must be parsed first because it picks the limits for the rest: the switch takes
    // 32-bit registers and values, a PHY registers 0 to 31 and 16-bit values. With 0xFFFFFFFF as
    // the maximum, parse_u32 is the only bound.
    bool sw = addr == hw::kMdioSwitchAddr;
    if (!arg(c, line, 3, sw ? 0xFFFFFFFFu : kMaxPhyReg, "register", reg)) return 1;
    if (line.words.size() == 5) {
        if (!arg(c, line, 4, sw ? 0xFFFFFFFFu : kMaxPhyValue, "value", value)) return 1;
        c.hw([&](hw::Board &b) { b.mdio_write(addr, reg, value); });
        return 0;
    }
    // The callback stores into value by reference and the next line prints it, so this relies on
    // Console::hw running the callback before it returns. The width follows the target: 8 digits
    // for the switch, 4 for a PHY.
    c.hw([&](hw::Board &b) { value = b.mdio_read(addr, reg); });
    c.out(hex(value, sw ? 8 : 4) + "\n");
    return 0;
}

int i2c(Console &c, const CommandLine &line) {
    if (line.words.size() != 4 && line.words.size() != 5) return usage_error(c, "hw i2c");
    unsigned dev, reg, value = 0;
    if (!arg(c, line, 2, kMaxI2cDev, "device", dev)) return 1;
    if (!arg(c, line, 3, kMaxI2cByte, "register", reg)) return 1;
    if (line.words.size() == 5) {
        if (!arg(c, line, 4, kMaxI2cByte, "value", value)) return 1;
        c.hw([&](hw::Board &b) { b.i2c_write(dev, reg, value); });
        return 0;
    }
    c.hw([&](hw::Board &b) { value = b.i2c_read(dev, reg); });
    // The mask keeps the low byte, so the output fits its two digits.
    c.out(hex(value & kMaxI2cByte, 2) + "\n");
    return 0;
}

int mmio(Console &c, const CommandLine &line) {
    if (line.words.size() != 3 && line.words.size() != 4) return usage_error(c, "hw mmio");
    unsigned addr, value = 0;
    if (!arg(c, line, 2, 0xFFFFFFFFu, "address", addr)) return 1;
    // Registers are reached as 32-bit words: 0x1004 passes, 0x1006 leaves a remainder of 2 and is
    // refused before the board is touched.
    if (addr % 4) {
        c.err("hw mmio: address " + hex(addr, 8) + " is not word-aligned");
        return 1;
    }
    if (line.words.size() == 4) {
        if (!arg(c, line, 3, 0xFFFFFFFFu, "value", value)) return 1;
        c.hw([&](hw::Board &b) { b.mmio_write(addr, value); });
        return 0;
    }
    c.hw([&](hw::Board &b) { value = b.mmio_read(addr); });
    c.out(hex(value, 8) + "\n");
    return 0;
}

int gpio(Console &c, const CommandLine &line) {
    if (line.words.size() != 3 && line.words.size() != 4) return usage_error(c, "hw gpio");
    unsigned pin, level = 0;
    // The range in the message is written out by hand, so it has to change together with kPins.
    if (!parse_u32(line.words[2], pin) || pin >= hw::GpioBank::kPins) {
        c.err("hw gpio: bad pin '" + line.words[2] + "' (0 to 31)");
        return 1;
    }
    if (line.words.size() == 4) {
        if (!parse_u32(line.words[3], level) || level > 1) {
            c.err("hw gpio: bad level '" + line.words[3] + "' (0 or 1)");
            return 1;
        }
        // This sets the level driven from outside the SoC, not the pin's direction or its output
        // value.
        c.hw([&](hw::Board &b) { b.gpio.set_external_level(pin, level != 0); });
        return 0;
    }
    std::string text;
    c.hw([&](hw::Board &b) {
        text = "gpio " + std::to_string(pin) + ": " + (b.gpio.is_output(pin) ? "output" : "input") + ", level " +
               (b.gpio.pin_level(pin) ? "1" : "0");
    });
    c.out(text + "\n");
    return 0;
}

}  // namespace

void register_bus_commands(Console &c) {
    c.add({"trace", "on|off", "print every bus access as it happens", trace});
    c.add({"hw bus", "[reset]", "access counts per bus, modeled bus time, longest interrupts-off span", bus});
    c.add({"hw mdio", "ADDR REG [VALUE]", "read or write a PHY (0-30) or switch (31) register", mdio});
    c.add({"hw i2c", "DEV REG [VALUE]", "read or write a byte of an I2C device", i2c});
    c.add({"hw mmio", "ADDR [VALUE]", "read or write a SoC register", mmio});
    c.add({"hw gpio", "PIN [LEVEL]", "a SoC GPIO pin: direction and level, or the level the board drives on it", gpio});
}

}  // namespace console
