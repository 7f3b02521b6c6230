// The fibre PHY's two modes, set when a module is inserted and, without the
// log line, at start-up.
#pragma once

#include "platform/types.h"

namespace zorv {

enum fiber_mode { FIBER_MODE_1000, FIBER_MODE_100 };

// Programs the fibre PHY of `port` for the mode; logs the mode line when
// `log` is set.
void sfp_set_fiber_mode(int port, fiber_mode mode, bool log);

}  // namespace zorv
