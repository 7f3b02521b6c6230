// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/kernel_log.h"

#include <cstdlib>
#include <regex>

namespace console {

namespace {

// Turns raw kernel log records into level and text, and filters out the lines the kernel adds
// around the drivers' own. The two jobs are separate calls: parse_kmsg_record checks one record's
// header and decodes its text through unescape, while without_kernel_lines takes a whole list.
// That list must be in log order, because blocks of several lines are followed from one line to
// the next.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The kernel escapes a byte below 0x20, above 0x7E and the backslash.
std::string unescape(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // All four characters must be there and valid; otherwise the backslash is copied as it
        // stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            hex_value(text[i + 2]) >= 0 && hex_value(text[i + 3]) >= 0) {
            // "\x5c" gives 5 * 16 + 12 = 92, a backslash. The result is not scanned again, so an
            // escaped backslash followed by "x41" stays as text.
            out += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool matches(const std::string &text, const std::regex &re) { return std::regex_search(text, re); }

}  // namespace

// line is written only once every check has passed.
bool parse_kmsg_record(const std::string &record, LogLine &line) {
    const size_t semi = record.find(';');
    if (semi == std::string::npos || semi == 0) return false;
    char *end = nullptr;
    const long pri = std::strtol(record.c_str(), &end, 10);
    if (end == record.c_str() || *end != ',' || pri < 0) return false;
    // The number is facility * 8 + level: 6 is the kernel's level 6, while 14 has facility 1 and
    // is refused.
    if (pri >> 3) return false;  // a facility: written by user space
    std::string text = record.substr(semi + 1);
    const size_t nl = text.find('\n');  // the dictionary's lines follow
    // Cut before unescaping, so that a newline the message itself holds, still escaped here, is
    // not taken for the end of the text.
    if (nl != std::string::npos) text.erase(nl);
    line.level = static_cast<int>(pri & 7);
    line.text = unescape(text);
    return true;
}

std::vector<LogLine> without_kernel_lines(const std::vector<LogLine> &lines) {
    static const std::regex stack_begins("^CPU: [0-9]+ PID:");
    static const std::regex stack_ends("</TASK>");
    static const std::regex cut_here("------------\\[ cut here \\]------------");
    static const std::regex end_trace("---\\[ end trace");
    // The zorv_ names count only at the start of the text, so a message that merely mentions one
    // is kept.
    static const std::regex own(
        "taints kernel|module verification failed|loading out-of-tree module|"
        "kobject_add_internal failed for|kobject: can not set name properly|"
        "IPv6: ADDRCONF|kernel read not supported for file|"
        "kobject: .*: kobject_release, parent .* \\(delayed [0-9]+\\)$|"
        "^zorv_locktest:|^zorv_board");
    std::vector<LogLine> kept;
    bool in_stack = false, in_warning = false;
    for (const LogLine &l : lines) {
        if (!in_stack && matches(l.text, stack_begins)) in_stack = true;
        // Stacks are handled before warnings because a warning block can hold one: in_warning
        // stays set meanwhile, and the block goes on after the stack's end until its own end line.
        // Both end lines are dropped too.
        if (in_stack) {
            if (matches(l.text, stack_ends)) in_stack = false;
            continue;
        }
        if (matches(l.text, cut_here)) in_warning = true;
        if (in_warning) {
            if (matches(l.text, end_trace)) in_warning = false;
            continue;
        }
        if (matches(l.text, own)) continue;
        kept.push_back(l);
    }
    return kept;
}

}  // namespace console
