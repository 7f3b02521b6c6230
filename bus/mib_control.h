// SPDX-License-Identifier: LicenseRef-Proprietary
// The restart of the switch's MIB counters: it clears every port's
// counters and starts them again. The statistics pass and a
// change of the switched ports both end with it, so each report covers only
// the traffic since the previous restart.
#pragma once

#include "bus/switch_bus.h"
#include "bus/switch_regs.h"
#include "platform/types.h"

namespace zorv {

static inline void mib_restart() {
    sw_reg_write(kMibCtrl, kMibCtrlFlush);
    sw_reg_write(kMibCtrl, kMibCtrlActivate);
}

}  // namespace zorv
