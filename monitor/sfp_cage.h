// SFP cage handling: module presence, the EEPROM copy, the fibre PHY mode.
#pragma once

#include "platform/types.h"

namespace zorv {

enum fiber_mode { FIBER_MODE_1000, FIBER_MODE_100 };

// Programs the fibre PHY of `port` for the mode; logs the mode line when
// `log` is set (start-up sets the 1000 Mbps mode without it).
void sfp_set_fiber_mode(int port, fiber_mode mode, bool log);

}  // namespace zorv
