// SPDX-License-Identifier: LicenseRef-Proprietary
// status and sfp: what the ports' files show, one row per port.
#include "zorvctl/sfp_identity.h"
#include "zorvctl/tool.h"

namespace zorvctl {
namespace {

// Two commands that print port state: one collects port files' values into a table and renders it
// as JSON or text, the other does the same for a single module's identity. Gathering stops at the
// first failure, which is recorded in Ctx, and rendering still runs, because the JSON form carries
// the error beside what was read so far while the text form then prints nothing. Both end in
// Ctx::finish, which writes the buffers and picks the exit status. File texts pass through one
// shared read buffer, so each must be parsed before the next read.
struct PortStatus {
    unsigned port;
    bool fibre;
    long carrier, speed, duplex, autoneg, poe, poe_cap, sfp_present;
    bool has_identity;
    SfpIdentity identity;
};

struct Status {
    // Bit p stands for port p. It is read before the first row, so no counted row is shown against
    // the -1.
    long switched = -1;
    // Counts only ports read to the end; a port that fails midway may leave a half-filled slot,
    // which stays outside the count.
    unsigned count = 0;
    PortStatus ports[kMaxPorts];
};

// Reads the fibre port's sfp_data into id; a text that is not the identity,
// or one whose fields cannot be told apart, ends the command as an error.
bool read_identity(Ctx &c, unsigned port, SfpIdentity &id) {
    if (!c.read_text(c.port_path(port, "sfp_data"))) return false;
    switch (parse_sfp_identity(c.b.read, id)) {
    case SfpParse::Fields:
        return true;
    case SfpParse::NotIdentity:
        // The path buffer still names sfp_data, because nothing since the read has built another
        // path.
        c.unexpected(c.b.path);
        return false;
    case SfpParse::Ambiguous:
        c.outcome = Outcome::Error;
        c.file.clear();
        c.file.add(c.b.path);
        c.msg.clear();
        c.msg.add(c.b.path).add(": the SFP identity reads more than one way");
        c.cause.clear();
        c.cause.add("a text field of the module holds a line end and another field's key");
        return false;
    }
    return false;
}

// On false the error is already in c and s may be partly filled, so the caller must not count it.
bool read_port(Ctx &c, unsigned p, PortStatus &s) {
    s.port = p;
    s.has_identity = false;
    int fibre = c.is_fibre(p);
    if (fibre < 0) return false;
    s.fibre = fibre;
    // A copper port has no such file; 0 is a filler, and the renderers test fibre before they use
    // it.
    s.sfp_present = 0;
    // is_fibre left the file's text in the shared read buffer, so it has to be parsed here, before
    // the reads below replace it.
    if (s.fibre && !parse_file_number(c.b.read, s.sfp_present)) {
        c.unexpected(c.port_path(p, "sfp_present"));
        return false;
    }
    struct {
        const char *name;
        long *value;
    } files[] = {{"carrier", &s.carrier}, {"speed", &s.speed}, {"duplex", &s.duplex},
                 {"autoneg", &s.autoneg}, {"poe", &s.poe},     {"poe_cap", &s.poe_cap}};
    for (auto &f : files)
        if (!c.read_number(c.port_path(p, f.name), *f.value)) return false;
    if (s.fibre && c.opt.verbose) {
        if (!read_identity(c, p, s.identity)) return false;
        s.has_identity = true;
    }
    return true;
}

void gather_status(Ctx &c, int argc, const char *const *argv, Status &st) {
    if (argc > 2) {
        c.usage().add("usage: zorvctl status [PORT]");
        return;
    }
    unsigned first = 0, end;
    if (argc == 2) {
        if (!c.port_arg(argv[1], first)) return;
        // argc counts the command word, so 2 means one port was named. It becomes a half-open
        // range: eth3 gives 3 up to 4.
        end = first + 1;
    } else {
        int n = c.count_ports();
        if (n < 0) return;
        // count_ports stops at kMaxPorts, so st.ports has a slot for each port.
        end = static_cast<unsigned>(n);
    }
    if (!c.read_number(c.tree_path("switch0/switched_ports"), st.switched)) return;
    for (unsigned p = first; p < end; ++p) {
        // The slot is the running count, not the port number: with eth3 alone, its row lands in
        // slot 0.
        if (!read_port(c, p, st.ports[st.count])) return;
        ++st.count;
    }
}

// cap is a bit set of PoE modes. 7 prints "off,1,2"; 0 and 1 print a dash, as no mode besides off
// is left.
void modes_text(Text &t, long cap) {
    if (cap <= 1) {
        t.add("-");
        return;
    }
    bool first = true;
    for (unsigned m = 0; m < 32; ++m) {
        if (!(static_cast<unsigned long>(cap) >> m & 1)) continue;
        if (!first) t.ch(',');
        if (m == 0)
            t.add("off");
        else
            t.unum(m);
        first = false;
    }
}

// Keeps the bare mode numbers: 7 gives [0,1,2], and 1 gives [0] where the table shows a dash.
void json_modes(Json &j, long cap) {
    j.arr();
    for (unsigned m = 0; m < 32; ++m)
        if (static_cast<unsigned long>(cap) >> m & 1) j.num(m);
    j.end_arr();
}

void render_status(Ctx &c, const Status &st) {
    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "status");
        j.key("ports").arr();
        for (unsigned i = 0; i < st.count; ++i) {
            const PortStatus &s = st.ports[i];
            char name[8];
            Text n(name, sizeof name);
            port_name(n, s.port);
            j.obj().key("name").str(name).key("kind").str(s.fibre ? "fibre" : "copper");
            j.key("switch0").boolean(st.switched >> s.port & 1);
            j.key("carrier").boolean(s.carrier).key("speed").num(s.speed);
            j.key("duplex").str(s.duplex ? "full" : "half").key("autoneg").boolean(s.autoneg);
            j.key("poe").num(s.poe).key("poe_modes");
            json_modes(j, s.poe_cap);
            j.key("sfp_present");
            if (s.fibre)
                j.boolean(s.sfp_present);
            else
                j.null();
            j.key("sfp");
            if (s.has_identity)
                json_sfp_identity(j, s.identity);
            else
                j.null();
            j.end_obj();
        }
        j.end_arr();
        c.json_end(j);
        return;
    }
    if (c.failed()) return;
    Text &t = c.out;
    t.add("port  kind    switch0  link  speed  duplex  autoneg  poe  accepts  sfp\n");
    for (unsigned i = 0; i < st.count; ++i) {
        const PortStatus &s = st.ports[i];
        char cell[40];
        // v writes into cell, so each column is built in v, appended to the row from cell, and
        // cleared for the next.
        Text v(cell, sizeof cell);
        port_name(v, s.port);
        t.cell(cell, 6)
            .cell(s.fibre ? "fibre" : "copper", 8)
            .cell(st.switched >> s.port & 1 ? "yes" : "no", 9);
        t.cell(s.carrier ? "up" : "down", 6);
        v.clear();
        v.num(s.speed);
        t.cell(cell, 7).cell(s.duplex ? "full" : "half", 8).cell(s.autoneg ? "on" : "off", 9);
        v.clear();
        // The dash means the port accepts no mode at all; "off" is a port with modes whose current
        // one is 0.
        if (s.poe_cap == 0)
            v.add("-");
        else if (s.poe == 0)
            v.add("off");
        else
            v.num(s.poe);
        t.cell(cell, 5);
        v.clear();
        modes_text(v, s.poe_cap);
        t.cell(cell, 9);
        t.add(!s.fibre ? "-" : s.sfp_present ? "present" : "empty").ch('\n');
    }
    // A second pass, so that the identities follow the finished table instead of splitting its
    // rows.
    for (unsigned i = 0; i < st.count; ++i) {
        const PortStatus &s = st.ports[i];
        if (!s.has_identity) continue;
        port_name(t, s.port);
        t.add(" SFP identity:\n");
        text_sfp_identity(t, s.identity, "  ");
    }
}

}  // namespace

