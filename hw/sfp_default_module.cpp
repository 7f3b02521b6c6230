// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/sfp_default_module.h"

namespace hw {

// Fills a fresh set of module fields on each call and returns it by value, so no state is kept
// between calls.
SfpModuleFields sfp_default_module() {
    SfpModuleFields f;
    f.vendor = "NORTHLIGHT";
    f.oui[0] = 0x02;
    f.oui[1] = 0x4e;
    f.oui[2] = 0x4c;
    f.part = "NL-SX1G-LC";
    f.rev = "A1";
    f.serial = "NL24081700321";
    f.date = "240817";  // 17 August 2024, no lot code
    f.connector = kSfpConnectorLc;
    f.nominal_rate = kSfpRate1G;
    return f;
}

}  // namespace hw
