// The control commands of the in-kernel board model: the hardware side of
// the board console's "hw" commands, with the same words and the same
// answers, so a scenario script reads the same in the VM as in the console.

#include "kmod/board/board_model.h"

#include "hw/board.h"
#include "hw/board_controls.h"

namespace {

constexpr int kFibrePort = 5;
constexpr int kPorts = 6;
constexpr hw::u32 kMaxMdioAddr = 31;
constexpr hw::u32 kMaxPhyReg = 31;
constexpr hw::u32 kMaxPhyValue = 0xFFFF;
constexpr hw::u32 kMaxI2cDev = 0x7F;
constexpr hw::u32 kMaxI2cByte = 0xFF;
constexpr hw::u32 kButtonGpio = 12;  // low while the button is held
constexpr hw::u32 kMaxFlashId = 0xFFFFFF;
constexpr int kMaxSfpText = 40;

class Out {
public:
    Out(char *buf, unsigned long size) : buf_(buf), size_(size), len_(0) {
        if (size_) buf_[0] = 0;
    }
    template <typename... A>
    void put(const char *fmt, A... args) {
        if (len_ + 1 >= size_) return;
        int n = snprintf(buf_ + len_, size_ - len_, fmt, args...);
        if (n > 0) len_ += static_cast<unsigned long>(n) < size_ - len_ ? n : size_ - len_ - 1;
    }

private:
    char *buf_;
    unsigned long size_;
    unsigned long len_;
};

bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

bool starts(const char *s, const char *prefix, const char **rest) {
    while (*prefix && *s == *prefix) ++s, ++prefix;
    if (*prefix) return false;
    *rest = s;
    return true;
}

// Decimal, or hexadecimal after 0x; the whole word, no sign.
bool parse_u64(const char *s, hw::u64 *value) {
    hw::u64 v = 0;
    unsigned base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && s[2]) {
        base = 16;
        s += 2;
    }
    if (!*s) return false;
    for (; *s; ++s) {
        unsigned d;
        if (*s >= '0' && *s <= '9') d = *s - '0';
        else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
        else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
        else return false;
        // Overflow checked against constants: no 64-bit division, which a
        // 32-bit kernel has no helper for.
        constexpr hw::u64 kMax = ~static_cast<hw::u64>(0);
        if (base == 16 ? v > (kMax >> 4) : (v > kMax / 10 || (v == kMax / 10 && d > kMax % 10)))
            return false;
        v = v * base + d;
    }
    *value = v;
    return true;
}

bool parse_u32(const char *s, hw::u32 max, hw::u32 *value) {
    hw::u64 v;
    if (!parse_u64(s, &v) || v > max) return false;
    *value = static_cast<hw::u32>(v);
    return true;
}

int usage(Out &o, const char *cmd) {
    o.put("hw %s: bad usage\n", cmd);
    return 1;
}

// "eth0" to "eth5"; -1 for anything else.
int port_of(const char *name) {
    const char *rest;
    if (!starts(name, "eth", &rest) || rest[0] < '0' || rest[0] >= '0' + kPorts || rest[1])
        return -1;
    return rest[0] - '0';
}

int port_arg(Out &o, const char *cmd, const char *name, hw::Board &b) {
    int port = port_of(name);
    int ports = b.has_cage() ? kPorts : kPorts - 1;
    if (port < 0 || port >= ports) {
        o.put("hw %s: %s: no such port on this board\n", cmd, name);
        return -1;
    }
    return port;
}

bool is_fibre(hw::Board &b, int port) { return port == kFibrePort && b.has_cage(); }

int cmd_mdio(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 addr, reg, value = 0;
    if (argc != 3 && argc != 4) return usage(o, "mdio");
    if (!parse_u32(argv[1], kMaxMdioAddr, &addr)) return o.put("hw mdio: bad address '%s'\n", argv[1]), 1;
    bool sw = addr == hw::kMdioSwitchAddr;
    if (!parse_u32(argv[2], sw ? 0xFFFFFFFFu : kMaxPhyReg, &reg))
        return o.put("hw mdio: bad register '%s'\n", argv[2]), 1;
    if (argc == 4) {
        if (!parse_u32(argv[3], sw ? 0xFFFFFFFFu : kMaxPhyValue, &value))
            return o.put("hw mdio: bad value '%s'\n", argv[3]), 1;
        b.mdio_write(addr, reg, value);
        return 0;
    }
    value = b.mdio_read(addr, reg);
    o.put(sw ? "0x%08x\n" : "0x%04x\n", value);
    return 0;
}

