// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/tool.h"

#include "hw/nearest_word.h"

#include "zorvctl/escape_bytes.h"

namespace zorvctl {
namespace {

// Runs the command line: options are taken out of argv, the first word left picks a command from a
// table, and the command works through a Ctx that builds paths, reads and writes files and records
// the outcome. A failing step stores its outcome and message and returns a failure value, so
// callers only have to stop. Ctx::finish then writes the output, reports the message and turns the
// outcome into the exit status. Ctx has one path buffer and one read buffer, so a path or text
// lasts only until the next call that fills the same buffer.
constexpr const char kHelp[] =
    "usage: zorvctl [OPTIONS] COMMAND [ARGS]\n"
    "\n"
    "Shows and changes the board's ports, PoE, switch, LEDs and lock through\n"
    "the zorv_platform files, and checks that every change took.\n"
    "\n"
    "  status [PORT]                 one row per port (-v: with the SFP identity)\n"
    "  sfp PORT                      the SFP module's identity fields\n"
    "  switch                        switched ports and the VLAN table\n"
    "  switch ports PORT,...|none    set the switched ports\n"
    "  vlan PORT PVID [VID...]       give PORT a PVID and tagged VLANs\n"
    "  vlan reset                    back to the layout of the switched ports\n"
    "  poe PORT off|MODE             switch a port's PoE output\n"
    "  led PORT|last low|high|phy    drive the LED of switch port 4\n"
    "  phy PORT power on|off         power the PHY down or up\n"
    "  phy PORT auto|SPEEDDUPLEX     auto-negotiation, or a forced mode\n"
    "                                (10half 10full 100half 100full 1000half 1000full)\n"
    "  lock                          the PHY/switch ownership word\n"
    "  lock take OWNER | lock release\n"
    "  button                        the reset button\n"
    "  board                         the board information\n"
    "  flash id | flash record       the flash0 device's identification data\n"
    "  help                          this text\n"
    "\n"
    "Options:\n"
    "  -j, --json       one JSON document on standard output\n"
    "  -v, --verbose    more detail (status: the SFP identity)\n"
    "  --root DIR       the control tree (default /sys/module/zorv_platform)\n"
    "  --proc FILE      the board information file (default /proc/octeon_info)\n"
    "  --dev FILE       the flash0 device node (default /dev/flash0)\n"
    "  -h, --help       this text\n"
    "\n"
    "Exit status: 0 done (and verified where a file shows it), 1 the change\n"
    "did not take or a file could not be used, 2 refused before writing\n"
    "(nothing was written) or a usage error.\n";

// -ENOENT: a directory the board does not have. Error numbers below 35
// are the same on every Linux architecture.
constexpr long kNoSuchFile = -2;

struct Entry {
    const char *name;
    CommandFn fn;
};

// Names are matched whole. The table also feeds the spelling hint, so a new command needs a row
// here and its lines in the help text. "help" has no row because run handles it itself.
constexpr Entry kCommands[] = {
    {"status", cmd_status}, {"sfp", cmd_sfp},     {"switch", cmd_switch}, {"vlan", cmd_vlan},
    {"poe", cmd_poe},       {"led", cmd_led},     {"phy", cmd_phy},       {"lock", cmd_lock},
    {"button", cmd_button}, {"board", cmd_board}, {"flash", cmd_flash},
};

constexpr usize kCommandCount = sizeof kCommands / sizeof kCommands[0];
// Candidates for the spelling hint only; run compares the options itself, so a new one has to be
// added in both places.
constexpr const char *kOptionNames[] = {"--json", "--verbose", "--help",
                                        "--root", "--proc",    "--dev"};

// A function cannot return an array, so it is wrapped; the array type also keeps the length that
// did_you_mean deduces.
struct CommandNames {
    const char *names[kCommandCount];
};
CommandNames command_names() {
    CommandNames n{};
    for (usize i = 0; i < kCommandCount; ++i) n.names[i] = kCommands[i].name;
    return n;
}

// "did you mean 'WORD'? " for a word one or two slips from a known one, or
// nothing: the start of an unknown word's hint.
template <usize N>
const char *did_you_mean(const char *typed, const char *const (&known)[N]) {
    // Static, so the returned pointer outlives the call; the next hint overwrites it.
    static char text[64 + hw::kNearestWordMax];
    const char *near = hw::nearest_word(typed, known, N);
    // Empty rather than null, so the caller can append the result without a test.
    if (!near) return "";
    Text t(text, sizeof text);
    t.add("did you mean '").add(near).add("'? ");
    return t.c_str();
}
const char *did_you_mean(const char *typed, const CommandNames &known) {
    return did_you_mean(typed, known.names);
}

// How much of a file's text a message quotes: enough to recognise it.
usize quoted_length(const char *text, usize n = ~static_cast<usize>(0)) {
    constexpr usize kQuoted = 40;
    usize len = 0;
    while (len < n && len < kQuoted && text[len]) ++len;
    return len;
}

// These words are the "result" values of the JSON document, so scripts may depend on them.
const char *outcome_word(Outcome o) {
    switch (o) {
    case Outcome::Shown:
        return "shown";
    case Outcome::Verified:
        return "verified";
    case Outcome::Written:
        return "written";
    case Outcome::Refused:
        return "refused";
    case Outcome::NotApplied:
        return "not_applied";
    case Outcome::Error:
        return "error";
    case Outcome::Usage:
        return "usage";
    }
    return "error";
}

}  // namespace

Ctx::Ctx(Files &f, Output &o, Buffers &bufs, const Options &options)
    : files(f),
      output(o),
      b(bufs),
      opt(options),
      out(bufs.out, sizeof bufs.out),
      msg(bufs.msg, sizeof bufs.msg),
      cause(bufs.cause, sizeof bufs.cause),
      file(bufs.file, sizeof bufs.file) {}

// The result lies in b.path, which port_path also uses, so it lasts until either is called again.
// With root /tmp/t, "switch0/switched_ports" gives /tmp/t/switch0/switched_ports.
const char *Ctx::tree_path(const char *rel) {
    Text t(b.path, sizeof b.path);
    t.add(opt.root).ch('/').add(rel);
    return b.path;
}

// Directories are named eth and the number for whatever port is given, unlike the names port_name
// prints. With root /tmp/t, port 3 and "speed" give /tmp/t/eth3/speed.
const char *Ctx::port_path(unsigned port, const char *name) {
    Text t(b.path, sizeof b.path);
    t.add(opt.root).add("/eth").unum(port).ch('/').add(name);
    return b.path;
}

long Ctx::read_raw(const char *path) {
    // One byte is held back for the NUL.
    long n = files.read_file(path, b.read, sizeof b.read - 1);
    // A failed read or an empty file leaves an empty string, so the previous file's text cannot be
    // parsed by mistake.
    b.read[n > 0 ? n : 0] = '\0';
    return n;
}

// An empty file counts as read; only a negative result is an error.
bool Ctx::read_text(const char *path) {
    long n = read_raw(path);
    if (n < 0) {
        system_error(path, n);
        return false;
    }
    return true;
}

bool Ctx::read_number(const char *path, long &value) {
    if (!read_text(path)) return false;
    if (!parse_file_number(b.read, value)) {
        unexpected(path);
        return false;
    }
    return true;
}

bool Ctx::write_text(const char *path, const char *text, usize len) {
    long n = files.write_file(path, text, len);
    if (n < 0) {
        system_error(path, n);
        return false;
    }
    // n is not negative here, so the cast keeps its value.
    if (static_cast<usize>(n) != len) {
        // The module's files take every write whole; a short one is not
        // continued, so that nothing is written twice.
        file.clear();
        file.add(path);
        msg.clear();
        msg.add(path).add(": short write (").num(n).add(" of ").unum(len).add(" bytes)");
        outcome = Outcome::Error;
        return false;
    }
    return true;
}

// Hands back the emptied message for the caller to append its reason to. finish turns this outcome
// into 2, which the help text promises means that nothing was written, so call it before the first
// write.
Text &Ctx::refuse() {
    outcome = Outcome::Refused;
    msg.clear();
    return msg;
}

Text &Ctx::usage() {
    outcome = Outcome::Usage;
    msg.clear();
    return msg;
}

// For a change that was tried and did not take: finish gives 1 here, not the 2 of a refusal.
Text &Ctx::not_applied() {
    outcome = Outcome::NotApplied;
    msg.clear();
    return msg;
}

// path is often b.path itself, so no new path may be built before it has been copied into file and
// msg. An argument of -2 is stored as err_no 2.
void Ctx::system_error(const char *path, long negative_errno) {
    outcome = Outcome::Error;
    err_no = static_cast<int>(-negative_errno);
    file.clear();
    file.add(path);
    msg.clear();
    msg.add(path).add(": ").add(errno_text(err_no));
}

// Quotes whatever b.read holds, so it must come before another file is read. err_no is not set,
// since the read itself worked.
void Ctx::unexpected(const char *path) {
    outcome = Outcome::Error;
    file.clear();
    file.add(path);
    msg.clear();
    msg.add(path).add(": unexpected text \"").add(b.read, quoted_length(b.read)).add("\"");
}

void Ctx::unexpected_line(const char *path, unsigned line, const char *start) {
    outcome = Outcome::Error;
    file.clear();
    file.add(path);
    // start points at the line's first character inside a longer text. Measuring to the newline
    // keeps the quote from running into the next line.
    usize n = 0;
    while (start[n] && start[n] != '\n') ++n;
    msg.clear();
    msg.add(path).add(": line ").unum(line).add(": unexpected text \"");
    msg.add(start, quoted_length(start, n)).add("\"");
}

// Gives 1 or 0 as the answer and -1 with the error recorded. A missing file is an answer, so it
// leaves the outcome alone, but b.path and b.read are overwritten in every case.
int Ctx::port_exists(unsigned port) {
    long n = read_raw(port_path(port, "on_switch"));
    if (n >= 0) return 1;
    if (n == kNoSuchFile) return 0;
    system_error(b.path, n);
    return -1;
}

// Stops at the first missing number, so eth0, eth1 and eth3 count as 2. The limit of kMaxPorts
// lets callers size arrays by it.
int Ctx::count_ports() {
    unsigned n = 0;
    while (n < kMaxPorts) {
        int e = port_exists(n);
        if (e < 0) return -1;
        if (!e) break;
        ++n;
    }
    if (n == 0) {
        // No eth0 at all: the tree is not there.
        system_error(port_path(0, "on_switch"), kNoSuchFile);
        cause.clear();
        cause.add("is zorv_platform loaded?");
        return -1;
    }
    return static_cast<int>(n);
}

// The file's existence decides, not the number in it, so an empty cage still gives 1. On 1 the
// text stays in b.read, and callers parse it from there without a second read.
int Ctx::is_fibre(unsigned port) {
    long n = read_raw(port_path(port, "sfp_present"));
    if (n >= 0) return 1;
    if (n == kNoSuchFile) return 0;
    system_error(b.path, n);
    return -1;
}

// Sets port only on success. A word that is not a port name is a usage error, while a proper name
// with no port behind it is refused; on false the caller has nothing to add.
bool Ctx::port_arg(const char *word, unsigned &port) {
    unsigned long p;
    constexpr unsigned long kMaxPortNumber = 99;  // a name, though no board has it
    // The prefix match proves four characters, so word[4] is at least the NUL. "eth0" passes and
    // "eth01" does not.
    bool leading_zero =
        word && starts_with(word, "eth0") && word[4] != '\0';  // eth01 is no directory
    if (!word || !starts_with(word, "eth") || leading_zero ||
        !parse_uint(word + 3, kMaxPortNumber, p)) {
        if (!word)
            usage().add("which port? (eth0, eth1, ...)");
        else
            usage().add("'").add(word).add("' is not a port name (eth0, eth1, ...)");
        return false;
    }
    // A number from kMaxPorts up counts as missing without a file being tried.
    int e = p < kMaxPorts ? port_exists(static_cast<unsigned>(p)) : 0;
    if (e < 0) return false;
    if (e == 0) {
        if (p != 0 && port_exists(0) == 0) {
            count_ports();  // reports the missing tree
            return false;
        }
        // The look at eth0 may have failed and recorded its own error, which refuse would
        // overwrite.
        if (failed()) return false;
        refuse().add(word).add(": no such port on this board");
        return false;
    }
    port = static_cast<unsigned>(p);
    return true;
}

// Leaves the top object open for the command's own keys until json_end closes it. The outcome is
// written as it stands, so call this only after the command's work is finished.
void Ctx::json_head(Json &j, const char *command) {
    j.obj()
        .key("command")
        .str_or_null(command)
        .key("result")
        .str(outcome_word(outcome))
        .key("error");
    if (!failed()) {
        j.null();
        return;
    }
    // What is none of the three named outcomes becomes "system", so Outcome::Error shows as result
    // "error" with kind "system".
    const char *kind = outcome == Outcome::Usage        ? "usage"
                       : outcome == Outcome::Refused    ? "refused"
                       : outcome == Outcome::NotApplied ? "not_applied"
                                                        : "system";
    j.obj().key("kind").str(kind).key("message").str(msg.c_str()).key("cause");
    if (cause.size())
        j.str(cause.c_str());
    else
        j.null();
    j.key("file");
    if (file.size())
        j.str(file.c_str());
    else
        j.null();
    j.key("errno");
    // 0 means that no failed call was recorded, as when a file's text was unexpected.
    if (err_no)
        j.str(errno_text(err_no));
    else
        j.null();
    j.end_obj();
}

void Ctx::json_end(Json &j) {
    j.end_obj();
    out.ch('\n');
}

// The last call of a command: the results go to stream 1 before the message goes to stream 2.
int Ctx::finish() {
    if (out.overflowed()) {
        // Never half a document or half a table.
        out.clear();
        // With out now empty, the test further down sends this message to stream 2 in JSON mode
        // too.
        msg.clear();
        msg.add("the output does not fit the tool's buffer");
        outcome = Outcome::Error;
    }
    if (out.size()) output.write(1, out.c_str(), out.size());
    // A JSON document already carries the error, so the plain message is left out when one was
    // written.
    if (failed() && !(opt.json && out.size())) {
        // The message quotes words, paths and files' texts as they were
        // (the JSON document keeps them so); on the terminal they are
        // escaped.
        Text e(b.err, sizeof b.err);
        e.add("zorvctl: ");
        escape_bytes(e, msg.c_str(), msg.size());
        if (cause.size()) escape_bytes(e.add(" ("), cause.c_str(), cause.size()).add(")");
        e.ch('\n');
        output.write(2, e.c_str(), e.size());
    }
    switch (outcome) {
    case Outcome::Shown:
    case Outcome::Verified:
    case Outcome::Written:
        return 0;
    case Outcome::NotApplied:
    case Outcome::Error:
        return 1;
    case Outcome::Refused:
    case Outcome::Usage:
        return 2;
    }
    return 1;
}

void port_name(Text &t, unsigned p) {
    // Tested first, so the CPU port does not print as a number. For the others, 5 gives eth5 and 7
    // gives port7.
    if (p == kCpuPort)
        t.add("cpu");
    else if (p >= 6)
        t.add("port").unum(p);
    else
        t.add("eth").unum(p);
}

// Bit p stands for port p, lowest first and without spaces: mask 6 gives "eth1,eth2" if neither is
// the CPU port.
void ports_list(Text &t, unsigned mask) {
    if (!mask) {
        t.add("none");
        return;
    }
    bool first = true;
    for (unsigned p = 0; p < kSwitchPorts; ++p) {
        if (!(mask >> p & 1)) continue;
        if (!first) t.ch(',');
        port_name(t, p);
        first = false;
    }
}

// have is false when the command line gave no usable port; the key then holds null instead of a
// made-up name.
void json_port(Json &j, bool have, unsigned port) {
    if (!have) {
        j.null();
        return;
    }
    // Eight bytes hold "port", up to three digits and the NUL.
    char name[8];
    Text t(name, sizeof name);
    port_name(t, port);
    j.str(name);
}

// An empty mask gives [], where ports_list prints "none".
void json_ports(Json &j, unsigned mask) {
    j.arr();
    for (unsigned p = 0; p < kSwitchPorts; ++p) {
        if (!(mask >> p & 1)) continue;
        char name[8];
        Text t(name, sizeof name);
        port_name(t, p);
        j.str(name);
    }
    j.end_arr();
}

int run(int argc, const char **argv, Files &files, Output &output, Buffers &buffers) {
    Options opt;
    // The command's words are moved down over the options as they are read:
    // argv[1] .. argv[nwords] then hold them in order. No copy, so no limit
    // on how many a command line has; each command refuses what it cannot
    // take.
    int nwords = 0;
    bool help = false;
    const char *bad = nullptr;
    const char *missing = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (str_eq(a, "-j") || str_eq(a, "--json")) {
            opt.json = true;
        } else if (str_eq(a, "-v") || str_eq(a, "--verbose")) {
            opt.verbose = true;
        } else if (str_eq(a, "-h") || str_eq(a, "--help")) {
            help = true;
        } else if (str_eq(a, "--root") || str_eq(a, "--proc") || str_eq(a, "--dev")) {
            if (i + 1 >= argc) {
                // Only the last word can lack a value, so nothing is left unread after this break.
                missing = a;
                break;
            }
            const char *v = argv[++i];
            // a is one of three names here, and its third character tells them apart: r, p or d.
            if (a[2] == 'r')
                opt.root = v;
            else if (a[2] == 'p')
                opt.proc = v;
            else
                opt.dev = v;
        } else if (a[0] == '-' && a[1] != '\0' && !(a[1] >= '0' && a[1] <= '9')) {
            // A negative number is an argument (lock take -1), not an option.
            if (!bad) bad = a;
        } else {
            // The slot written is never past i, so no unread word is lost. For "-j poe eth1 off",
            // "poe" moves from argv[2] to argv[1].
            argv[1 + nwords++] = a;
        }
    }
    // words[0] is the command itself, so a command's argc is one more than its arguments.
    const char *const *words = argv + 1;
    // Made after the loop, so that it gets the options as finally set.
    Ctx c(files, output, buffers, opt);
    // "zorvctl help", as other tools with commands take it, is --help.
    bool help_word = !missing && !bad && nwords && str_eq(words[0], "help");
    if (help_word && nwords == 1) help = true;
    // Comes before the checks on bad and missing, so --help beside an unknown option still prints
    // the text and gives 0.
    if (help) {
        output.write(1, kHelp, sizeof kHelp - 1);
        return 0;
    }
    // An unknown option anywhere on the line stops the command from running, so a mistyped option
    // cannot lead to a write.
    if (!missing && !bad && nwords) {
        for (const Entry &e : kCommands)
            if (str_eq(words[0], e.name)) return e.fn(c, nwords, words);
    }
    if (help_word)
        c.usage().add("usage: zorvctl help");
    else if (missing)
        c.usage().add("option ").add(missing).add(" needs a value");
    else if (bad)
        c.usage()
            .add("unknown option '")
            .add(bad)
            .add("' (")
            .add(did_you_mean(bad, kOptionNames))
            .add("zorvctl --help lists them)");
    else if (!nwords)
        c.usage().add("which command? (zorvctl --help lists them)");
    else
        c.usage()
            .add("unknown command '")
            .add(words[0])
            .add("' (")
            .add(did_you_mean(words[0], command_names()))
            .add("zorvctl --help lists them)");
    if (opt.json) {
        Json j(c.out);
        // No command ran, so the document names it as null.
        c.json_head(j, nullptr);
        c.json_end(j);
    }
    return c.finish();
}

}  // namespace zorvctl
