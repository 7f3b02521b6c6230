// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/command_shell.h"

#include "hw/command_call.h"
#include "hw/nearest_word.h"

namespace hw {

// Turns one line of `hw` words into a call of the function that carries it out, and holds the
// helpers those functions share for errors, numbers and port names. CommandShell::run looks the
// first word up in the name table and calls the entry at the same index of kRuns, passing the
// shell, the table row, the words and both buffers as one CommandCall. Accesses made through
// on_board add up in own_, which module_counters takes off the board's totals, so the two have to
// be reset together.
const CommandInfo kHwCommands[] = {
    {"bus", "[reset]", "access counts per bus, modeled bus time, longest interrupts-off span"},
    {"mdio", "ADDR REG [VALUE]", "read or write a PHY (0-30) or switch (31) register"},
    {"i2c", "DEV REG [VALUE]", "read or write a byte of an I2C device"},
    {"mmio", "ADDR [VALUE]", "read or write a SoC register"},
    {"gpio", "PIN [LEVEL]",
     "a SoC GPIO pin: direction and level, or the level the board drives on it"},
    {"partner", "PORT [none|MODE[,MODE...]]",
     "the copper link partner: none, all, or modes 10half 10full 100half 100full 1000half "
     "1000full"},
    {"sfp",
     "insert PORT [rate=N] [vendor=.. part=.. rev=.. serial=.. date=.. oui=XX-XX-XX connector=..] "
     "[eeprom=FILE] | remove PORT | PORT",
     "seat or pull an SFP module in the cage"},
    {"fibre", "PORT connected|disconnected", "plug or pull the fibre at the module"},
    {"netdev", "NAME [up|down|absent]",
     "the network interface eth0 to eth5: running, stopped or not registered"},
    {"traffic", "PORT rx_frames=N rx_octets=N tx_frames=N tx_octets=N",
     "traffic through a switch port (the MIB counters count it)"},
    {"ethstats", "[clear]", "the upd_eth_stats calls the Ethernet driver received"},
    {"vtbl", "[stuck|normal|busy N]",
     "VLAN table engine timing: busy for N polls after a command, stuck, or the default"},
    {"vlan", "VID", "the table's entry: valid, members (U untagged, T tagged), egress word"},
    {"hooks", "",
     "call is_switch0_member for ports 0 to 7 and get_switch0_pvid as the Ethernet driver does"},
    {"object", "[hold N]",
     "another holder of the Nth kernel object each load of the module initialises (0: none)"},
    {"poe", "", "the PoE output lines' levels"},
    {"button", "[press|release]", "the reset button (GPIO 12, low while held)"},
    {"interlock", "[1.4|1.5 high|low]",
     "the k72 PoE interlock inputs on expander lines 1.4 and 1.5"},
    {"spi", "[stuck|normal|busy N]",
     "SPI controller timing: busy for N polls after a start, stuck, or the default"},
    {"flash", "[id 0xXXXXXX]", "the SPI flash: its JEDEC id, and what it was last sent"},
};
// The header declares the array without a bound, so code outside this file can't take its sizeof
// and loops with this count instead.
const size_t kHwCommandCount = sizeof kHwCommands / sizeof kHwCommands[0];

namespace {

using Run = int (*)(const CommandCall &c);

// In the order of kHwCommands.
constexpr Run kRuns[] = {
    cmd_bus,    cmd_mdio,   cmd_i2c,     cmd_mmio,      cmd_gpio, cmd_partner, cmd_sfp,
    cmd_fibre,  cmd_netdev, cmd_traffic, cmd_ethstats,  cmd_vtbl, cmd_vlan,    cmd_hooks,
    cmd_object, cmd_poe,    cmd_button,  cmd_interlock, cmd_spi,  cmd_flash,
};
// Catches a missing or extra entry, not two swapped ones: a new command has to go at the same
// position in both tables.
static_assert(sizeof kRuns / sizeof kRuns[0] == sizeof kHwCommands / sizeof kHwCommands[0],
              "one run function per command");

}  // namespace

// The command's own name stays in argv[0], so its arguments start at index 1: `hw mdio 3 1`
// arrives with argc 3 and the register in argv[2].
int CommandShell::run(int argc, const char *const *argv, TextBuffer &out, TextBuffer &err) {
    if (argc < 1) {
        err.put("hw: which part of the board? (help hw lists them)\n");
        return kStatusUnknown;
    }
    for (size_t i = 0; i < kHwCommandCount; ++i)
        if (same(argv[0], kHwCommands[i].name))
            return kRuns[i](CommandCall{*this, kHwCommands[i], argc, argv, out, err});
    return unknown_hw_command(argv[0], err);
}

bool is_hw_command(const char *name) {
    for (size_t i = 0; i < kHwCommandCount; ++i)
        if (same(name, kHwCommands[i].name)) return true;
    return false;
}

// Copies the names into a plain array because nearest_word takes a list of strings, not
// CommandInfo rows. Without a near match the line only points to the help.
int unknown_hw_command(const char *name, TextBuffer &err) {
    const char *names[sizeof kHwCommands / sizeof kHwCommands[0]];
    for (size_t i = 0; i < kHwCommandCount; ++i) names[i] = kHwCommands[i].name;
    err.put("hw: ").put(name).put(": unknown hardware command");
    if (const char *near = nearest_word(name, names, kHwCommandCount))
        err.put(" (did you mean 'hw ").put(near).put("'? help hw lists them)\n");
    else
        err.put(" (help hw lists them)\n");
    return kStatusUnknown;
}

// Adds to sum rather than replacing it, so successive commands accumulate: with 5 reads in sum,
// 100 before and 103 after, sum becomes 8. Both snapshots must come from the same run of the
// counters, with no reset in between.
void CommandShell::add_difference(BusCounters &sum, const BusCounters &before,
                                  const BusCounters &after) {
    for (int i = 0; i < kBusKinds; ++i) {
        sum.reads[i] += after.reads[i] - before.reads[i];
        sum.writes[i] += after.writes[i] - before.writes[i];
        sum.time_ns[i] += after.time_ns[i] - before.time_ns[i];
    }
}

BusCounters CommandShell::module_counters() {
    BusCounters result{};
    // Read under the lock, but not through on_board: reading counts nothing.
    struct Ctx {
        BusCounters *result;
    } ctx{&result};
    // The lambda captures nothing, so the place for the result reaches it through the void
    // pointer.
    host_.with_board([](Board &b, void *p) { *static_cast<Ctx *>(p)->result = b.counters(); },
                     &ctx);
    // What remains is the accesses made outside on_board: 120 reads on the board with 20 in own_
    // gives 100.
    for (int i = 0; i < kBusKinds; ++i) {
        result.reads[i] -= own_.reads[i];
        result.writes[i] -= own_.writes[i];
        result.time_ns[i] -= own_.time_ns[i];
    }
    return result;
}

// own_ has to be zeroed along with the board's counters; a leftover share would be subtracted from
// counts that no longer contain it.
void CommandShell::reset_counters() {
    host_.with_board([](Board &b, void *) { b.reset_counters(); }, nullptr);
    own_ = BusCounters{};
    host_.reset_time_stats();
}

// ---- what the command files share --------------------------------------------

int CommandCall::usage() const {
    err.put("usage: hw ").put(info.name);
    // A command without arguments, such as poe, has an empty usage string and gets no trailing
    // space.
    if (info.usage[0]) err.put(' ').put(info.usage);
    err.put('\n');
    return kStatusUsage;
}

// Opens an error line with the command's name and leaves it open for the caller to continue;
// fail_end supplies the newline and the status.
TextBuffer &CommandCall::fail() const { return err.put("hw ").put(info.name).put(": "); }

int CommandCall::fail_end() const {
    err.put('\n');
    return kStatusFailed;
}

// i indexes argv and must be below argc. `hw vlan 5000` gives "hw vlan: bad VLAN id '5000' (0 to
// 4095)"; a null hint ends the line after the quote.
int CommandCall::bad(const char *what, int i, const char *hint) const {
    fail().put("bad ").put(what).put(" '").put(argv[i]).put('\'');
    if (hint) err.put(' ').put(hint);
    return fail_end();
}

bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the common end, so only two terminators compare
    // equal here: "eth" against "eth0" is false.
    return *a == *b;
}