int cmd_i2c(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 dev, reg, value = 0;
    if (argc != 3 && argc != 4) return usage(o, "i2c");
    if (!parse_u32(argv[1], kMaxI2cDev, &dev)) return o.put("hw i2c: bad device '%s'\n", argv[1]), 1;
    if (!parse_u32(argv[2], kMaxI2cByte, &reg)) return o.put("hw i2c: bad register '%s'\n", argv[2]), 1;
    if (argc == 4) {
        if (!parse_u32(argv[3], kMaxI2cByte, &value)) return o.put("hw i2c: bad value '%s'\n", argv[3]), 1;
        b.i2c_write(dev, reg, value);
        return 0;
    }
    o.put("0x%02x\n", b.i2c_read(dev, reg) & kMaxI2cByte);
    return 0;
}

int cmd_mmio(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 addr, value;
    if (argc != 2 && argc != 3) return usage(o, "mmio");
    if (!parse_u32(argv[1], 0xFFFFFFFFu, &addr)) return o.put("hw mmio: bad address '%s'\n", argv[1]), 1;
    if (argc == 3) {
        if (!parse_u32(argv[2], 0xFFFFFFFFu, &value)) return o.put("hw mmio: bad value '%s'\n", argv[2]), 1;
        b.mmio_write(addr, value);
        return 0;
    }
    o.put("0x%08x\n", b.mmio_read(addr));
    return 0;
}

int cmd_gpio(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 pin, level;
    if (argc != 2 && argc != 3) return usage(o, "gpio");
    if (!parse_u32(argv[1], hw::GpioBank::kPins - 1, &pin))
        return o.put("hw gpio: bad pin '%s' (0 to 31)\n", argv[1]), 1;
    if (argc == 3) {
        if (!parse_u32(argv[2], 1, &level)) return o.put("hw gpio: bad level '%s' (0 or 1)\n", argv[2]), 1;
        b.gpio.set_external_level(pin, level != 0);
        return 0;
    }
    o.put("gpio %u: %s, level %d\n", pin, b.gpio.is_output(pin) ? "output" : "input",
          b.gpio.pin_level(pin) ? 1 : 0);
    return 0;
}

int cmd_button(Out &o, int argc, char **argv, hw::Board &b) {
    if (argc == 1) {
        o.put("button: %s\n", hw::button_held(b) ? "pressed" : "released");
        return 0;
    }
    if (argc != 2 || (!same(argv[1], "press") && !same(argv[1], "release"))) return usage(o, "button");
    if (same(argv[1], "press"))
        hw::press_button(b);
    else
        hw::release_button(b);
    return 0;
}

const char *drive_name(hw::LineDrive d) {
    return d == hw::LineDrive::Low ? "low" : d == hw::LineDrive::High ? "high" : "input (not driven)";
}

int cmd_poe(Out &o, int argc, char **, hw::Board &b) {
    if (argc != 1) return usage(o, "poe");
    if (!b.has_cage()) {
        o.put("eth%u gpio %u: %s\n", hw::kK70PoePort, hw::kK70PoeGpio, drive_name(hw::poe_line(b, hw::kK70PoePort)));
        return 0;
    }
    for (hw::u32 p = 0; p < hw::kExpanderPoePorts; ++p)
        o.put("eth%u line 0.%u: %s\n", p, p, drive_name(hw::poe_line(b, p)));
    return 0;
}

int cmd_interlock(Out &o, int argc, char **argv, hw::Board &b) {
    if (argc == 1) {
        o.put("interlock 1.4: %s, 1.5: %s\n", b.expander.input_level(hw::kInterlockLine14) ? "high" : "low",
              b.expander.input_level(hw::kInterlockLine15) ? "high" : "low");
        return 0;
    }
    if (argc != 3 || (!same(argv[1], "1.4") && !same(argv[1], "1.5")) ||
        (!same(argv[2], "high") && !same(argv[2], "low")))
        return usage(o, "interlock");
    hw::set_interlock(b, same(argv[1], "1.4") ? hw::kInterlockLine14 : hw::kInterlockLine15, same(argv[2], "high"));
    return 0;
}

constexpr int kListedPorts = 8;  // the member field has bits for ports 0 to 7
constexpr int kEgressPorts = 7;  // the egress word has fields for ports 0 to 6
constexpr unsigned kEgressFieldMask = 0x3;
constexpr unsigned kEgressUntagged = 0;
constexpr unsigned kEgressTagged = 2;

