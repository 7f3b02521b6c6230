// SPDX-License-Identifier: LicenseRef-Proprietary
// The processor identification register (coprocessor 0, register 15, select 0).
#pragma once

#include "platform/types.h"

#if defined(ZK_MMIO_DIRECT) && defined(__mips__)
static inline u32 zk_read_c0_prid(void) {
    u32 value;
    __asm__ __volatile__("mfc0 %0, $15, 0" : "=r"(value));
    return value;
}
#else
#include "platform/model_access.h"

static inline u32 zk_read_c0_prid(void) { return zk_cpu_read_prid(); }
#endif