// On a match, rest points into s just past the prefix ("eth5" with "eth" leaves "5"); on a
// mismatch it is not written.
bool starts(const char *s, const char *prefix, const char **rest) {
    while (*prefix && *s == *prefix) ++s, ++prefix;
    if (*prefix) return false;
    *rest = s;
    return true;
}

// Takes the whole string or nothing: signs, spaces and trailing characters fail, and value is then
// left untouched. A leading zero does not mean octal, so "010" is ten.
bool parse_u64(const char *s, u64 *value) {
    u64 v = 0;
    unsigned base = 10;
    // Requiring a character after the x leaves a bare "0x" in base 10, where the x is refused as a
    // digit.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && s[2]) {
        base = 16;
        s += 2;
    }
    if (!*s) return false;
    for (; *s; ++s) {
        unsigned d;
        if (*s >= '0' && *s <= '9')
            d = static_cast<unsigned>(*s - '0');
        else if (base == 16 && *s >= 'a' && *s <= 'f')
            d = static_cast<unsigned>(*s - 'a' + 10);
        else if (base == 16 && *s >= 'A' && *s <= 'F')
            d = static_cast<unsigned>(*s - 'A' + 10);
        else
            return false;
        // Overflow checked against constants: no 64-bit division at run time.
        constexpr u64 kMax = ~static_cast<u64>(0);
        // Tested before the multiplication, since a wrapped v could not be told from a valid one.
        // In hex, set top four bits would be shifted out; in decimal, 18446744073709551615 still
        // passes and 18446744073709551616 fails on its last digit.
        if (base == 16 ? v > (kMax >> 4) : (v > kMax / 10 || (v == kMax / 10 && d > kMax % 10)))
            return false;
        v = v * base + d;
    }
    *value = v;
    return true;
}

