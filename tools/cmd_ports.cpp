// Port hardware: copper link partners, the SFP cage and its module, the
// fibre, network interfaces, switch traffic and what the Ethernet driver got.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/console.h"

namespace console {
namespace {

// Turns port commands into changes of the simulated board, or into text describing it. A handler
// that takes a port resolves the name with port_arg and enters the board through Console::hw only
// after its arguments have passed, so a rejected command leaves the board as it was. is_fibre
// splits the ports: partner refuses the fibre port and uses the copper array, while sfp and fibre
// refuse the others and share the single cage. netdev goes to the simulator by interface name
// instead, and ethstats reads back recorded driver calls.
constexpr int kFibrePort = 5;  // eth5 on the boards with the cage

using hw::AbilityName;
constexpr const auto &kAbilities = hw::kAbilityNames;

// Names come out in table order, whatever order they were typed in. No bits gives "nothing", which
// is distinct from the "none" that partner prints when no partner is plugged.
std::string ability_list(hw::u8 bits) {
    std::string s;
    for (const AbilityName &a : kAbilities)
        if (bits & a.bit) s += (s.empty() ? "" : ",") + std::string(a.name);
    return s.empty() ? "nothing" : s;
}

// A port by its tree name; reports and returns -1 when it is none.
int port_arg(Console &c, const std::string &cmd, const std::string &name) {
    int port = port_by_name(c, name);
    if (port < 0) c.err(cmd + ": " + name + ": no such port on this board");
    return port;
}

// The port number alone does not decide: on K70 port 5 is treated as copper, so partner accepts it
// and the cage commands refuse it.
bool is_fibre(Console &c, int port) { return port == kFibrePort && c.sim().config().variant != hw::Variant::K70; }

// Words 0 and 1 are "hw" and "partner", so three words show the port and a fourth sets its
// partner.
int partner(Console &c, const CommandLine &line) {
    if (line.words.size() != 3 && line.words.size() != 4) return usage_error(c, "hw partner");
    int port = port_arg(c, "hw partner", line.words[2]);
    if (port < 0) return 1;
    if (is_fibre(c, port)) {
        c.err("hw partner: " + line.words[2] + " is the fibre port (see hw sfp and hw fibre)");
        return 1;
    }
    if (line.words.size() == 3) {
        std::string text;
        c.hw([&](hw::Board &b) {
            hw::CopperPhy &phy = b.copper[port];
            text = line.words[2] + ": partner " +
                   (phy.partner_plugged() ? ability_list(phy.partner_abilities()) : std::string("none"));
            if (phy.link_up())
                text += ", link up " + std::to_string(phy.link_speed()) + (phy.link_full_duplex() ? " full" : " half");
            else
                text += ", link down";
        });
        c.out(text + "\n");
        return 0;
    }
    const std::string &modes = line.words[3];
    // Tested against the whole argument before the list is split, because it unplugs the partner
    // instead of giving it modes.
    if (modes == "none") {
        c.hw([&](hw::Board &b) { b.copper[port].unplug_partner(); });
        return 0;
    }
    hw::u8 bits = 0;
    size_t start = 0;
    // For "100full,1000full" the first comma is at 7, so the second item starts at 8 and ends the
    // loop by having no comma. The <= lets an empty item after a trailing comma be seen and
    // refused as unknown.
    while (start <= modes.size()) {
        size_t comma = modes.find(',', start);
        std::string one = modes.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const AbilityName &a : kAbilities) {
            if (one == a.name) {
                bits |= a.bit;
                known = true;
            }
        }
        // Bits are ORed together, so "all" may stand beside other modes and repeated modes do no
        // harm.
        if (one == "all") {
            bits |= hw::kAbilityAll;
            known = true;
        }
        if (!known) {
            c.err("hw partner: unknown mode '" + one + "' (10half 10full 100half 100full 1000half 1000full, all, none)");
            return 1;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Reached only when the whole list is known; one bad mode returns earlier with the old partner
    // still in place.
    c.hw([&](hw::Board &b) { b.copper[port].plug_partner(bits); });
    return 0;
}

// Fills oui only on success, so a failed parse leaves the caller's bytes alone.
bool parse_oui(const std::string &s, hw::u8 oui[3]) {
    unsigned v[3];
    char sep1, sep2, tail;
    // The last %c exists to catch trailing text: "00-1B-21" converts five items and passes,
    // "00-1B-21x" converts six and is refused. Both separators must be the same, so "00-1B:21"
    // fails on the next line.
    if (sscanf(s.c_str(), "%2x%c%2x%c%2x%c", &v[0], &sep1, &v[1], &sep2, &v[2], &tail) != 5) return false;
    if (sep1 != sep2 || (sep1 != '-' && sep1 != ':')) return false;
    for (int i = 0; i < 3; ++i) oui[i] = static_cast<hw::u8>(v[i]);
    return true;
}

// Names match in full upper or full lower case; "Lc" falls through to the number parser and is
// refused there.
bool parse_connector(const std::string &s, hw::u8 &code) {
    if (s == "SC" || s == "sc") {
        code = hw::kSfpConnectorSc;
        return true;
    }
    if (s == "LC" || s == "lc") {
        code = hw::kSfpConnectorLc;
        return true;
    }
    unsigned v;
    if (!parse_u32(s, v) || v > 0xFF) return false;
    code = static_cast<hw::u8>(v);
    return true;
}

// Collects the KEY=VALUE words first and checks them afterwards, so their order does not matter.
// The caller has already checked the port and that it has a cage.
int sfp_insert(Console &c, const CommandLine &line) {
    static const char *const keys[] = {"rate", "vendor", "part", "rev", "serial", "date", "oui", "connector", "eeprom"};
    std::map<std::string, std::string> given;
    for (size_t i = 4; i < line.words.size(); ++i) {
        const std::string &w = line.words[i];
        size_t eq = w.find('=');
        // Only the first '=' splits the word, so a value may contain more of them. Without any,
        // the key is the whole word and the check below refuses it.
        std::string key = w.substr(0, eq);
        bool known = false;
        for (const char *k : keys) known = known || key == k;
        if (eq == std::string::npos || !known) {
            c.err("hw sfp insert: bad field '" + w + "' (rate= vendor= part= rev= serial= date= oui= connector= eeprom=)");
            return 1;
        }
        // A key given twice keeps its last value.
        given[key] = w.substr(eq + 1);
    }
    // An image supplies the memory's bytes itself, so single fields beside it would conflict and
    // are refused.
    if (given.count("eeprom")) {
        if (given.size() > 1) {
            c.err("hw sfp insert: eeprom= takes the whole memory; give no other field");
            return 1;
        }
        const std::string &file = given["eeprom"];
        // Opening a stream need not set errno, so it is cleared first; otherwise an old error
        // could be reported as the reason.
        errno = 0;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            c.err("hw sfp insert: " + file + ": " + (errno ? std::strerror(errno) : "cannot open"));
            return 1;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The sizes in the message are written out, so they must follow these two constants.
        if (bytes.size() != hw::kSfpIdSize && bytes.size() != hw::kSfpA0Size) {
            c.err("hw sfp insert: " + file + ": " + std::to_string(bytes.size()) +
                  " bytes; an image has 96 or 256");
            return 1;
        }
        c.hw([&](hw::Board &b) {
            b.cage.insert_image(reinterpret_cast<const hw::u8 *>(bytes.data()), bytes.size());
        });
        return 0;
    }
    hw::SfpModuleFields f;
    unsigned rate;
    // rate is set only when the key was given, which is why the assignment below repeats the count
    // test.
    if (given.count("rate") && (!parse_u32(given["rate"], rate) || rate > 0xFF)) {
        c.err("hw sfp insert: bad rate '" + given["rate"] + "' (the nominal-rate byte, 0 to 255)");
        return 1;
    }
    if (given.count("rate")) f.nominal_rate = static_cast<hw::u8>(rate);
    if (given.count("oui") && !parse_oui(given["oui"], f.oui)) {
        c.err("hw sfp insert: bad oui '" + given["oui"] + "' (XX-XX-XX)");
        return 1;
    }
    if (given.count("connector") && !parse_connector(given["connector"], f.connector)) {
        c.err("hw sfp insert: bad connector '" + given["connector"] + "' (SC, LC or a code 0 to 255)");
        return 1;
    }
    // Fields not given keep the defaults of SfpModuleFields. The strings live in given until this
    // function returns, so these pointers are still valid during the insert.
    if (given.count("vendor")) f.vendor = given["vendor"].c_str();
    if (given.count("part")) f.part = given["part"].c_str();
    if (given.count("rev")) f.rev = given["rev"].c_str();
    if (given.count("serial")) f.serial = given["serial"].c_str();
    if (given.count("date")) f.date = given["date"].c_str();
    c.hw([&](hw::Board &b) { b.cage.insert(f); });
    return 0;
}

int sfp(Console &c, const CommandLine &line) {
    if (line.words.size() < 3) return usage_error(c, "hw sfp");
    // With three words the third is the port to show, so "hw sfp insert" without a port is looked
    // up as a port called "insert".
    bool show = line.words.size() == 3;
    const std::string &action = show ? "" : line.words[2];
    const std::string &name = show ? line.words[2] : line.words.size() > 3 ? line.words[3] : "";
    if (!show && action != "insert" && action != "remove") return usage_error(c, "hw sfp");
    if (name.empty()) return usage_error(c, "hw sfp");
    int port = port_arg(c, "hw sfp", name);
    if (port < 0) return 1;
    if (!is_fibre(c, port)) {
        c.err("hw sfp: " + name + " has no SFP cage");
        return 1;
    }
    if (show) {
        std::string text;
        c.hw([&](hw::Board &b) {
            if (b.cage.seated())
                text = name + ": module seated, rate byte " + std::to_string(b.cage.nominal_rate());
            else
                text = name + ": cage empty";
            text += std::string(", fibre ") + (b.cage.fibre_connected() ? "connected" : "disconnected");
            text += std::string(", link ") + (b.fibre.link_up() ? "up" : "down");
        });
        c.out(text + "\n");
        return 0;
    }
    // Goes before the word count check because an insert may carry any number of fields, while a
    // remove takes exactly four words.
    if (action == "insert") return sfp_insert(c, line);
    if (line.words.size() != 4) return usage_error(c, "hw sfp");
    c.hw([&](hw::Board &b) { b.cage.remove(); });
    return 0;
}

int fibre(Console &c, const CommandLine &line) {
    if (line.words.size() != 4 || (line.words[3] != "connected" && line.words[3] != "disconnected"))
        return usage_error(c, "hw fibre");
    int port = port_arg(c, "hw fibre", line.words[2]);
    if (port < 0) return 1;
    if (!is_fibre(c, port)) {
        c.err("hw fibre: " + line.words[2] + " is not the fibre port");
        return 1;
    }
    bool connected = line.words[3] == "connected";
    c.hw([&](hw::Board &b) { b.cage.connect_fibre(connected); });
    return 0;
}

// The name is not checked against the board's ports, so an interface the board does not have can
// be made too.
int netdev(Console &c, const CommandLine &line) {
    if (line.words.size() != 3 && line.words.size() != 4) return usage_error(c, "hw netdev");
    const std::string &name = line.words[2];
    sim::Sim &s = c.sim();
    if (line.words.size() == 3) {
        if (!s.netdev_exists(name))
            c.out(name + ": absent\n");
        else
            c.out(name + ": carrier " + (s.netdev_carrier(name) ? "on" : "off") + "\n");
        return 0;
    }
    const std::string &state = line.words[3];
    if (state == "absent") {
        // Removing an interface that is not there is a silent success, so the command can be
        // repeated.
        if (s.netdev_exists(name)) s.netdev_remove(name);
    } else if (state == "up" || state == "down") {
        bool running = state == "up";
        // "up" and "down" register a missing interface directly in the wanted state; an existing
        // one only changes its running state.
        if (s.netdev_exists(name))
            s.netdev_set_running(name, running);
        else
            s.netdev_add(name, running);
    } else {
        return usage_error(c, "hw netdev");
    }
    return 0;
}

// Needs at least one count; those left out stay 0, and a count given twice keeps its last value.
int traffic(Console &c, const CommandLine &line) {
    if (line.words.size() < 4) return usage_error(c, "hw traffic");
    int port = port_arg(c, "hw traffic", line.words[2]);
    if (port < 0) return 1;
    static const char *const keys[] = {"rx_frames", "rx_octets", "tx_frames", "tx_octets"};
    unsigned long long v[4] = {0, 0, 0, 0};
    for (size_t i = 3; i < line.words.size(); ++i) {
        const std::string &w = line.words[i];
        size_t eq = w.find('=');
        int k = -1;
        // k becomes the index into keys and v, or stays -1 for an unknown name.
        for (int j = 0; j < 4; ++j)
            if (w.substr(0, eq) == keys[j]) k = j;
        unsigned long long n;
        // Indexes 0 and 2 are the frame counts, which are narrowed to 32 bits below, so 4294967296
        // is refused for them but accepted for octets.
        bool frames = k == 0 || k == 2;
        if (eq == std::string::npos || k < 0 || !parse_u64(w.substr(eq + 1), n) || (frames && n > 0xFFFFFFFFull)) {
            c.err("hw traffic: bad count '" + w + "' (rx_frames= rx_octets= tx_frames= tx_octets=)");
            return 1;
        }
        v[k] = n;
    }
    c.hw([&](hw::Board &b) {
        // The argument order is that of keys, so the two must be changed together.
        b.sw.mib.add_traffic(static_cast<hw::u32>(port), static_cast<hw::u32>(v[0]), v[1],
                             static_cast<hw::u32>(v[2]), v[3]);
    });
    return 0;
}

// Runs clearing and listing in one callback; after a clear the text stays empty.
int ethstats(Console &c, const CommandLine &line) {
    bool clear = line.words.size() == 3 && line.words[2] == "clear";
    if (line.words.size() != 2 && !clear) return usage_error(c, "hw ethstats");
    std::string text;
    c.hw([&](hw::Board &b) {
        if (clear) {
            b.eth.clear();
            return;
        }
        // The log can hold fewer calls than were made: with a total of 70 and 64 held, the first
        // line reports 6 dropped.
        if (b.eth.total() > b.eth.held())
            text += "(" + std::to_string(b.eth.total() - b.eth.held()) + " earlier calls dropped)\n";
        for (hw::u32 i = 0; i < b.eth.held(); ++i) {
            const hw::EthStatsCall &k = b.eth.at(i);
            // Nine 32-bit numbers of up to 10 digits plus the fixed text make at most 122
            // characters, so a line fits.
            char buf[160];
            snprintf(buf, sizeof buf, "upd_eth_stats(%u, %u, %u, %u, %u, %u, %u, %u, %u)\n", k.port, k.rx_frames,
                     k.rx_octets, k.rx_zero0, k.rx_zero1, k.tx_frames, k.tx_octets, k.tx_zero0, k.tx_zero1);
            text += buf;
        }
        if (b.eth.total() == 0) text = "no calls\n";
    });
    c.out(text);
    return 0;
}

}  // namespace

void register_port_commands(Console &c) {
    c.add({"hw partner", "PORT [none|MODE[,MODE...]]",
           "the copper link partner: none, all, or modes 10half 10full 100half 100full 1000half 1000full",
           partner});
    c.add({"hw sfp", "insert PORT [rate=N] [vendor=.. part=.. rev=.. serial=.. date=.. oui=XX-XX-XX connector=..] "
                     "[eeprom=FILE] | remove PORT | PORT",
           "seat or pull an SFP module in the cage", sfp});
    c.add({"hw fibre", "PORT connected|disconnected", "plug or pull the fibre at the module", fibre});
    c.add({"hw netdev", "NAME [up|down|absent]", "the network interface: running, stopped or not registered", netdev});
    c.add({"hw traffic", "PORT rx_frames=N rx_octets=N tx_frames=N tx_octets=N",
           "traffic through a switch port (the MIB counters count it)", traffic});
    c.add({"hw ethstats", "[clear]", "the upd_eth_stats calls the Ethernet driver received", ethstats});
}

}  // namespace console
