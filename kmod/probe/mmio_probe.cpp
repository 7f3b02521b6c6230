// SPDX-License-Identifier: LicenseRef-Proprietary
// Reaches a SoC register that is none of the module's (the GPIO bank's
// second data register). The register-address check must refuse the
// target build of this probe.
#include "platform/mmio.h"

namespace {
constexpr u32 kForeignReg = 0xBE000624;
}

extern "C" unsigned int zorv_mmio_probe_read(void) { return zk_readl(kForeignReg); }
