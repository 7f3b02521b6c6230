// SPDX-License-Identifier: LicenseRef-Proprietary
// zorv-sim: boots a simulated board, loads the module and reads console
// commands from the terminal, a script file or -c.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hw/nearest_word.h"
#include "tools/console.h"
#include "tools/line_editor.h"
#include "tools/printable.h"

namespace {

const char kUsage[] =
    "usage: zorv-sim [options] [SCRIPT|-]\n"
    "       zorv-sim [options] -c 'command; command'\n"
    "\n"
    "Boots a simulated board, loads zorv_platform and runs console commands\n"
    "from SCRIPT, from -c, from standard input ('-', or a pipe) or from the\n"
    "terminal ('help' lists them).\n"
    "\n"
    "  --board k70|k71|k72   board variant (default k71)\n"
    "  --board-code TEXT     variant code in the board data (default: the variant's)\n"
    "  --serial TEXT         board serial number, up to 32 characters; 32 fill its\n"
    "                        field, with no terminating NUL\n"
    "  --raw-serial          the same for a 32-character serial (kept for scripts)\n"
    "  --mac XX:XX:XX:XX:XX:XX  base MAC address\n"
    "  --rev N               board revision, 0 to 65535\n"
    "  --kern-idx N          current kernel index, 0 to 255\n"
    "  --cpu-id N            processor id word\n"
    "  --hz N                kernel tick rate\n"
    "  --no-load             boot without loading the module\n"
    "  --fail WHAT[:N]       make a kernel service fail: kobject-add:N (the Nth add),\n"
    "                        proc, chrdev (major 200 taken), kthread; repeatable\n"
    "  -x                    print each command, prefixed by '+ ', before it runs\n"
    "  -e                    stop at the first command that fails\n"
    "  -c COMMANDS           run COMMANDS instead of a script or the terminal\n"
    "  -h, --help            this text\n"
    "\n"
    "Single-letter options combine (-ex). An option's value is the next word\n"
    "unless that is an option itself; --NAME=VALUE gives any value.\n"
    "The exit status is that of the last command run, as a shell's is (with -e:\n"
    "of the command that failed; exit N: N); the start-up load does not count.\n";

// The long options, for the nearest one to a mistyped name.
const char *const kLongOptions[] = {
    "--board",    "--board-code", "--serial", "--raw-serial", "--mac",  "--rev",
    "--kern-idx", "--cpu-id",     "--hz",     "--no-load",    "--fail", "--help",
};

using console::Fault;

struct Options {
    sim::BoardConfig config;
    bool hz_given = false;
    bool load = true;
    bool echo = false;
    bool stop_on_failure = false;
    bool have_command = false;
    std::string command;
    std::string script;
    std::vector<Fault> faults;
};

// One line that says what is wrong, and where the options are listed.
int bad_option(const std::string &msg) {
    fprintf(stderr, "zorv-sim: %s\nTry 'zorv-sim --help' for the options.\n",
            console::printable(msg).c_str());
    return 2;
}

int unknown_option(const std::string &option) {
    const std::string name = option.substr(0, option.find('='));
    const char *near =
        hw::nearest_word(name.c_str(), kLongOptions, sizeof kLongOptions / sizeof kLongOptions[0]);
    return bad_option("unknown option '" + option + "'" +
                      (near ? " (did you mean '" + std::string(near) + "'?)" : ""));
}

// "-ex" is "-e -x", as a shell takes it; "-ec CMDS" is "-e -c CMDS".
void add_word(const std::string &a, std::vector<std::string> &args) {
    if (a.size() < 3 || a[0] != '-' || a[1] == '-') {
        args.push_back(a);
        return;
    }
    for (size_t k = 1; k < a.size(); ++k) args.push_back(std::string("-") + a[k]);
}

// An option's value is the next word, unless that word is an option: a
// missing value must not swallow the option after it. "-" alone is a value
// (standard input); a value that begins with '-' is given as --NAME=VALUE.
bool is_option(const std::string &word) { return word.size() > 1 && word[0] == '-'; }

// The -1 for other characters also serves parse_mac as its test for the end of a group.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six groups of one or two hex digits between colons, and nothing else: no
// sign, no 0x, no blanks, which a scanf conversion would take.
bool parse_mac(const std::string &s, uint8_t mac[6]) {
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        // The bounds test comes before s[at++], so a text that ends early is refused without
        // reading past it. Each group but the first must begin with a colon, which this step
        // consumes.
        if (i > 0 && (at >= s.size() || s[at++] != ':')) return false;
        unsigned v = 0;
        int digits = 0;
        // Stops after two digits. In "123:..." the 3 is left over and fails the colon test of the
        // next group, while "a:b:..." passes with one digit each.
        for (; digits < 2 && at < s.size() && hex_digit(s[at]) >= 0; ++digits)
            v = v * 16 + static_cast<unsigned>(hex_digit(s[at++]));
        // Refuses an empty group, as in "00::11".
        if (digits == 0) return false;
        // mac may be partly filled when a later group fails, which is why the caller parses into a
        // local array and copies it after success.
        mac[i] = static_cast<uint8_t>(v);
    }
    // Anything after the sixth group makes the address invalid.
    return at == s.size();
}

