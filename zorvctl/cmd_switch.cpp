// SPDX-License-Identifier: LicenseRef-Proprietary
// switch, switch ports, vlan: switch0's switched ports and VLAN table.
#include "zorvctl/tool.h"

namespace zorvctl {
namespace {

// Shows and changes the membership of switch0 and its VLAN table. Each command works in a do/while
// that breaks at the first problem, then reports what it learned as JSON or text and returns
// c.finish(). For a change, the arguments are checked in full before the single write, the
// module's file is read back, and Outcome::Verified is set only when it shows what was asked; for
// VLANs, explain() words a failed check. The VLAN paths share c.b.listing for the raw text and
// c.b.vlans for the parsed rows, which read_vlans() overwrites on each call.
constexpr unsigned kMaxFurtherVids = 64;  // the module applies no more
constexpr usize kMaxAssignmentText = 255;  // the module looks at no more
constexpr unsigned kMinUserVid = 1;
constexpr unsigned kMaxUserVid = 4094;

// The map is printed by length, kSwitchPorts characters, and not up to a terminator. A null row is
// allowed, because explain() hands over whatever find() returned.
void row_text(Text &t, const VlanRow *row) {
    if (!row) {
        t.add("no entry");
        return;
    }
    t.add("row ");
    t.add(row->map, kSwitchPorts);
}

// A listing of a table that does not answer, in plain words, into msg and
// cause.
void silent_text(Ctx &c, VlanFault f, const VlanListing &l) {
    if (f == VlanFault::Empty) {
        c.msg.add("the VLAN listing is empty");
    } else {
        c.msg.add("the VLAN listing shows one entry (").add(l.rows[0].map, kSwitchPorts);
        c.msg.add(") for every id from 0");
    }
    c.cause.clear();
    c.cause.add("the switch's VLAN table does not answer; the kernel log shows 'vlan TBL timeout'");
}

// Why a listing does not show the change, in plain words.
void explain(Ctx &c, const VlanVerdict &v, const VlanListing &l, const char *what) {
    Text &m = c.not_applied();
    const VlanRow *row = l.find(v.vid);
    c.cause.clear();
    switch (v.fault) {
    case VlanFault::None:
        return;
    case VlanFault::Empty:
    case VlanFault::Uniform:
        // silent_text() adds the body of the message to c.msg and the words added through m
        // complete it, so the two calls keep this order. Returning here preserves the cause that
        // silent_text() has set.
        silent_text(c, v.fault, l);
        m.add(" after the ").add(what);
        return;
    case VlanFault::NoEntry:
        m.add("VLAN ").unum(v.vid).add(" is not listed after the ").add(what);
        break;
    case VlanFault::PortMissing:
        m.add("VLAN ").unum(v.vid).add(" does not hold ");
        port_name(m, v.port);
        break;
    case VlanFault::PortNotTagged:
        port_name(m, v.port);
        m.add(" is not tagged in VLAN ").unum(v.vid);
        break;
    case VlanFault::CpuNotTagged:
        m.add("the CPU port is not tagged in VLAN ").unum(v.vid);
        break;
    case VlanFault::CpuMissing:
        m.add("VLAN ").unum(v.vid).add(" does not hold the CPU port");
        break;
    case VlanFault::PortStays:
        m.add("VLAN ").unum(v.vid).add(" still holds ");
        port_name(m, v.port);
        break;
    case VlanFault::UserVlanLeft:
        m.add("VLAN ").unum(v.vid).add(" is still listed after the reset");
        break;
    }
    if (v.fault != VlanFault::NoEntry) {
        m.add(": ");
        row_text(m, row);
    }
    // An id missing from a full listing may merely lie beyond the rows shown, so the module is not
    // blamed for it.
    if (v.fault == VlanFault::NoEntry && l.full())
        c.cause.add("the listing is full at ")
            .unum(kListingMaxRows)
            .add(" VLANs and shows no more");
    else
        c.cause.add("the module did not apply the ").add(what);
}

// The starting values mean not read. What is still unset when the checks stop becomes null in JSON
// and is left out of the text.
struct SwitchView {
    long switched = -1;
    int ports = 0;
    bool have_vlans = false;
};

}  // namespace

// Reads the whole table into c.b.listing and parses it into c.b.vlans. On false the error is
// already recorded in c, so callers just break, and they must not use c.b.vlans as a result.
bool read_vlans(Ctx &c) {
    const char *path = c.tree_path("switch0/port_vlans");
    // One byte is held back for the terminator written at listing[n], as n can be as large as the
    // cap passed here.
    long n = c.files.read_file(path, c.b.listing, sizeof c.b.listing - 1);
    if (n < 0) {
        c.system_error(path, n);
        return false;
    }
    c.b.listing[n] = '\0';
    if (!parse_vlan_listing(c.b.listing, static_cast<usize>(n), c.b.vlans)) {
        // The start of the listing goes into c.b.read, where the other commands leave the text
        // they report through unexpected(). A listing shorter than 64 bytes brings its own
        // terminator along.
        mem_copy(c.b.read, c.b.listing, 64);
        c.b.read[64] = '\0';
        c.unexpected(path);
        return false;
    }
    return true;
}

// Goes over each map twice, first for U and then for T, and the position in the map is the port
// number. A map beginning "U-T" puts port 0 in untagged and port 2 in tagged; the dash puts port 1
// in neither.
void json_vlan_rows(Json &j, const VlanListing &l) {
    j.arr();
    for (unsigned i = 0; i < l.count; ++i) {
        const VlanRow &r = l.rows[i];
        j.obj().key("vid").num(r.vid);
        static const char kKinds[] = {'U', 'T'};
        for (char kind : kKinds) {
            j.key(kind == 'U' ? "untagged" : "tagged").arr();
            for (unsigned p = 0; p < kSwitchPorts; ++p) {
                if (r.map[p] != kind) continue;
                char name[8];
                Text t(name, sizeof name);
                port_name(t, p);
                j.str(name);
            }
            j.end_arr();
        }
        j.end_obj();
    }
    j.end_arr();
}

void text_vlan_table(Ctx &c, const VlanListing &l, unsigned ports) {
    bool port7 = false;
    // Port 7 gets a column only when some row has it set. All rows share the header's columns, so
    // this has to be known before the header is printed.
    for (unsigned i = 0; i < l.count; ++i) port7 = port7 || l.rows[i].map[7] != '-';
    unsigned cols[kSwitchPorts];
    unsigned ncols = 0;
    // Each column holds an index into the map: with 2 ports the list is 0, 1, kCpuPort and perhaps
    // 7. The bound on kCpuPort keeps the CPU port from appearing twice.
    for (unsigned p = 0; p < ports && p < kCpuPort; ++p) cols[ncols++] = p;
    cols[ncols++] = kCpuPort;
    if (port7) cols[ncols++] = 7;
    Text &t = c.out;
    t.cell("vlan", 6);
    for (unsigned i = 0; i < ncols; ++i) {
        char name[8];
        Text n(name, sizeof name);
        port_name(n, cols[i]);
        // The last column gets width 0 so that the line does not end in padding.
        t.cell(name, i + 1 < ncols ? 6 : 0);
    }
    t.ch('\n');
    for (unsigned r = 0; r < l.count; ++r) {
        char vid[8];
        Text v(vid, sizeof vid);
        v.unum(l.rows[r].vid);
        t.cell(vid, 6);
        for (unsigned i = 0; i < ncols; ++i) {
            char m[2] = {l.rows[r].map[cols[i]], '\0'};
            t.cell(m, i + 1 < ncols ? 6 : 0);
        }
        t.ch('\n');
    }
}

// switch | switch ports PORT,...|none
int cmd_switch(Ctx &c, int argc, const char *const *argv) {
    // Only the word ports selects the setting form. Any other argument falls into the listing
    // branch, whose argc check turns it into the usage error.
    bool set = argc >= 2 && str_eq(argv[1], "ports");
    if (!set) {
        SwitchView v;
        do {
            if (argc != 1) {
                c.usage().add("usage: zorvctl switch [ports PORT,...|none]");
                break;
            }
            v.ports = c.count_ports();
            if (v.ports < 0) break;
            if (!c.read_number(c.tree_path("switch0/switched_ports"), v.switched)) break;
            if (!read_vlans(c)) break;
            // The rows of a table that does not answer are not its entries:
            // they are not shown, and the listing counts as unreadable.
            VlanFault f = silent_table(c.b.vlans);
            if (f != VlanFault::None) {
                const char *path = c.tree_path("switch0/port_vlans");
                c.outcome = Outcome::Error;
                c.file.clear();
                c.file.add(path);
                c.msg.clear();
                c.msg.add(path).add(": ");
                silent_text(c, f, c.b.vlans);
                break;
            }
            v.have_vlans = true;
        } while (false);
        if (c.opt.json) {
            Json j(c.out);
            c.json_head(j, "switch");
            j.key("switched_ports");
            if (v.switched >= 0)
                json_ports(j, static_cast<unsigned>(v.switched));
            else
                j.null();
            j.key("vlans");
            if (v.have_vlans)
                json_vlan_rows(j, c.b.vlans);
            else
                j.null();
            c.json_end(j);
        } else {
            // The switched ports read well are shown even when the table
            // then could not be.
            if (v.switched >= 0) {
                c.out.add("switched ports: ");
                ports_list(c.out, static_cast<unsigned>(v.switched));
                c.out.ch('\n');
            }
            if (v.have_vlans) text_vlan_table(c, c.b.vlans, static_cast<unsigned>(v.ports));
        }
        return c.finish();
    }

    long requested = -1, shown = -1;
    do {
        if (argc != 3) {
            c.usage().add("usage: zorvctl switch ports PORT,...|none");
            break;
        }
        // Collects one bit per port: ports 0 and 2 give 1 | 4 = 5. Naming a port twice sets the
        // same bit again, and "none" leaves the mask at 0.
        unsigned long mask = 0;
        if (!str_eq(argv[2], "none")) {
            const char *p = argv[2];
            bool ok = true;
            while (ok && *p) {
                char name[16];
                usize n = 0;
                while (*p && *p != ',' && n + 1 < sizeof name) name[n++] = *p++;
                name[n] = '\0';
                if (*p == ',') ++p;
                unsigned port;
                if (!c.port_arg(name, port)) {
                    ok = false;
                    break;
                }
                long may = 0;
                // port_arg() has left the port's on_switch text in c.b.read, so it is tested
                // before the next name overwrites it. Only a value of 1 lets the port join.
                if (!parse_file_number(c.b.read, may) || may != 1) {
                    c.refuse().add(name).add(" may not join switch0 (its on_switch reads ");
                    c.msg.add(c.b.read[0] == '0' ? "0" : "no number").add(")");
                    ok = false;
                    break;
                }
                mask |= 1ul << port;
            }
            if (!ok) break;
        }
        // Set only after the entire list was accepted, so JSON reports null for a refused request,
        // and nothing has been written by then.
        requested = static_cast<long>(mask);
        char text[16];
        Text t(text, sizeof text);
        t.unum(mask).ch('\n');
        const char *path = c.tree_path("switch0/switched_ports");
        if (!c.write_text(path, t.c_str())) break;
        if (!c.read_number(c.tree_path("switch0/switched_ports"), shown)) break;
        if (shown == requested) {
            c.outcome = Outcome::Verified;
            break;
        }
        c.not_applied()
            .add("switch0: switched_ports reads ")
            .num(shown)
            .add(", not ")
            .num(requested);
        c.cause.add("the module did not apply the mask");
    } while (false);
    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "switch ports");
        j.key("requested");
        if (requested >= 0)
            json_ports(j, static_cast<unsigned>(requested));
        else
            j.null();
        j.key("switched_ports");
        if (shown >= 0)
            json_ports(j, static_cast<unsigned>(shown));
        else
            j.null();
        c.json_end(j);
    } else if (!c.failed()) {
        c.out.add("switch0: switched ports ");
        ports_list(c.out, static_cast<unsigned>(shown));
        c.out.add(" (switched_ports reads ").num(shown).add(")\n");
    }
    return c.finish();
}

