// SPDX-License-Identifier: LicenseRef-Proprietary
// The console's kernel in the simulation: a simulated board with the
// module loaded into the simulated kernel (sim/sim.h).
#pragma once

#include <memory>

#include "sim/sim.h"
#include "tools/backend.h"

namespace console {

std::unique_ptr<Backend> make_sim_backend(const sim::BoardConfig &config);

}  // namespace console
