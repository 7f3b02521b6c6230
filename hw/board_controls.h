// SPDX-License-Identifier: LicenseRef-Proprietary
// The board's controls as a person at the board sees them: the PoE output
// lines, the reset button, the k72 PoE interlock inputs, the SPI
// controller's busy state and the flash's id. Each is a thin view over the
// GPIO bank, the expander and the SPI models.
#pragma once

#include "hw/board.h"
#include "hw/types.h"

namespace hw {

// The reset button pulls SoC GPIO 12 low while held.
constexpr u32 kResetButtonGpio = 12;
// k70: eth4's PoE output is SoC GPIO 0.
constexpr u32 kK70PoePort = 4;
constexpr u32 kK70PoeGpio = 0;
// k71/k72: eth0..eth4's PoE outputs are expander lines 0.0..0.4.
constexpr u32 kExpanderPoePorts = 5;
// k72: expander inputs 1.4 and 1.5 (lines 12 and 13); either high keeps
// eth0's PoE output from being switched on. The interlock circuit holds
// them low while it has no objection.
constexpr u32 kInterlockLine14 = 12;
constexpr u32 kInterlockLine15 = 13;

// What a port's PoE control line carries: High (PoE on), Low (off), or
// Input when nothing drives it (the line is not an output, or the port has
// no PoE line on this variant).
LineDrive poe_line(const Board &b, u32 port);

void press_button(Board &b);
void release_button(Board &b);
bool button_held(const Board &b);

// `line` is kInterlockLine14 or kInterlockLine15; other lines are left alone.
void set_interlock(Board &b, u32 line, bool high);

}  // namespace hw
