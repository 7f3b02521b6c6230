// SPDX-License-Identifier: LicenseRef-Proprietary
// One simulated board of the fuzzed variant for the whole run, with the
// module loaded: for targets whose inputs do not need a fresh start-up.
#pragma once

#include "sim/sim.h"

namespace fuzz {

// Made on the first call. The board goes at exit before the kernel's own
// statics, so that the module's thread is stopped while they still exist.
sim::Sim &process_board();

// /dev/flash0 made on the process board and opened: its descriptor.
int open_flash0();

}  // namespace fuzz
