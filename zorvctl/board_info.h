// SPDX-License-Identifier: LicenseRef-Proprietary
// The board information file (/proc/octeon_info) as fields.
#pragma once

#include "zorvctl/tool.h"

namespace zorvctl {

constexpr unsigned kBoardFields = 7;

struct BoardInfo {
    // processor_id board_type board_serial_number zorv_r1 zorv_r2
    // curr_kern_idx mac_addr_base, as printed.
    char value[kBoardFields][40];
};

extern const char *const kBoardKeys[kBoardFields];

// The fields with a width of their own: the board-data record's serial
// number field holds 32 bytes.
constexpr usize kBoardSerialWidth = 32;

// Where the text is not the board information: the line (1 first) and
// where it starts in the text.
struct BoardInfoError {
    unsigned line = 0;
    const char *start = nullptr;
};

// Seven lines "KEY:" padded to 21 columns, then the value. A value longer
// than its field (or its buffer) is no value of the file: the text is not
// taken, so a field is never shown cut.
bool parse_board_info(const char *text, BoardInfo &info, BoardInfoError *error = nullptr);
// Reads and parses opt.proc; a failure ends the command.
bool read_board_info(Ctx &c, BoardInfo &info);
// "k70", "k71", "k72" from zorv_r1, or nullptr.
const char *variant_name(const BoardInfo &info);

}  // namespace zorvctl
