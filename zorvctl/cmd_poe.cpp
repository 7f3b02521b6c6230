// SPDX-License-Identifier: LicenseRef-Proprietary
// poe PORT off|MODE: refused when poe_cap does not accept the mode,
// verified by reading poe back.
#include "zorvctl/board_info.h"
#include "zorvctl/tool.h"

namespace zorvctl {
namespace {

// Sets one port's PoE mode and reports the outcome as JSON or text. The arguments are parsed, the
// port resolved and poe_cap consulted before the single write, and each step that fails breaks out
// of the do/while so that the reporting code still runs. mode, cap and shown start at -1, meaning
// not known yet, and JSON turns whatever is still -1 into null. The text line appears only when
// nothing failed, and c.finish() supplies the return value.
constexpr unsigned long kMaxMode = 31;  // poe_cap has one bit per mode
constexpr unsigned kInterlockPort = 0;

// Walks the bits from 0 upwards, so the list comes out in rising order with bit 0 spelled as off:
// cap 11 is binary 1011 and gives "off, 1, 3".
void modes_words(Text &t, long cap) {
    bool first = true;
    for (unsigned m = 0; m <= kMaxMode; ++m) {
        if (!(static_cast<unsigned long>(cap) >> m & 1)) continue;
        if (!first) t.add(", ");
        if (m == 0)
            t.add("off");
        else
            t.unum(m);
        first = false;
    }
}

// Only k72 boards have the interlock; the board file says which board this
// is. Read only when a switch-on of eth0 did not take.
bool is_k72(Ctx &c) {
    BoardInfo info;
    long n = c.read_raw(c.opt.proc);
    if (n < 0 || !parse_board_info(c.b.read, info)) return false;
    const char *v = variant_name(info);
    return v && str_eq(v, "k72");
}

}  // namespace

int cmd_poe(Ctx &c, int argc, const char *const *argv) {
    unsigned port = 0;
    bool have_port = false;
    long mode = -1, cap = -1, shown = -1;
    do {
        if (argc != 3) {
            c.usage().add("usage: zorvctl poe PORT off|MODE");
            break;
        }
        unsigned long m;
        // The word off is mode 0, so "off" and "0" take the same path from here on, including the
        // test against bit 0 of poe_cap.
        if (str_eq(argv[2], "off"))
            m = 0;
        else if (!parse_uint(argv[2], kMaxMode, m)) {
            c.usage().add("'").add(argv[2]).add(
                "' is not a PoE mode (off, or a number the port accepts)");
            break;
        }
        mode = static_cast<long>(m);
        if (!c.port_arg(argv[1], port)) break;
        have_port = true;
        if (!c.read_number(c.port_path(port, "poe_cap"), cap)) break;
        if (cap == 0) {
            c.refuse().add(argv[1]).add(" has no PoE");
            break;
        }
        // parse_uint was given kMaxMode as its limit, which keeps the shift inside a 32-bit
        // unsigned long. With cap 10 (binary 1010) mode 3 passes and mode 2 is refused.
        if (!(static_cast<unsigned long>(cap) >> m & 1)) {
            c.refuse()
                .add("mode ")
                .unum(m)
                .add(" not accepted on ")
                .add(argv[1])
                .add(" (accepts: ");
            modes_words(c.msg, cap);
            c.msg.add(")");
            break;
        }
        char text[8];
        Text t(text, sizeof text);
        t.unum(m).ch('\n');
        if (!c.write_text(c.port_path(port, "poe"), text)) break;
        if (!c.read_number(c.port_path(port, "poe"), shown)) break;
        if (shown == mode) {
            c.outcome = Outcome::Verified;
            break;
        }
        c.not_applied().add(argv[1]).add(": PoE not applied: poe reads ").num(shown);
        if (mode != 0 && port == kInterlockPort && is_k72(c))
            c.cause.add("on k72 the interlock holds eth0 off while either interlock input is high");
        else
            c.cause.add("the module did not apply the mode");
    } while (false);

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "poe");
        // argv[1] is used only once port_arg has accepted it; with too few arguments it may not
        // exist.
        j.key("port");
        if (have_port)
            j.str(argv[1]);
        else
            j.null();
        j.key("mode");
        if (mode >= 0)
            j.num(mode);
        else
            j.null();
        j.key("accepts");
        if (cap >= 0) {
            j.arr();
            for (unsigned m = 0; m <= kMaxMode; ++m)
                if (static_cast<unsigned long>(cap) >> m & 1) j.num(m);
            j.end_arr();
        } else {
            j.null();
        }
        j.key("poe");
        if (shown >= 0)
            j.num(shown);
        else
            j.null();
        c.json_end(j);
    } else if (!c.failed()) {
        c.out.add(argv[1]).add(": PoE ");
        if (mode == 0)
            c.out.add("off");
        else
            c.out.add("mode ").num(mode).add(" on");
        c.out.add(" (poe reads ").num(shown).add(")\n");
    }
    return c.finish();
}

}  // namespace zorvctl
