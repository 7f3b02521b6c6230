// SPDX-License-Identifier: LicenseRef-Proprietary
// Board identification: the variant code of the board-data record selects
// the identity integers and the port table.
#pragma once

#include "platform/types.h"

namespace zorv {

constexpr s32 kBoardType = 21001;
constexpr s32 kBoardRevK70 = 0;
constexpr s32 kBoardRevK71 = 1;
constexpr s32 kBoardRevK72 = 2;

// Value of every identity integer until identification succeeds.
constexpr s32 kIdentityUnknown = -1;

// -1 until identification succeeds.
extern s32 board_type;
extern s32 board_rev_major;
extern s32 board_rev_minor;

// Back to the state of a freshly loaded image: identity unknown, no table.
void reset_board_identity();

// Fills the identity integers and `plat_attr`. Returns false for a board it
// does not know (no table selected).
bool identify_board();

// True on the boards of the six-port table, the ones with the I/O expander
// and the SFP cage.
static inline bool board_has_expander() {
    return board_rev_major == kBoardRevK71 || board_rev_major == kBoardRevK72;
}

}  // namespace zorv
