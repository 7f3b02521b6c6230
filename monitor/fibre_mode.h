// SPDX-License-Identifier: LicenseRef-Proprietary
// The fibre PHY's two modes, set when a module is inserted and, without the
// log line, at start-up.
#pragma once

#include "platform/types.h"

namespace zorv {

enum fibre_mode { FIBRE_MODE_1000, FIBRE_MODE_100 };

// Programs the fibre PHY of `port` for the mode; logs the mode line when
// `log` is set.
void sfp_set_fibre_mode(int port, fibre_mode mode, bool log);

}  // namespace zorv
