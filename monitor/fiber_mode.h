// The fibre PHY's two modes, set when a module is inserted and, without the
// log line, at start-up.
#pragma once

#include "platform/types.h"

namespace zorv {

enum fiber_mode { FIBER_MODE_1000, FIBER_MODE_100 };

// PHY register 31: its low four bits select the fibre mode and, read back,
// record the mode last set. The upper twelve bits are kept.
constexpr u32 kPhyFiberModeReg = 31;
constexpr u32 kFiberModeMask = 0x000F;
constexpr u32 kFiberModeKeep = 0xFFF0;  // the register's other bits
constexpr u32 kFiberMode1000 = 0x2;
constexpr u32 kFiberMode100 = 0x6;

// Programs the fibre PHY of `port` for the mode; logs the mode line when
// `log` is set.
void sfp_set_fiber_mode(int port, fiber_mode mode, bool log);

}  // namespace zorv
