// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/printable.h"

#include "zorvctl/escape_bytes.h"

namespace console {

namespace {

std::string escaped(const std::string &text, bool keep_line_ends) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (keep_line_ends && ch == '\n') {
            out += ch;
            continue;
        }
        char e[zorvctl::kEscapedByteMax];
        out.append(e, zorvctl::escape_byte(static_cast<unsigned char>(ch), e));
    }
    return out;
}

}  // namespace

std::string printable(const std::string &text) { return escaped(text, false); }
std::string printable_lines(const std::string &text) { return escaped(text, true); }

}  // namespace console