int cmd_status(Ctx &c, int argc, const char *const *argv) {
    Status st;
    gather_status(c, argc, argv, st);
    render_status(c, st);
    return c.finish();
}

int cmd_sfp(Ctx &c, int argc, const char *const *argv) {
    unsigned port = 0;
    bool have_port = false;
    // Stays -1 until the file is parsed, which the JSON form shows as null.
    long present = -1;
    SfpIdentity id;
    bool have_id = false;
    // Runs once; the loop is there so that break leaves the steps early and still reaches the
    // rendering below.
    do {
        if (argc != 2) {
            c.usage().add("usage: zorvctl sfp PORT");
            break;
        }
        if (!c.port_arg(argv[1], port)) break;
        have_port = true;
        int fibre = c.is_fibre(port);
        if (fibre < 0) break;
        if (!fibre) {
            c.refuse().add(argv[1]).add(" has no SFP cage");
            break;
        }
        if (!parse_file_number(c.b.read, present)) {
            c.unexpected(c.port_path(port, "sfp_present"));
            break;
        }
        // Read whether present is 0 or 1.
        if (!read_identity(c, port, id)) break;
        have_id = true;
    } while (false);

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "sfp");
        j.key("port");
        json_port(j, have_port, port);
        j.key("present");
        if (present >= 0)
            j.boolean(present);
        else
            j.null();
        j.key("identity");
        if (have_id)
            json_sfp_identity(j, id);
        else
            j.null();
        c.json_end(j);
    } else if (!c.failed()) {
        // With no failure the steps above ran to their end, so present and id are both filled.
        c.out.cell("present", 11).add(present ? "yes" : "no").ch('\n');
        text_sfp_identity(c.out, id, "");
    }
    return c.finish();
}

}  // namespace zorvctl
