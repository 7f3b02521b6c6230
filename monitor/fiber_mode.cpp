/*
 * Defines a mode setter that ignores its arguments and returns immediately.
 */
#include "monitor/fiber_mode.h"

namespace zorv {

void sfp_set_fiber_mode(int, fiber_mode, bool) {}

}  // namespace zorv