// Offsets 10 to 41 of the board data. The board information file reads no
// further than the field, so a serial may fill it with no NUL after it.
constexpr size_t kSerialField = 32;

// Returns 0 when parsed, otherwise the exit status.
int parse_options(int argc, char **argv, Options &o) {
    std::vector<std::string> args;
    for (int k = 1; k < argc; ++k) add_word(argv[k], args);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inline_value = false;
        if (a.compare(0, 2, "--") == 0 && a.find('=') != std::string::npos) {
            value = a.substr(a.find('=') + 1);
            a = a.substr(0, a.find('='));
            inline_value = true;
        }
        auto need = [&](std::string &out) -> bool {
            if (inline_value) {
                out = value;
                return true;
            }
            if (i + 1 >= args.size() || is_option(args[i + 1])) return false;
            out = args[++i];
            return true;
        };
        unsigned long long n = 0;
        std::string v;
        if (a == "-h" || a == "--help") {
            fputs(kUsage, stdout);
            return -1;
        } else if (a == "--board") {
            if (!need(v)) return bad_option("--board needs k70, k71 or k72");
            if (v == "k70")
                o.config.variant = hw::Variant::K70;
            else if (v == "k71")
                o.config.variant = hw::Variant::K71;
            else if (v == "k72")
                o.config.variant = hw::Variant::K72;
            else
                return bad_option("unknown board '" + v +
                                  "' (k70, k71 or k72; --board-code for any code)");
        } else if (a == "--board-code") {
            if (!need(o.config.board_code)) return bad_option("--board-code needs a text");
            if (o.config.board_code.empty()) return bad_option("--board-code needs a text");
        } else if (a == "--serial") {
            if (!need(o.config.serial)) return bad_option("--serial needs a text");
            if (o.config.serial.size() > kSerialField)
                return bad_option("--serial takes at most 32 characters");
        } else if (a == "--raw-serial") {
            o.config.raw_serial = true;
        } else if (a == "--mac") {
            uint8_t mac[6];
            if (!need(v)) return bad_option("--mac needs XX:XX:XX:XX:XX:XX");
            if (!parse_mac(v, mac))
                return bad_option("bad --mac '" + v + "' (six hex bytes: XX:XX:XX:XX:XX:XX)");
            std::memcpy(o.config.mac, mac, sizeof mac);
        } else if (a == "--rev") {
            if (!need(v) || !console::parse_u64(v, n) || n > 0xFFFF)
                return bad_option("--rev needs 0 to 65535");
            o.config.rev = static_cast<uint16_t>(n);
        } else if (a == "--kern-idx") {
            if (!need(v) || !console::parse_u64(v, n) || n > 0xFF)
                return bad_option("--kern-idx needs 0 to 255");
            o.config.kern_idx = static_cast<uint8_t>(n);
        } else if (a == "--cpu-id") {
            if (!need(v) || !console::parse_u64(v, n) || n > 0xFFFFFFFFull)
                return bad_option("--cpu-id needs a 32-bit number");
            o.config.cpu_id = static_cast<uint32_t>(n);
        } else if (a == "--hz") {
            if (!need(v) || !console::parse_u64(v, n) || n == 0 || n > 10000)
                return bad_option("--hz needs 1 to 10000");
            o.config.hz = static_cast<unsigned>(n);
            o.hz_given = true;
        } else if (a == "--no-load") {
            o.load = false;
        } else if (a == "--fail") {
            if (!need(v)) return bad_option("--fail needs kobject-add:N, proc, chrdev or kthread");
            Fault f;
            size_t colon = v.find(':');
            f.what = v.substr(0, colon);
            if (colon != std::string::npos) {
                if (f.what != "kobject-add" || !console::parse_u64(v.substr(colon + 1), n) ||
                    n == 0 || n > 1000)
                    return bad_option("bad --fail '" + v + "'");
                f.nth = static_cast<int>(n);
            }
            if (f.what != "kobject-add" && f.what != "proc" && f.what != "chrdev" &&
                f.what != "kthread")
                return bad_option("bad --fail '" + v + "' (kobject-add:N, proc, chrdev, kthread)");
            o.faults.push_back(f);
        } else if (a == "-x") {
            o.echo = true;
        } else if (a == "-e") {
            o.stop_on_failure = true;
        } else if (a == "-c") {
            if (!need(o.command)) return bad_option("-c needs the commands");
            o.have_command = true;
        } else if (is_option(a)) {
            return unknown_option(args[i]);
        } else {
            if (!o.script.empty()) return bad_option("one script at a time");
            o.script = a;
        }
    }
    if (o.have_command && !o.script.empty()) return bad_option("give a script or -c, not both");
    if (o.config.raw_serial && o.config.serial.size() != kSerialField)
        return bad_option("--raw-serial needs a --serial of exactly 32 characters");
    // A serial that fills the field is stored as given, without a NUL: with
    // one it would lose its last character.
    if (o.config.serial.size() == kSerialField) o.config.raw_serial = true;
    return 0;
}

