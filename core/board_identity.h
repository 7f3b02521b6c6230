// Board identification: the variant code of the board-data record selects
// the identity integers and the port table.
#pragma once

#include "platform/types.h"

namespace zorv {

constexpr s32 kBoardType = 21001;
constexpr s32 kBoardRevK70 = 0;
constexpr s32 kBoardRevK71 = 1;
constexpr s32 kBoardRevK72 = 2;

// -1 until identification succeeds.
extern s32 board_type;
extern s32 board_rev_major;
extern s32 board_rev_minor;

// Fills the identity integers and `plat_attr`. Returns false for a board it
// does not know (no table selected).
bool identify_board();

}  // namespace zorv
