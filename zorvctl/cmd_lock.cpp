// SPDX-License-Identifier: LicenseRef-Proprietary
// lock, button, board: the ownership word (takes verified by reading it
// back), the reset button and the board information file.
#include "zorvctl/board_info.h"
#include "zorvctl/escape_bytes.h"
#include "zorvctl/tool.h"

namespace zorvctl {

// lock | lock take OWNER | lock release
int cmd_lock(Ctx &c, int argc, const char *const *argv) {
    // Any other word leaves Show, whose shape allows no arguments, so "lock foo" ends in the usage
    // message.
    enum { Show, Take, Release } what = Show;
    if (argc >= 2 && str_eq(argv[1], "take")) what = Take;
    if (argc >= 2 && str_eq(argv[1], "release")) what = Release;
    long requested = 0, owner = 0;
    bool have_owner = false, have_requested = false;
    // Runs once; each break jumps to the shared output below, so a JSON answer is written for
    // failures too.
    do {
        bool shape = what == Show ? argc == 1 : what == Take ? argc == 3 : argc == 2;
        if (!shape) {
            c.usage().add("usage: zorvctl lock [take OWNER | release]");
            break;
        }
        const char *path = c.tree_path("switch0/lock");
        if (what == Take) {
            if (!parse_int32(argv[2], requested)) {
                c.usage().add("'").add(argv[2]).add(
                    "' is not an owner (a 32-bit number other than 0)");
                break;
            }
            // Set before the zero check, so a refused "take 0" still shows 0 as requested in JSON,
            // while an owner that does not parse shows null.
            have_requested = true;
            if (requested == 0) {
                c.refuse().add("owner 0 means free; use: zorvctl lock release");
                break;
            }
        }
        if (what != Show) {
            char text[16];
            // The longest text is "-2147483648" and its newline, 12 characters, so 16 bytes are
            // enough.
            Text t(text, sizeof text);
            // For a release, requested still has its initial 0, so "0" is written, the value that
            // means free.
            t.num(requested).ch('\n');
            if (!c.write_text(path, text)) break;
        }
        // A write that went through does not prove the lock changed hands, so the outcome is
        // decided by what the word reads now.
        if (!c.read_number(c.tree_path("switch0/lock"), owner)) break;
        have_owner = true;
        if (what == Show) break;
        // Serves both commands: a release expects to read 0, and a take expects its own number.
        // Taking 5 while 7 holds the lock reads 7 and goes on to the failure messages.
        if (owner == requested) {
            c.outcome = Outcome::Verified;
            break;
        }
        if (what == Take && owner == 0) {
            c.not_applied().add("lock not taken: the word still reads 0 (free)");
            c.cause.add("the module ignored the take");
        } else if (what == Take) {
            c.not_applied().add("lock not taken: held by owner ").num(owner);
            c.cause.add("a take succeeds only while the word is free");
        } else {
            c.not_applied().add("lock not released: reads ").num(owner);
            c.cause.add("the module did not free the word");
        }
    } while (false);

    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, what == Show ? "lock" : what == Take ? "lock take" : "lock release");
        if (what == Take) {
            j.key("requested");
            if (have_requested)
                j.num(requested);
            else
                j.null();
        }
        // The owner is printed even when the take or release was not applied, so a script can see
        // who holds the lock. It is null only if the word was never read.
        j.key("owner");
        if (have_owner)
            j.num(owner);
        else
            j.null();
        c.json_end(j);
    } else if (!c.failed()) {
        c.out.add("lock: ");
        if (owner == 0)
            c.out.add("free");
        else
            c.out.add(what == Take ? "taken by owner " : "held by owner ").num(owner);
        c.out.ch('\n');
    }
    return c.finish();
}

int cmd_button(Ctx &c, int argc, const char *const *) {
    // -1 marks a state that was not read. With a usage error it stays -1, and the JSON below gives
    // null rather than a false "not pressed".
    long held = -1;
    if (argc != 1)
        c.usage().add("usage: zorvctl button");
    else
        c.read_number(c.tree_path("global/freset"), held);
    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "button");
        j.key("pressed");
        if (held >= 0)
            j.boolean(held);
        else
            j.null();
        c.json_end(j);
    } else if (!c.failed()) {
        c.out.add("button: ").add(held ? "pressed" : "released").ch('\n');
    }
    return c.finish();
}

int cmd_board(Ctx &c, int argc, const char *const *) {
    // Left uninitialised, so the JSON loop must test have before it touches any value.
    BoardInfo info;
    bool have = false;
    if (argc != 1)
        c.usage().add("usage: zorvctl board");
    else
        have = read_board_info(c, info);
    // JSON names and kinds of the seven fields; the numbers as numbers.
    static const char *const kJsonKeys[kBoardFields] = {"processor_id", "board_type",
                                                        "serial",       "variant",
                                                        "revision",     "kernel_index",
                                                        "mac_base"};
    static const char *const kLabels[kBoardFields] = {"processor id", "board type", "serial",
                                                      "variant",      "revision",   "kernel index",
                                                      "base MAC"};
    // Goes by the same index as kBoardKeys. A field marked true whose text is not a 32-bit number
    // becomes null in JSON, while the plain output still shows the text as it was read.
    static const bool kNumber[kBoardFields] = {false, true, false, false, true, true, false};
    if (c.opt.json) {
        Json j(c.out);
        c.json_head(j, "board");
        for (unsigned f = 0; f < kBoardFields; ++f) {
            j.key(kJsonKeys[f]);
            long v;
            if (!have)
                j.null();
            else if (f == 3)
                j.str_or_null(variant_name(info));
            else if (kNumber[f] && parse_int32(info.value[f], v))
                j.num(v);
            else if (kNumber[f])
                j.null();
            else
                j.str(info.value[f]);
        }
        c.json_end(j);
    } else if (!c.failed()) {
        for (unsigned f = 0; f < kBoardFields; ++f) {
            // The label is padded to 14 columns only when something follows it, so an empty value
            // leaves no trailing blanks. The variant line has text after the label in every case.
            if (info.value[f][0] || f == 3)
                c.out.cell(kLabels[f], 14);
            else
                c.out.add(kLabels[f]);
            if (f == 3) {
                // A zorv_r1 value without a known name prints as "unknown", with the raw value
                // beside it. The value "1" gives "k71 (zorv_r1 1)".
                const char *v = variant_name(info);
                c.out.add(v ? v : "unknown").add(" (zorv_r1 ");
                // The value comes straight from the file, so it is written through escape_bytes
                // rather than added as it is.
                escape_bytes(c.out, info.value[f]).add(")");
            } else {
                escape_bytes(c.out, info.value[f]);
            }
            c.out.ch('\n');
        }
    }
    return c.finish();
}

}  // namespace zorvctl
