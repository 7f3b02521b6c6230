// SPDX-License-Identifier: LicenseRef-Proprietary
// dmesg, sleep, tick: the kernel log and the virtual clock.
#include "tools/console.h"

namespace console {
namespace {

// Console commands that print the kernel log and move the virtual clock, each a thin layer over
// the console's backend. A handler checks its words first and answers a wrong count through
// usage_error with status 2; a number that does not parse gives status 1, and the backend is then
// not called. The handlers keep no state of their own: register_time_commands puts them in the
// console's table, and Console::run calls them from there.
int dmesg(Console &c, const CommandLine &line) {
    bool clear = false;
    if (line.words.size() == 2 && line.words[1] == "-c")
        clear = true;
    else if (line.words.size() != 1)
        return usage_error(c, "dmesg");
    std::string text;
    for (const LogLine &l : c.backend().dmesg()) {
        std::string body = l.text;
        // The loop ends each line itself, so a newline already in the text would leave a blank
        // line.
        if (!body.empty() && body.back() == '\n') body.pop_back();
        if (l.level >= 0) text += "<" + std::to_string(l.level) + ">";
        text += body + "\n";
    }
    c.out(text);
    if (clear) c.backend().dmesg_clear();
    return 0;
}

// Seconds with up to three decimals, as milliseconds.
bool parse_seconds(const std::string &s, unsigned long long &ms) {
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    // One side of the point may be empty: "5." and ".5" pass, "." does not.
    if (whole.empty() && frac.empty()) return false;
    if (frac.size() > 3) return false;
    // Digits only, so a sign, a second point and the 0x form that parse_u64 takes are all refused.
    for (char ch : whole + frac)
        if (ch < '0' || ch > '9') return false;
    unsigned long long w = 0;
    if (!whole.empty() && !parse_u64(whole, w)) return false;
    // The cap keeps the multiplication below far from overflowing.
    if (w > 1000000000ull) return false;
    while (frac.size() < 3) frac += '0';
    // "1.5" has frac padded to "500" and gives 1500; ".05" gives "050", read as decimal 50.
    ms = w * 1000 + std::stoull(frac);
    return true;
}

int sleep_cmd(Console &c, const CommandLine &line) {
    if (line.words.size() != 2) return usage_error(c, "sleep");
    unsigned long long ms;
    if (!parse_seconds(line.words[1], ms)) {
        c.err("sleep: invalid number '" + line.words[1] + "'");
        return 1;
    }
    c.backend().sleep_ms(ms);
    return 0;
}

int tick(Console &c, const CommandLine &line) {
    if (line.words.size() != 2) return usage_error(c, "tick");
    unsigned long long n;
    if (!parse_u64(line.words[1], n)) {
        c.err("tick: invalid number '" + line.words[1] + "'");
        return 1;
    }
    c.backend().tick(n);
    return 0;
}

}  // namespace

void register_time_commands(Console &c) {
    c.add({"dmesg", "[-c]", "the kernel log, <N> for lines logged with level N (-c: then clear it)",
           dmesg});
    c.add({"sleep", "SECONDS", "let virtual time pass (the monitor thread runs its cycles)",
           sleep_cmd});
    c.add({"tick", "JIFFIES", "advance the virtual clock by jiffies", tick});
}

}  // namespace console
