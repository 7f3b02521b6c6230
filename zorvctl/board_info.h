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

// Seven lines "KEY:" padded to 21 columns, then the value.
bool parse_board_info(const char *text, BoardInfo &info);
// Reads and parses opt.proc; a failure ends the command.
bool read_board_info(Ctx &c, BoardInfo &info);
// "k70", "k71", "k72" from zorv_r1, or nullptr.
const char *variant_name(const BoardInfo &info);

}  // namespace zorvctl
