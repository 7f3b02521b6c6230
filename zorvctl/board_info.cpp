// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/board_info.h"

namespace zorvctl {

// Turns the board information text into fixed-size fields and derives the variant name from one of
// them. The order of these keys is both the required line order and the index into
// BoardInfo::value, so a change here must be matched wherever a field is picked by number.
// read_board_info fetches the text into the context's buffer and parses it there, so an error
// position points into that buffer.
const char *const kBoardKeys[kBoardFields] = {"processor_id", "board_type", "board_serial_number",
                                              "zorv_r1",      "zorv_r2",    "curr_kern_idx",
                                              "mac_addr_base"};

namespace {
constexpr usize kValueColumn = 21;
constexpr unsigned kSerialField = 2;
}  // namespace

bool parse_board_info(const char *text, BoardInfo &info, BoardInfoError *error) {
    const char *p = text;
    unsigned f = 0;
    // f and p move on only after a whole line is accepted, so each break leaves them at the
    // offending line.
    for (; f < kBoardFields; ++f) {
        usize klen = str_len(kBoardKeys[f]);
        if (!starts_with(p, kBoardKeys[f]) || p[klen] != ':') break;
        const char *end = p;
        while (*end && *end != '\n') ++end;
        if (*end != '\n') break;
        usize len = static_cast<usize>(end - p);
        bool padded = true;
        // For "board_type:" the blanks checked are columns 11 to 20.
        for (usize i = klen + 1; i < kValueColumn && i < len; ++i)
            if (p[i] != ' ') padded = false;
        if (!padded) break;
        usize n = len > kValueColumn ? len - kValueColumn : 0;
        usize width = f == kSerialField ? kBoardSerialWidth : sizeof info.value[f] - 1;
        if (n > width) break;
        if (n) mem_copy(info.value[f], p + kValueColumn, n);
        info.value[f][n] = '\0';
        p = end + 1;
    }
    if (f == kBoardFields && *p == '\0') return true;
    if (error) {
        error->line = f + 1;
        error->start = p;
    }
    return false;
}

bool read_board_info(Ctx &c, BoardInfo &info) {
    if (!c.read_text(c.opt.proc)) return false;
    BoardInfoError error;
    if (!parse_board_info(c.b.read, info, &error)) {
        c.unexpected_line(c.opt.proc, error.line, error.start);
        return false;
    }
    return true;
}

const char *variant_name(const BoardInfo &info) {
    const char *v = info.value[3];
    if (str_eq(v, "0")) return "k70";
    if (str_eq(v, "1")) return "k71";
    if (str_eq(v, "2")) return "k72";
    return nullptr;
}

}  // namespace zorvctl
