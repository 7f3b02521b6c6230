// SPDX-License-Identifier: LicenseRef-Proprietary
// hw partner, hw sfp, hw fibre, hw netdev, hw traffic, hw ethstats: copper
// link partners, the SFP cage and its module, the fibre, network
// interfaces, switch traffic and what the Ethernet driver got.
#include "hw/command_call.h"
#include "hw/sfp_default_module.h"

namespace hw {

namespace {

// Names come out in the order of kAbilityNames, with a comma before each but the first. When no
// bit matches, first is still true at the end and "nothing" is printed, so a plugged partner
// without abilities differs from "none".
void put_abilities(TextBuffer &t, u8 bits) {
    bool first = true;
    for (const AbilityName &a : kAbilityNames) {
        if (!(bits & a.bit)) continue;
        if (!first) t.put(',');
        t.put(a.name);
        first = false;
    }
    if (first) t.put("nothing");
}

// The part of s up to the next comma (or its end) equals word.
bool piece_is(const char *s, const char *end, const char *word) {
    while (s < end && *word && *s == *word) ++s, ++word;
    // Both must run out together: "10" against "10full" leaves part of the word over, and
    // "10fullx" leaves part of the piece over, so neither matches.
    return s == end && !*word;
}

}  // namespace

int cmd_partner(const CommandCall &c) {
    if (c.argc != 2 && c.argc != 3) return c.usage();
    const char *name = c.argv[1];
    int port = port_arg(c, name);
    if (port < 0) return kStatusFailed;
    // The copper array is indexed with this port further down, so the fibre port has to be turned
    // away first.
    if (is_fibre_port(c, port)) {
        c.fail().put(name).put(" is the fibre port (see hw sfp and hw fibre)");
        return c.fail_end();
    }
    if (c.argc == 2) {
        c.board([&](Board &b) {
            CopperPhy &phy = b.copper[port];
            c.out.put(name).put(": partner ");
            if (phy.partner_plugged())
                put_abilities(c.out, phy.partner_abilities());
            else
                c.out.put("none");
            if (phy.link_up())
                c.out.put(", link up ")
                    .dec(phy.link_speed())
                    .put(phy.link_full_duplex() ? " full" : " half");
            else
                c.out.put(", link down");
            c.out.put('\n');
        });
        return kStatusOk;
    }
    const char *modes = c.argv[2];
    // The word "none" unplugs only as the whole argument; inside a list it is looked up like any
    // other mode name.
    if (same(modes, "none")) {
        c.board([&](Board &b) { b.copper[port].unplug_partner(); });
        return kStatusOk;
    }
    // A comma-separated list of modes, or "all".
    u8 bits = 0;
    // Each pass handles the piece from p up to end. For "10half,100full" the first pass sees
    // "10half" and the second starts just after the comma. An empty piece, as after the comma in
    // "10full,", matches no name and is reported as an unknown mode.
    for (const char *p = modes;;) {
        const char *end = p;
        while (*end && *end != ',') ++end;
        bool known = piece_is(p, end, "all");
        if (known) bits |= kAbilityAll;
        for (const AbilityName &a : kAbilityNames)
            if (piece_is(p, end, a.name)) bits |= a.bit, known = true;
        if (!known) {
            c.fail().put("unknown mode '");
            // The piece is not NUL-terminated when a comma follows it, so it is copied one
            // character at a time up to end.
            for (const char *q = p; q < end; ++q) c.err.put(*q);
            c.err.put("' (10half 10full 100half 100full 1000half 1000full, all, none)");
            return c.fail_end();
        }
        // The end of the text is tested before stepping over the separator; otherwise p would move
        // past the terminating NUL.
        if (!*end) break;
        p = end + 1;
    }
    // The partner is plugged only after the whole list has been accepted, so an unknown mode
    // anywhere leaves the present partner as it was.
    c.board([&](Board &b) { b.copper[port].plug_partner(bits); });
    return kStatusOk;
}

namespace {

int hex_digit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// XX-XX-XX or XX:XX:XX, one separator throughout.
bool parse_oui(const char *s, u8 oui[3]) {
    // The third character is read only when the first two exist, so a short word is not read past
    // its end; it gives 0 here, which the next line refuses.
    const char sep = s[0] && s[1] ? s[2] : 0;
    if (sep != '-' && sep != ':') return false;
    for (int k = 0; k < 3; ++k) {
        const char *p = s + 3 * k;
        const int hi = hex_digit(p[0]);
        const int lo = hi < 0 ? -1 : hex_digit(p[1]);
        // The tests stop at the first character that does not fit, so nothing beyond the NUL is
        // read. The groups start at offsets 0, 3 and 6, and the last must be followed by the NUL.
        // "00-1B:2C" fails in the second group because its separator differs from the first.
        if (lo < 0 || p[2] != (k == 2 ? 0 : sep)) return false;
        // For "1B" this gives 1 * 16 + 11 = 27. Bytes are stored as they are parsed, so a failure
        // in a later group leaves oui partly written and the caller must drop it.
        oui[k] = static_cast<u8>(hi * 16 + lo);
    }
    return true;
}

// The names are tried before the number, and *code is written only when true is returned.
bool parse_connector(const char *s, u8 *code) {
    u32 v;
    if (same(s, "SC") || same(s, "sc"))
        *code = kSfpConnectorSc;
    else if (same(s, "LC") || same(s, "lc"))
        *code = kSfpConnectorLc;
    else if (parse_u32(s, &v) && v <= 0xFF)
        *code = static_cast<u8>(v);
    else
        return false;
    return true;
}

// The enumerators index both kSfpKeyNames and the given[] array of sfp_insert, so their order must
// match the names. kSfpKeys stays last because it is the count.
enum SfpKey { kRate, kVendor, kPart, kRev, kSerial, kDate, kOui, kConnector, kEeprom, kSfpKeys };
constexpr const char *kSfpKeyNames[kSfpKeys] = {"rate", "vendor", "part",      "rev",   "serial",
                                                "date", "oui",    "connector", "eeprom"};

// Used instead of fail() so that the line names the insert action too; fail_end() still has to end
// it.
TextBuffer &insert_fail(const CommandCall &c) { return c.err.put("hw sfp insert: "); }

int sfp_image(const CommandCall &c, const char *file) {
    u8 image[kSfpA0Size];
    // The size returned is that of the whole file, which may be more than the buffer took. A
    // 300-byte file fills all of image, yet the size check below refuses it, so a cut-off image is
    // never inserted.
    long size = c.shell.host().read_file(file, image, sizeof image);
    if (size < 0) {
        insert_fail(c).put(file).put(": ").put(c.shell.host().error_text(size));
        return c.fail_end();
    }
    if (static_cast<size_t>(size) != kSfpIdSize && static_cast<size_t>(size) != kSfpA0Size) {
        insert_fail(c)
            .put(file)
            .put(": ")
            .dec(static_cast<u64>(size))
            .put(" bytes; an image has 96 or 256");
        return c.fail_end();
    }
    c.board([&](Board &b) { b.cage.insert_image(image, static_cast<size_t>(size)); });
    return kStatusOk;
}

int sfp_insert(const CommandCall &c) {
    // The last value given for each field.
    const char *given[kSfpKeys] = {};
    // Counts different fields, not words: `rate=1 rate=2` makes one. The eeprom rule below depends
    // on this, so a repeated eeprom= is accepted and the last file wins.
    int distinct = 0;
    // Fields start at word 3, after "sfp", "insert" and the port name.
    for (int i = 3; i < c.argc; ++i) {
        const char *w = c.argv[i];
        int key = -1;
        const char *value = nullptr;
        for (int k = 0; k < kSfpKeys && key < 0; ++k) {
            const char *rest;
            // The '=' must come right after the name, so "revision=A" does not pass as "rev". An
            // empty value still gives a non-null pointer, so `vendor=` counts as given.
            if (starts(w, kSfpKeyNames[k], &rest) && *rest == '=') key = k, value = rest + 1;
        }
        if (key < 0) {
            insert_fail(c)
                .put("bad field '")
                .put(w)
                .put("' (rate= vendor= part= rev= serial= date= oui= connector= eeprom=)");
            return c.fail_end();
        }
        if (!given[key]) ++distinct;
        given[key] = value;
    }
    if (given[kEeprom]) {
        if (distinct > 1) {
            insert_fail(c).put("eeprom= takes the whole memory; give no other field");
            return c.fail_end();
        }
        return sfp_image(c, given[kEeprom]);
    }
    // Without any of its identity a module is the board's stock one.
    const bool identity = given[kVendor] || given[kPart] || given[kRev] || given[kSerial] ||
                          given[kDate] || given[kOui];
    // Rate and connector are not part of the identity: `rate=12` alone changes the rate of the
    // stock module, while adding `vendor=X` starts from default fields and takes nothing from the
    // stock one.
    SfpModuleFields f = identity ? SfpModuleFields{} : sfp_default_module();
    u32 rate;
    if (given[kRate]) {
        if (!parse_u32(given[kRate], &rate) || rate > 0xFF) {
            insert_fail(c)
                .put("bad rate '")
                .put(given[kRate])
                .put("' (the nominal-rate byte, 0 to 255)");
            return c.fail_end();
        }
        f.nominal_rate = static_cast<u8>(rate);
    }
    // The bytes go straight into f. A partly parsed value does no harm, because the error returns
    // before f reaches the cage.
    if (given[kOui] && !parse_oui(given[kOui], f.oui)) {
        insert_fail(c).put("bad oui '").put(given[kOui]).put("' (XX-XX-XX)");
        return c.fail_end();
    }
    if (given[kConnector] && !parse_connector(given[kConnector], &f.connector)) {
        insert_fail(c)
            .put("bad connector '")
            .put(given[kConnector])
            .put("' (SC, LC or a code 0 to 255)");
        return c.fail_end();
    }
    if (given[kVendor]) f.vendor = given[kVendor];
    if (given[kPart]) f.part = given[kPart];
    if (given[kRev]) f.rev = given[kRev];
    if (given[kSerial]) f.serial = given[kSerial];
    if (given[kDate]) f.date = given[kDate];
    // The cage is touched only after every field has been accepted, so a bad value leaves the
    // seated module in place.
    c.board([&](Board &b) { b.cage.insert(f); });
    return kStatusOk;
}

}  // namespace

int cmd_sfp(const CommandCall &c) {
    if (c.argc < 2) return c.usage();
    // With a single argument the word is taken as a port, so `hw sfp insert` without a port is
    // answered as an unknown port rather than as an incomplete insert.
    const bool show = c.argc == 2;
    const char *action = show ? "" : c.argv[1];
    const char *name = show ? c.argv[1] : c.argc > 2 ? c.argv[2] : "";
    if (!show && !same(action, "insert") && !same(action, "remove")) return c.usage();
    if (!name[0]) return c.usage();
    int port = port_arg(c, name);
    if (port < 0) return kStatusFailed;
    if (!is_fibre_port(c, port)) {
        c.fail().put(name).put(" has no SFP cage");
        return c.fail_end();
    }
    if (show) {
        c.board([&](Board &b) {
            c.out.put(name);
            if (b.cage.seated())
                c.out.put(": module seated, rate byte ").dec(b.cage.nominal_rate());
            else
                c.out.put(": cage empty");
            c.out.put(", fibre ").put(b.cage.fibre_connected() ? "connected" : "disconnected");
            c.out.put(", link ").put(b.fibre.link_up() ? "up" : "down").put('\n');
        });
        return kStatusOk;
    }
    // Insert may be followed by any number of fields, which sfp_insert checks itself; remove takes
    // nothing after the port, hence the exact count below.
    if (same(action, "insert")) return sfp_insert(c);
    if (c.argc != 3) return c.usage();
    c.board([&](Board &b) { b.cage.remove(); });
    return kStatusOk;
}

int cmd_fibre(const CommandCall &c) {
    if (c.argc != 3 || (!same(c.argv[2], "connected") && !same(c.argv[2], "disconnected")))
        return c.usage();
    int port = port_arg(c, c.argv[1]);
    if (port < 0) return kStatusFailed;
    if (!is_fibre_port(c, port)) {
        c.fail().put(c.argv[1]).put(" is not the fibre port");
        return c.fail_end();
    }
    // The check at the top allowed only two words, so anything but "connected" means disconnected.
    const bool connected = same(c.argv[2], "connected");
    c.board([&](Board &b) { b.cage.connect_fibre(connected); });
    return kStatusOk;
}

namespace {

// The Ethernet driver's interfaces: eth0 to eth5 on every variant (the k70
// has no eth5 port, but its driver may still register the name).
constexpr int kNetdevs = 6;

bool is_board_netdev(const char *name) {
    const char *rest;
    // Exactly one digit may follow "eth": "eth5" passes, while "eth6" fails on the digit and
    // "eth10" on the extra character.
    return starts(name, "eth", &rest) && rest[0] >= '0' && rest[0] < '0' + kNetdevs && !rest[1];
}

}  // namespace

int cmd_netdev(const CommandCall &c) {
    if (c.argc != 2 && c.argc != 3) return c.usage();
    const char *name = c.argv[1];
    // The name is checked before the host is asked anything, so the command cannot add, stop or
    // remove an interface outside the board's own six.
    if (!is_board_netdev(name)) return c.bad("interface", 1, "(eth0 to eth5)");
    CommandHost &h = c.shell.host();
    if (c.argc == 2) {
        c.out.put(name).put(": ");
        if (!h.netdev_exists(name))
            c.out.put("absent\n");
        else
            c.out.put("carrier ").put(h.netdev_carrier(name) ? "on" : "off").put('\n');
        return kStatusOk;
    }
    const char *state = c.argv[2];
    long rc = 0;
    if (same(state, "absent")) {
        // Removing an interface that is already absent is not an error; rc stays 0.
        if (h.netdev_exists(name)) h.netdev_remove(name);
    } else if (same(state, "up") || same(state, "down")) {
        const bool running = same(state, "up");
        // An interface that does not exist yet is created in the requested state, so both `up` and
        // `down` can bring an absent one into being.
        rc = h.netdev_exists(name) ? h.netdev_set_running(name, running)
                                   : h.netdev_add(name, running);
    } else {
        return c.usage();
    }
    if (rc < 0) {
        c.fail().put(name).put(": ").put(h.error_text(rc));
        return c.fail_end();
    }
    return kStatusOk;
}

int cmd_traffic(const CommandCall &c) {
    if (c.argc < 3) return c.usage();
    int port = port_arg(c, c.argv[1]);
    if (port < 0) return kStatusFailed;
    static const char *const keys[] = {"rx_frames=", "rx_octets=", "tx_frames=", "tx_octets="};
    // Counts that are not given stay 0 and add nothing. A key given twice keeps its last value;
    // the two are not summed.
    u64 v[4] = {0, 0, 0, 0};
    for (int i = 2; i < c.argc; ++i) {
        int k = -1;
        const char *value = nullptr;
        for (int j = 0; j < 4 && k < 0; ++j)
            if (starts(c.argv[i], keys[j], &value)) k = j;
        u64 n;
        const bool frames = k == 0 || k == 2;
        // The k < 0 test must come first, since value is null when no key matched. Frame counts
        // are limited to 32 bits because they are cast to u32 below: rx_frames=4294967296 would
        // otherwise be added as 0. Octets may use all 64 bits.
        if (k < 0 || !parse_u64(value, &n) || (frames && n > 0xFFFFFFFFull)) {
            c.fail()
                .put("bad count '")
                .put(c.argv[i])
                .put("' (rx_frames= rx_octets= tx_frames= tx_octets=)");
            return c.fail_end();
        }
        v[k] = n;
    }
    c.board([&](Board &b) {
        // The indexes of v follow the order of keys, so reordering that table would mix up the
        // counters here.
        b.sw.mib.add_traffic(static_cast<u32>(port), static_cast<u32>(v[0]), v[1],
                             static_cast<u32>(v[2]), v[3]);
    });
    return kStatusOk;
}

int cmd_ethstats(const CommandCall &c) {
    const bool clear = c.argc == 2 && same(c.argv[1], "clear");
    if (c.argc != 1 && !clear) return c.usage();
    c.board([&](Board &b) {
        if (clear) {
            b.eth.clear();
            return;
        }
        if (b.eth.total() == 0) {
            c.out.put("no calls\n");
            return;
        }
        // The record keeps only some of the calls: with 70 in total and 64 held, the line says 6
        // earlier calls were dropped.
        if (b.eth.total() > b.eth.held())
            c.out.put('(').dec(b.eth.total() - b.eth.held()).put(" earlier calls dropped)\n");
        for (u32 i = 0; i < b.eth.held(); ++i) {
            const EthStatsCall &k = b.eth.at(i);
            // The array fixes the order in which the arguments are printed, and the loop takes its
            // length from the array, so a word added here is printed without further change.
            const u32 words[] = {k.port,      k.rx_frames, k.rx_octets, k.rx_zero0, k.rx_zero1,
                                 k.tx_frames, k.tx_octets, k.tx_zero0,  k.tx_zero1};
            c.out.put("upd_eth_stats(");
            for (u32 w = 0; w < sizeof words / sizeof words[0]; ++w)
                c.out.put(w ? ", " : "").dec(words[w]);
            c.out.put(")\n");
        }
    });
    return kStatusOk;
}

}  // namespace hw
