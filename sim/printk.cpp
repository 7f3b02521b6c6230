// SPDX-License-Identifier: LicenseRef-Proprietary
// The kernel log: one record per printk call, with the level its SOH prefix
// gave or -1 when it carried none.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "sim/kernel_state.h"

namespace sim {
namespace detail {
namespace {

// The kernel formats a line into a buffer of 1024 - 32 bytes.
constexpr size_t kLogLineMax = 1024 - 32;
// The ring keeps this many records; older ones are dropped as in a full log buffer.
constexpr size_t kLogRecords = 1 << 16;
constexpr char kSoh = '\001';

struct Log {
    std::mutex mu;
    std::deque<LogLine> lines;
};

Log &log() {
    static Log l;
    return l;
}

bool echo_enabled() {
    static const bool echo = [] {
        const char *v = std::getenv("ZORV_SIM_PRINTK");
        return v && v[0] == '1';
    }();
    return echo;
}

}  // namespace

void log_line(int level, const std::string &text) {
    if (echo_enabled()) std::fprintf(stderr, "[printk %d] %s\n", level, text.c_str());
    Log &l = log();
    std::lock_guard<std::mutex> g(l.mu);
    if (l.lines.size() == kLogRecords) l.lines.pop_front();
    l.lines.push_back(LogLine{level, text});
}

void log_reset() {
    Log &l = log();
    std::lock_guard<std::mutex> g(l.mu);
    l.lines.clear();
}

std::vector<LogLine> log_snapshot() {
    Log &l = log();
    std::lock_guard<std::mutex> g(l.mu);
    return std::vector<LogLine>(l.lines.begin(), l.lines.end());
}

}  // namespace detail
}  // namespace sim

extern "C" int zk_printk(const char *fmt, ...) {
    char buf[sim::detail::kLogLineMax];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return n;
    size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
    const char *text = buf;
    int level = -1;
    // SOH and a level digit, or SOH 'd' (default) / 'c' (continuation), is a
    // header and not part of the text.
    if (len >= 2 && text[0] == sim::detail::kSoh) {
        char c = text[1];
        if (c >= '0' && c <= '7') level = c - '0';
        if ((c >= '0' && c <= '7') || c == 'd' || c == 'c') {
            text += 2;
            len -= 2;
        }
    }
    if (len && text[len - 1] == '\n') --len;
    sim::detail::log_line(level, std::string(text, len));
    return static_cast<int>(len);
}
