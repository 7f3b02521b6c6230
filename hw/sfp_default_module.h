// SPDX-License-Identifier: LicenseRef-Proprietary
// The module `hw sfp insert PORT` seats when it is given no identity: a
// 1000BASE-SX module (LC, 850 nm, 1.25 GBd) with a vendor name, part
// number, revision, serial and date code of its own, so that its sfp_data
// reads like a real module's. Its OUI has the locally administered bit set:
// it names no real maker.
#pragma once

#include "hw/sfp_cage.h"

namespace hw {

SfpModuleFields sfp_default_module();

}  // namespace hw
