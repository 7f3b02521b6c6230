// SPDX-License-Identifier: LicenseRef-Proprietary
// led and phy: the write-only LED and power files (no read-back), and the
// PHY mode, verified through autoneg, speed and duplex.
#include "zorvctl/tool.h"

namespace zorvctl {
namespace {

// Sets a port LED's mode, a PHY's power and a PHY's speed mode by writing short numbers as text to
// the module's files. Command words are looked up in constant tables, and arguments are checked
// before the write. LED and power changes end as merely written, while a PHY mode counts as
// verified only after three reads agree with it. Both handlers leave their do-while block at the
// first problem, then print JSON or text and return through finish().
constexpr const char *kNoReadBack = "written; the module gives no read-back";

// Either form is accepted on the command line, but output shows the word: "led last 2" is reported
// as high.
struct LedMode {
    const char *word;
    const char *number;
};
// The LED of switch port 4: its pin driven low or high, or back under the PHY.
constexpr LedMode kLedModes[] = {{"low", "1"}, {"high", "2"}, {"phy", "3"}};

// The speed serves twice: shifted into the number written, and compared as it stands with the
// speed file afterwards.
struct PhyMode {
    const char *word;
    long speed;  // Mb/s
    bool full;
};
constexpr PhyMode kForcedModes[] = {{"10half", 10, false},     {"10full", 10, true},
                                    {"100half", 100, false},   {"100full", 100, true},
                                    {"1000half", 1000, false}, {"1000full", 1000, true}};
// change_sda's number: bit 0 auto-negotiation, bit 4 full duplex, speed << 8.
constexpr unsigned long kSdaAuto = 1;
// 100full becomes 100 << 8 plus 16, which is 25616; 10half is 2560, with both low flags clear.
constexpr unsigned long kSdaFull = 1ul << 4;
constexpr unsigned kSdaSpeedShift = 8;

}  // namespace

// led PORT|last low|high|phy
int cmd_led(Ctx &c, int argc, const char *const *argv) {
    // Both pointers stay null until their argument is accepted, and JSON prints null for them
    // until then.
    const LedMode *mode = nullptr;
    const char *target = nullptr;
    do {
        if (argc != 3) {
            c.usage().add("usage: zorvctl led PORT|last low|high|phy");
            break;
        }
        for (const LedMode &m : kLedModes)
            if (str_eq(argv[2], m.word) || str_eq(argv[2], m.number)) mode = &m;
        if (!mode) {
            c.usage().add("'").add(argv[2]).add("' is not an LED mode (low, high, phy)");
            break;
        }
        const char *path;
        target = argv[1];
        if (str_eq(argv[1], "last")) {
            path = c.tree_path("global/last_led");
        } else {
            unsigned port;
            if (!c.port_arg(argv[1], port)) {
                // Cleared so that JSON does not name a port that was rejected.
                target = nullptr;
                break;
            }
            // Only the last port's led file acts; every other one takes the
            // write and does nothing.
            int next = c.port_exists(port + 1);
            // The result has three meanings: negative ends the command, positive means a higher
            // port exists and this one is refused, and zero marks the last port, whose write goes
            // ahead.
            if (next < 0) break;
            if (next) {
                // The count is needed only to name the right port in the message: with 5 ports, n
                // - 1 gives eth4.
                int n = c.count_ports();
                if (n < 0) break;
                c.refuse()
                    .add(argv[1])
                    .add("'s led file does nothing on this board; eth")
                    .num(n - 1);
                c.msg.add("'s drives the LED of switch port 4 (or use: zorvctl led last MODE)");
                break;
            }
            path = c.port_path(port, "led");
        }
        // Only the first character of the number is copied, so the table's entries must stay
        // single digits.
        char text[4] = {mode->number[0], '\n', '\0', '\0'};
        if (!c.write_text(path, text)) break;
        c.outcome = Outcome::Written;
    } while (false);

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "led");
        j.key("target").str_or_null(target).key("mode").str_or_null(mode ? mode->word : nullptr);
        c.json_end(j);
    } else if (!c.failed()) {
        // Gives "last_led low: ..." for the word last and "eth4 led low: ..." for a port.
        c.out.add(str_eq(target, "last") ? "last_led" : target)
            .add(str_eq(target, "last") ? " " : " led ")
            .add(mode->word)
            .add(": ")
            .add(kNoReadBack)
            .ch('\n');
    }
    return c.finish();
}