// Runs the lines of a stream; a line ending in a backslash continues.
void run_stream(console::Console &c, std::istream &in) {
    // pending collects the continued lines, joined without a separator: "echo a\" followed by "b"
    // runs as "echo ab". The text must be complete before run_text, which tokenizes it as a whole.
    std::string line, pending;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continue;
        }
        // False means that the console asked to stop, by quitting or by a failure under -e; the
        // rest of the stream is not read.
        if (!c.run_text(pending + line)) return;
        pending.clear();
    }
    // The stream ended right after a continued line, so what was collected still runs.
    if (!pending.empty()) c.run_text(pending);
}

// Values other than K70 and K72 give "k71", the default board.
const char *variant_name(hw::Variant v) {
    return v == hw::Variant::K70 ? "k70" : v == hw::Variant::K72 ? "k72" : "k71";
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    int rc = parse_options(argc, argv, o);
    if (rc) return rc < 0 ? 0 : rc;

    std::ifstream script;
    const bool from_stdin = o.script == "-";
    if (!o.script.empty() && !from_stdin) {
        script.open(o.script);
        if (!script) {
            fprintf(stderr, "zorv-sim: %s: %s\n", console::printable(o.script).c_str(),
                    strerror(errno));
            return 1;
        }
    }

    std::string refusal;
    std::unique_ptr<console::Backend> backend =
        console::make_world_backend({o.config, o.hz_given, o.faults}, &refusal);
    if (!backend) {
        fprintf(stderr, "%s\n", console::printable(refusal).c_str());
        return 2;
    }
    console::Console c(std::move(backend));
    c.stop_on_failure = o.stop_on_failure;
    console::register_all_commands(c);

    bool interactive = o.script.empty() && !o.have_command && isatty(STDIN_FILENO);
    if (o.load) {
        // Not one of the script's commands: a failed load is printed, and
        // the script then runs (and finds the module missing) as it would
        // on a board whose module did not load.
        c.run_text("load");
        c.status = 0;
    }
    // Set only now: the load is not one of the script's commands, so -x
    // does not print it.
    c.echo_commands = o.echo;

    if (o.have_command) {
        c.run_text(o.command);
    } else if (from_stdin) {
        run_stream(c, std::cin);
    } else if (!o.script.empty()) {
        run_stream(c, script);
    } else if (interactive) {
        std::string board = variant_name(o.config.variant);
        c.out("zorv-sim: simulated " + board + " board" +
              (c.backend().loaded() ? ", zorv_platform loaded" : ", module not loaded") +
              ". 'help' lists the commands, 'quit' leaves.\n");
        console::LineEditor editor(STDIN_FILENO);
        std::string line;
        while (editor.read_line("zorv# ", line))
            if (!c.run_text(line)) break;
    } else {
        run_stream(c, std::cin);
    }

    // Stop the module's thread before the board goes away.
    if (c.backend().loaded()) c.backend().unload();
    return c.status;
}