// vlan PORT PVID [VID...] | vlan reset
int cmd_vlan(Ctx &c, int argc, const char *const *argv) {
    bool reset = argc >= 2 && str_eq(argv[1], "reset");
    bool have_port = false, have_vlans = false;
    unsigned port = 0, pvid = 0, nvids = 0;
    unsigned vids[kMaxFurtherVids];
    long switched = -1;
    int ports = 0;
    do {
        if (reset) {
            if (argc != 2) {
                c.usage().add("usage: zorvctl vlan reset");
                break;
            }
            // check_reset() needs both values to judge the result. Reading them before the write
            // means that an unreadable file stops the command while the table is still untouched.
            ports = c.count_ports();
            if (ports < 0) break;
            if (!c.read_number(c.tree_path("switch0/switched_ports"), switched)) break;
            // Exactly the keyword: with a newline the module reads it as an
            // assignment to port 0 without a PVID.
            if (!c.write_text(c.tree_path("switch0/port_vlans"), "reset")) break;
            if (!read_vlans(c)) break;
            have_vlans = true;
            VlanVerdict v = check_reset(c.b.vlans, static_cast<unsigned>(ports),
                                        static_cast<unsigned>(switched));
            if (v.fault == VlanFault::None)
                c.outcome = Outcome::Verified;
            else
                explain(c, v, c.b.vlans, "reset");
            break;
        }
        if (argc < 3) {
            c.usage().add("usage: zorvctl vlan PORT PVID [VID...] | zorvctl vlan reset");
            break;
        }
        // argc counts the command, the port and the PVID, so argc - 3 is the number of further
        // ids: 67 gives 64 and passes, 68 gives 65 and is refused. The bound also keeps the writes
        // to vids[] inside the array.
        if (argc - 3 > static_cast<int>(kMaxFurtherVids)) {
            c.refuse()
                .add("at most ")
                .unum(kMaxFurtherVids)
                .add(" further VLAN ids (the module ignores the rest)");
            break;
        }
        bool ok = true;
        for (int i = 2; i < argc && ok; ++i) {
            unsigned long v;
            // The parser's limit lies far above kMaxUserVid so that a plain number such as 5000 is
            // reported as out of range, while "abc" is a usage error.
            if (!parse_uint(argv[i], 99999999ul, v)) {
                c.usage().add("'").add(argv[i]).add("' is not a VLAN id");
                ok = false;
            } else if (v < kMinUserVid || v > kMaxUserVid) {
                c.refuse()
                    .add("VLAN id ")
                    .add(argv[i])
                    .add(" out of range (")
                    .unum(kMinUserVid)
                    .add(" to ")
                    .unum(kMaxUserVid)
                    .add(")");
                ok = false;
            } else if (i == 2) {
                pvid = static_cast<unsigned>(v);
            } else {
                vids[nvids++] = static_cast<unsigned>(v);
            }
        }
        if (!ok) break;
        if (!c.port_arg(argv[1], port)) break;
        have_port = true;
        // 64 further ids of four digits take 320 bytes with their spaces, so the longest
        // assignment fits and t.size() is its true length in the test below. "0 4094" is 6 bytes;
        // 49 more such ids make 251 and pass, 50 make 256 and are refused.
        char text[400];
        Text t(text, sizeof text);
        t.unum(port).ch(' ').unum(pvid);
        for (unsigned i = 0; i < nvids; ++i) t.ch(' ').unum(vids[i]);
        if (t.size() > kMaxAssignmentText) {
            // A cut text would end in a cut id: another VLAN than asked.
            c.refuse()
                .add("the assignment is ")
                .unum(t.size())
                .add(" bytes; the module reads only the first ")
                .unum(kMaxAssignmentText);
            break;
        }
        if (!c.write_text(c.tree_path("switch0/port_vlans"), t.c_str(), t.size())) break;
        if (!read_vlans(c)) break;
        // Set before the verdict, so JSON shows the table as read back even when the change was
        // not applied.
        have_vlans = true;
        VlanVerdict v = check_assignment(c.b.vlans, port, pvid, vids, nvids);
        if (v.fault == VlanFault::None)
            c.outcome = Outcome::Verified;
        else
            explain(c, v, c.b.vlans, "assignment");
    } while (false);

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, reset ? "vlan reset" : "vlan");
        if (!reset) {
            j.key("port");
            json_port(j, have_port, port);
            j.key("pvid");
            // 0 stands for no PVID accepted yet, which works because kMinUserVid is 1.
            if (pvid)
                j.num(pvid);
            else
                j.null();
            j.key("vids").arr();
            for (unsigned i = 0; i < nvids; ++i) j.num(vids[i]);
            j.end_arr();
        }
        j.key("vlans");
        if (have_vlans)
            json_vlan_rows(j, c.b.vlans);
        else
            j.null();
        c.json_end(j);
    } else if (!c.failed()) {
        if (reset) {
            c.out.add("switch0: VLANs reset for switched ports ");
            ports_list(c.out, static_cast<unsigned>(switched));
            c.out.ch('\n');
        } else {
            port_name(c.out, port);
            c.out.add(": PVID ").unum(pvid);
            if (nvids) {
                c.out.add(", tagged in");
                for (unsigned i = 0; i < nvids; ++i) c.out.ch(' ').unum(vids[i]);
            }
            c.out.ch('\n');
        }
    }
    return c.finish();
}

}  // namespace zorvctl
