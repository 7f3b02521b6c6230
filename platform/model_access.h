/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The SoC registers and the processor-id register, in every build but the
 * target's: served by the board model (kmod/board/board_glue.c in a test
 * kernel, sim/host.cpp in the simulation), declared once for the module's
 * C++ and the model's C.
 */
#ifndef ZORV_PLATFORM_MODEL_ACCESS_H
#define ZORV_PLATFORM_MODEL_ACCESS_H

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

u32 zk_mmio_read32(u32 addr);
void zk_mmio_write32(u32 addr, u32 value);
u32 zk_cpu_read_prid(void);

#ifdef __cplusplus
}
#endif

#endif