// phy PORT power on|off | phy PORT auto|FORCED
int cmd_phy(Ctx &c, int argc, const char *const *argv) {
    // The count is tested first so that argv[2] exists. "phy eth0 power" without on or off still
    // counts as a power command and gets that usage line.
    bool power = argc >= 3 && str_eq(argv[2], "power");
    unsigned port = 0;
    bool have_port = false;
    const char *power_word = nullptr;
    const char *mode_word = nullptr;
    // -1 means not read. A failure part way through the reads leaves the later values negative,
    // and JSON prints null for those alone.
    long autoneg = -1, speed = -1, duplex = -1;
    do {
        if (power) {
            if (argc != 4 || (!str_eq(argv[3], "on") && !str_eq(argv[3], "off"))) {
                c.usage().add("usage: zorvctl phy PORT power on|off");
                break;
            }
            if (!c.port_arg(argv[1], port)) break;
            have_port = true;
            power_word = argv[3];
            if (!c.write_text(c.port_path(port, "power"), str_eq(argv[3], "on") ? "1\n" : "0\n"))
                break;
            c.outcome = Outcome::Written;
            break;
        }
        if (argc != 3) {
            c.usage().add(
                "usage: zorvctl phy PORT power on|off | zorvctl phy PORT auto|SPEEDDUPLEX");
            break;
        }
        // Stays null for auto. From here on, null selects both the number to write and the check
        // made on the read-back.
        const PhyMode *forced = nullptr;
        if (!str_eq(argv[2], "auto")) {
            for (const PhyMode &m : kForcedModes)
                if (str_eq(argv[2], m.word)) forced = &m;
            if (!forced) {
                c.usage().add("'").add(argv[2]).add(
                    "' is not a PHY mode (auto, 10half, 10full, 100half, 100full, ");
                c.msg.add("1000half, 1000full)");
                break;
            }
        }
        // Set once the mode is known to be valid, before the port is looked at, so JSON reports
        // the mode even if the port is then rejected.
        mode_word = argv[2];
        if (!c.port_arg(argv[1], port)) break;
        have_port = true;
        int fibre = c.is_fibre(port);
        // A negative answer means the check itself failed and ends the command; it must be tested
        // first, since it would also pass as true below.
        if (fibre < 0) break;
        if (fibre) {
            c.refuse().add(argv[1]).add(" is the fibre port: its mode follows the SFP module");
            c.cause.add("the module ignores change_sda there");
            break;
        }
        // 1000full gives 256016, and auto gives 1 with no speed bits.
        unsigned long code = forced ? static_cast<unsigned long>(forced->speed) << kSdaSpeedShift |
                                          (forced->full ? kSdaFull : 0)
                                    : kSdaAuto;
        char text[16];
        Text t(text, sizeof text);
        t.unum(code).ch('\n');
        if (!c.write_text(c.port_path(port, "change_sda"), text)) break;
        // The write emptied the link cache: these reads show the PHY now.
        if (!c.read_number(c.port_path(port, "autoneg"), autoneg)) break;
        if (!c.read_number(c.port_path(port, "speed"), speed)) break;
        if (!c.read_number(c.port_path(port, "duplex"), duplex)) break;
        // A forced mode needs all three values to match, so 100full wants autoneg 0, speed 100 and
        // duplex 1. For auto only the autoneg flag is compared, because speed and duplex then
        // depend on the negotiation with the link partner.
        bool took = forced
                        ? autoneg == 0 && speed == forced->speed && duplex == (forced->full ? 1 : 0)
                        : autoneg == 1;
        if (took) {
            c.outcome = Outcome::Verified;
            break;
        }
        // The message carries all three readings, so that a partly applied mode, such as the right
        // speed with the wrong duplex, can be recognised.
        c.not_applied()
            .add(argv[1])
            .add(": ")
            .add(argv[2])
            .add(" not applied: autoneg ")
            .num(autoneg);
        c.msg.add(", speed ").num(speed).add(", duplex ").num(duplex);
        c.cause.add("the PHY did not take the setting");
    } while (false);

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, power ? "phy power" : "phy mode");
        j.key("port");
        json_port(j, have_port, port);
        if (power) {
            j.key("power").str_or_null(power_word);
        } else {
            j.key("mode").str_or_null(mode_word).key("autoneg");
            // The readings are printed even when the mode did not take, so JSON shows the state
            // found, next to the mode asked for.
            if (autoneg >= 0)
                j.boolean(autoneg);
            else
                j.null();
            j.key("speed");
            if (speed >= 0)
                j.num(speed);
            else
                j.null();
            j.key("duplex");
            if (duplex >= 0)
                j.str(duplex ? "full" : "half");
            else
                j.null();
        }
        c.json_end(j);
    } else if (!c.failed()) {
        c.out.add(argv[1]);
        if (power) {
            c.out.add(": PHY power ").add(power_word).add(": ").add(kNoReadBack).ch('\n');
        } else {
            // A verified auto has autoneg 1 and a verified forced mode has 0, so this flag alone
            // picks the wording and whether the mode word follows.
            c.out.add(autoneg ? ": auto-negotiation on" : ": forced ")
                .add(autoneg ? "" : mode_word);
            c.out.add(" (autoneg ").num(autoneg).add(", speed ").num(speed).add(", duplex ");
            c.out.add(duplex ? "full" : "half").add(")\n");
        }
    }
    return c.finish();
}

}  // namespace zorvctl