bool parse_u32(const char *s, u32 *value) {
    u64 v;
    // The range check comes before the narrowing, so 4294967296 is refused instead of becoming 0.
    if (!parse_u64(s, &v) || v > 0xFFFFFFFFull) return false;
    *value = static_cast<u32>(v);
    return true;
}

// Returns kStatusOk with t filled in, or a status whose message is already in err, which the
// caller just passes on. t->polls is set only for the Polls kind.
int parse_busy_timing(const CommandCall &c, BusyTiming *t) {
    const char *word = c.argc == 2                              ? c.argv[1]
                       : c.argc == 3 && same(c.argv[1], "busy") ? c.argv[2]
                                                                : nullptr;
    if (!word) return c.usage();
    if (same(word, "stuck") || same(word, "normal")) {
        t->kind = same(word, "stuck") ? BusyTiming::Stuck : BusyTiming::Normal;
        return kStatusOk;
    }
    // A bare number, as in `hw vtbl 5`, gets this far as the word; a count is accepted only after
    // "busy".
    if (c.argc != 3) return c.usage();
    t->kind = BusyTiming::Polls;
    if (!parse_u32(word, &t->polls)) return c.bad("count", 2, "(0 to 4294967295)");
    return kStatusOk;
}

// Returns the port number, or -1 with the error already written, in which case the caller still
// has to return a failure status.
int port_arg(const CommandCall &c, const char *name) {
    int ports = 0;
    c.board([&](Board &b) { ports = kCopperPhys + (b.has_cage() ? 1 : 0); });
    const char *rest;
    // starts must come first, because rest is set only when it succeeds. Exactly one digit may
    // follow, so "eth05" is refused.
    if (starts(name, "eth", &rest) && rest[0] >= '0' && rest[0] < '0' + ports && !rest[1])
        return rest[0] - '0';
    c.fail().put(name).put(": no such port on this board");
    c.fail_end();
    return -1;
}

// The number alone does not decide: port 5 counts as fibre only if the board has the cage.
bool is_fibre_port(const CommandCall &c, int port) {
    constexpr int kFibrePort = 5;  // eth5 on the boards with the cage
    bool cage = false;
    c.board([&](Board &b) { cage = b.has_cage(); });
    return port == kFibrePort && cage;
}

}  // namespace hw