int cmd_vlan(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 vid;
    if (argc != 2) return usage(o, "vlan");
    if (!parse_u32(argv[1], hw::VlanTable::kEntries - 1, &vid))
        return o.put("hw vlan: bad VLAN id '%s' (0 to 4095)\n", argv[1]), 1;
    hw::VlanEntry e = b.sw.vlan.entry(vid);
    char ports[kListedPorts + 1];
    for (int p = 0; p < kListedPorts; ++p) {
        if (!((e.members >> p) & 1)) {
            ports[p] = '-';
            continue;
        }
        unsigned eg = p < kEgressPorts ? (e.egress >> (2 * p)) & kEgressFieldMask : kEgressUntagged;
        ports[p] = eg == kEgressUntagged ? 'U' : eg == kEgressTagged ? 'T' : '?';
    }
    ports[kListedPorts] = 0;
    o.put("vlan %u: %s, members 0x%02x %s, egress 0x%04x (words 0x%08x 0x%08x)\n", vid,
          e.valid ? "valid" : "not valid", e.members, ports, e.egress, e.word1, e.word2);
    return 0;
}

using hw::AbilityName;
constexpr const auto &kAbilities = hw::kAbilityNames;

int cmd_partner(Out &o, int argc, char **argv, hw::Board &b) {
    if (argc != 2 && argc != 3) return usage(o, "partner");
    int port = port_arg(o, "partner", argv[1], b);
    if (port < 0) return 1;
    if (is_fibre(b, port))
        return o.put("hw partner: %s is the fibre port (see hw sfp and hw fibre)\n", argv[1]), 1;
    hw::CopperPhy &phy = b.copper[port];
    if (argc == 2) {
        o.put("%s: partner ", argv[1]);
        if (!phy.partner_plugged()) {
            o.put("none");
        } else {
            bool first = true;
            for (const AbilityName &a : kAbilities)
                if (phy.partner_abilities() & a.bit) o.put("%s%s", first ? "" : ",", a.name), first = false;
            if (first) o.put("nothing");
        }
        if (phy.link_up())
            o.put(", link up %u %s\n", phy.link_speed(), phy.link_full_duplex() ? "full" : "half");
        else
            o.put(", link down\n");
        return 0;
    }
    if (same(argv[2], "none")) {
        phy.unplug_partner();
        return 0;
    }
    // A comma-separated list of modes, or "all".
    hw::u8 bits = 0;
    char *p = argv[2];
    while (true) {
        char *end = p;
        while (*end && *end != ',') ++end;
        char saved = *end;
        *end = 0;
        bool known = same(p, "all");
        if (known) bits |= hw::kAbilityAll;
        for (const AbilityName &a : kAbilities)
            if (same(p, a.name)) bits |= a.bit, known = true;
        if (!known) {
            o.put("hw partner: unknown mode '%s' (10half 10full 100half 100full 1000half 1000full, all, none)\n", p);
            return 1;
        }
        if (!saved) break;
        p = end + 1;
    }
    phy.plug_partner(bits);
    return 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// XX-XX-XX or XX:XX:XX, one separator throughout.
bool parse_oui(const char *s, hw::u8 oui[3]) {
    char sep = s[0] && s[1] ? s[2] : 0;
    if (sep != '-' && sep != ':') return false;
    for (int k = 0; k < 3; ++k) {
        const char *p = s + 3 * k;
        int hi = hex_digit(p[0]), lo = hi < 0 ? -1 : hex_digit(p[1]);
        char end = lo < 0 ? 1 : p[2];
        if (lo < 0 || end != (k == 2 ? 0 : sep)) return false;
        oui[k] = static_cast<hw::u8>(hi * 16 + lo);
    }
    return true;
}

// Field values are kept here while the cage copies them into the module's
// memory.
char sfp_text[5][kMaxSfpText];

int cmd_sfp(Out &o, int argc, char **argv, hw::Board &b) {
    if (argc < 2) return usage(o, "sfp");
    bool show = argc == 2;
    const char *name = show ? argv[1] : argc > 2 ? argv[2] : "";
    if (!show && !same(argv[1], "insert") && !same(argv[1], "remove")) return usage(o, "sfp");
    int port = port_arg(o, "sfp", name, b);
    if (port < 0) return 1;
    if (!is_fibre(b, port)) return o.put("hw sfp: %s has no SFP cage\n", name), 1;
    if (show) {
        if (b.cage.seated())
            o.put("%s: module seated, rate byte %u", name, b.cage.nominal_rate());
        else
            o.put("%s: cage empty", name);
        o.put(", fibre %s, link %s\n", b.cage.fibre_connected() ? "connected" : "disconnected",
              b.fibre.link_up() ? "up" : "down");
        return 0;
    }
    if (same(argv[1], "remove")) {
        if (argc != 3) return usage(o, "sfp");
        b.cage.remove();
        return 0;
    }
    static const char *const keys[] = {"vendor=", "part=", "rev=", "serial=", "date="};
    hw::SfpModuleFields f;
    for (int i = 3; i < argc; ++i) {
        const char *value;
        hw::u32 n;
        bool known = false;
        for (int k = 0; k < 5; ++k) {
            if (!starts(argv[i], keys[k], &value)) continue;
            known = true;
            snprintf(sfp_text[k], sizeof(sfp_text[k]), "%s", value);
        }
        if (starts(argv[i], "rate=", &value)) {
            if (!parse_u32(value, 0xFF, &n))
                return o.put("hw sfp insert: bad rate '%s' (the nominal-rate byte, 0 to 255)\n", value), 1;
            f.nominal_rate = static_cast<hw::u8>(n);
            known = true;
        }
        if (starts(argv[i], "connector=", &value)) {
            if (same(value, "SC") || same(value, "sc")) f.connector = hw::kSfpConnectorSc;
            else if (same(value, "LC") || same(value, "lc")) f.connector = hw::kSfpConnectorLc;
            else if (parse_u32(value, 0xFF, &n)) f.connector = static_cast<hw::u8>(n);
            else return o.put("hw sfp insert: bad connector '%s' (SC, LC or a code 0 to 255)\n", value), 1;
            known = true;
        }
        if (starts(argv[i], "oui=", &value)) {
            if (!parse_oui(value, f.oui)) return o.put("hw sfp insert: bad oui '%s' (XX-XX-XX)\n", value), 1;
            known = true;
        }
        if (!known) {
            o.put("hw sfp insert: bad field '%s' (rate= vendor= part= rev= serial= date= oui= connector=)\n",
                  argv[i]);
            return 1;
        }
    }
    const char **texts[] = {&f.vendor, &f.part, &f.rev, &f.serial, &f.date};
    for (int k = 0; k < 5; ++k) *texts[k] = nullptr;
    for (int i = 3; i < argc; ++i)
        for (int k = 0; k < 5; ++k) {
            const char *value;
            if (starts(argv[i], keys[k], &value)) *texts[k] = sfp_text[k];
        }
    b.cage.insert(f);
    return 0;
}

int cmd_fibre(Out &o, int argc, char **argv, hw::Board &b) {
    if (argc != 3 || (!same(argv[2], "connected") && !same(argv[2], "disconnected"))) return usage(o, "fibre");
    int port = port_arg(o, "fibre", argv[1], b);
    if (port < 0) return 1;
    if (!is_fibre(b, port)) return o.put("hw fibre: %s is not the fibre port\n", argv[1]), 1;
    b.cage.connect_fibre(same(argv[2], "connected"));
    return 0;
}

int cmd_traffic(Out &o, int argc, char **argv, hw::Board &b) {
    static const char *const keys[] = {"rx_frames=", "rx_octets=", "tx_frames=", "tx_octets="};
    if (argc < 3) return usage(o, "traffic");
    int port = port_arg(o, "traffic", argv[1], b);
    if (port < 0) return 1;
    hw::u64 v[4] = {0, 0, 0, 0};
    for (int i = 2; i < argc; ++i) {
        int k = -1;
        const char *value = nullptr;
        for (int j = 0; j < 4; ++j)
            if (starts(argv[i], keys[j], &value)) k = j;
        hw::u64 n;
        bool frames = k == 0 || k == 2;
        if (k < 0 || !parse_u64(value, &n) || (frames && n > 0xFFFFFFFFull)) {
            o.put("hw traffic: bad count '%s' (rx_frames= rx_octets= tx_frames= tx_octets=)\n", argv[i]);
            return 1;
        }
        v[k] = n;
    }
    b.sw.mib.add_traffic(static_cast<hw::u32>(port), static_cast<hw::u32>(v[0]), v[1],
                         static_cast<hw::u32>(v[2]), v[3]);
    return 0;
}

int cmd_ethstats(Out &o, int argc, char **argv, hw::Board &b) {
    bool clear = argc == 2 && same(argv[1], "clear");
    if (argc != 1 && !clear) return usage(o, "ethstats");
    if (clear) {
        b.eth.clear();
        return 0;
    }
    if (b.eth.total() == 0) return o.put("no calls\n"), 0;
    if (b.eth.total() > b.eth.held())
        o.put("(%llu earlier calls dropped)\n", static_cast<unsigned long long>(b.eth.total() - b.eth.held()));
    for (hw::u32 i = 0; i < b.eth.held(); ++i) {
        const hw::EthStatsCall &k = b.eth.at(i);
        o.put("upd_eth_stats(%u, %u, %u, %u, %u, %u, %u, %u, %u)\n", k.port, k.rx_frames, k.rx_octets,
              k.rx_zero0, k.rx_zero1, k.tx_frames, k.tx_octets, k.tx_zero0, k.tx_zero1);
    }
    return 0;
}

int cmd_bus(Out &o, int argc, char **argv, hw::Board &b) {
    if (argc == 2 && same(argv[1], "reset")) {
        b.reset_counters();
        return 0;
    }
    if (argc != 1) return usage(o, "bus");
    static const char *const names[hw::kBusKinds] = {"mdio", "i2c", "mmio"};
    const hw::BusCounters &n = b.counters();
    o.put("bus   reads    writes   bus time\n");
    for (int i = 0; i < hw::kBusKinds; ++i)
        o.put("%-5s %-8llu %-8llu %llu ns\n", names[i], static_cast<unsigned long long>(n.reads[i]),
              static_cast<unsigned long long>(n.writes[i]), static_cast<unsigned long long>(n.time_ns[i]));
    return 0;
}

int cmd_spi(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 n;
    if (argc == 1) {
        o.put("spi: %s, %u transactions, %u starts ignored, %u without the flash selected\n",
              b.spi.stuck() ? "stuck" : b.spi.busy() ? "busy" : "idle", static_cast<unsigned>(b.spi.starts()),
              static_cast<unsigned>(b.spi.ignored_starts()), static_cast<unsigned>(b.spi.unselected_starts()));
        return 0;
    }
    if (argc == 3 && same(argv[1], "busy") && same(argv[2], "stuck")) {
        b.spi.set_stuck(true);
    } else if (argc == 3 && same(argv[1], "busy") && same(argv[2], "normal")) {
        b.spi.set_stuck(false);
    } else if (argc == 3 && same(argv[1], "busy") && parse_u32(argv[2], 0xFFFFFFFFu, &n)) {
        b.spi.set_busy_reads(n);
    } else {
        return usage(o, "spi");
    }
    return 0;
}

int cmd_flash(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 id;
    if (argc == 1) {
        const hw::SpiNorFlash &f = b.flash;
        o.put("flash: id 0x%06x, %u transactions", f.id(), static_cast<unsigned>(f.transactions()));
        if (f.transactions()) {
            o.put(", last sent:");
            for (hw::size_t i = 0; i < f.last_mosi_len(); ++i) o.put(" %02x", f.last_mosi()[i]);
        }
        o.put("\n");
        return 0;
    }
    if (argc != 3 || !same(argv[1], "id") || !parse_u32(argv[2], kMaxFlashId, &id)) return usage(o, "flash");
    b.flash.set_id(id);
    return 0;
}

int cmd_vtbl(Out &o, int argc, char **argv, hw::Board &b) {
    hw::u32 n;
    hw::VlanTable &t = b.sw.vlan;
    if (argc == 1) {
        o.put("vtbl: %s, busy for %u reads\n", t.stuck() ? "stuck" : "normal", t.busy_reads());
        return 0;
    }
    if (argc == 2 && same(argv[1], "stuck")) {
        t.set_stuck(true);
    } else if (argc == 2 && same(argv[1], "normal")) {
        t.set_stuck(false);
        t.set_busy_reads(hw::VlanTable::kDefaultBusyReads);
    } else if (argc == 3 && same(argv[1], "busy") && parse_u32(argv[2], 0xFFFFFFFFu, &n)) {
        t.set_stuck(false);
        t.set_busy_reads(n);
    } else {
        return usage(o, "vtbl");
    }
    return 0;
}

struct Command {
    const char *name;
    int (*run)(Out &o, int argc, char **argv, hw::Board &b);
};

constexpr Command kCommands[] = {
    {"mdio", cmd_mdio},       {"i2c", cmd_i2c},         {"mmio", cmd_mmio},
    {"gpio", cmd_gpio},       {"button", cmd_button},   {"partner", cmd_partner},
    {"sfp", cmd_sfp},         {"fibre", cmd_fibre},     {"traffic", cmd_traffic},
    {"ethstats", cmd_ethstats}, {"bus", cmd_bus},       {"spi", cmd_spi},
    {"flash", cmd_flash},     {"vtbl", cmd_vtbl},       {"poe", cmd_poe},
    {"interlock", cmd_interlock}, {"vlan", cmd_vlan},
};

}  // namespace

extern "C" int zb_command(int argc, char **argv, char *out, unsigned long size) {
    Out o(out, size);
    if (argc < 1) return -1;
    for (const Command &c : kCommands)
        if (same(argv[0], c.name)) return c.run(o, argc, argv, zb_board());
    return -1;
}
