// SPDX-License-Identifier: LicenseRef-Proprietary
// The board model's control commands (board_ctl.cpp), for the C++ side of
// the model only.
#pragma once

#include "hw/board.h"

// Sets up the control commands on the powered board.
void zb_ctl_init(hw::Board &board);
