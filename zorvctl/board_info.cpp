// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/board_info.h"

namespace zorvctl {

// Parses the board information text into fixed-size strings and maps one of them to a variant
// name. The key table fixes both the names and the order the parser insists on, and its index is
// also the index into the value array.
const char *const kBoardKeys[kBoardFields] = {"processor_id", "board_type", "board_serial_number",
                                              "zorv_r1",      "zorv_r2",    "curr_kern_idx",
                                              "mac_addr_base"};

namespace {
constexpr usize kValueColumn = 21;
}

// Returns false at the first mismatch, with earlier fields already filled in. Text after the last
// line is a mismatch too.
bool parse_board_info(const char *text, BoardInfo &info) {
    const char *p = text;
    for (unsigned f = 0; f < kBoardFields; ++f) {
        usize klen = str_len(kBoardKeys[f]);
        if (!starts_with(p, kBoardKeys[f]) || p[klen] != ':') return false;
        const char *end = p;
        while (*end && *end != '\n') ++end;
        if (*end != '\n') return false;
        usize len = static_cast<usize>(end - p);
        // For zorv_r1 the colon is at column 7, so columns 8 to 20 must be blanks.
        for (usize i = klen + 1; i < kValueColumn && i < len; ++i)
            if (p[i] != ' ') return false;
        usize n = len > kValueColumn ? len - kValueColumn : 0;
        // A value is cut to 39 characters to leave room for the terminator.
        if (n >= sizeof info.value[f]) n = sizeof info.value[f] - 1;
        if (n) mem_copy(info.value[f], p + kValueColumn, n);
        info.value[f][n] = '\0';
        p = end + 1;
    }
    return *p == '\0';
}

bool read_board_info(Ctx &c, BoardInfo &info) {
    if (!c.read_text(c.opt.proc)) return false;
    if (!parse_board_info(c.b.read, info)) {
        c.unexpected(c.opt.proc);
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
