// SPDX-License-Identifier: LicenseRef-Proprietary
// Memory-mapped SoC registers, addressed by their uncached KSEG1 addresses.
//
// On the target the address is the register. Every other build routes the
// access to a model of the board through two C functions, so the module's
// code is the same in both.
#pragma once

#include "platform/types.h"

#if defined(ZK_MMIO_DIRECT)
static inline u32 zk_readl(u32 addr) {
    return *reinterpret_cast<volatile u32 *>(static_cast<unsigned long>(addr));
}
static inline void zk_writel(u32 value, u32 addr) {
    *reinterpret_cast<volatile u32 *>(static_cast<unsigned long>(addr)) = value;
}
#else
#include "platform/model_access.h"

static inline u32 zk_readl(u32 addr) { return zk_mmio_read32(addr); }
static inline void zk_writel(u32 value, u32 addr) { zk_mmio_write32(addr, value); }
#endif

// One read and one write of a register: the bits of `clear` cleared, then
// those of `set` set; the other bits keep what the read found.
static inline void zk_mmio_rmw(u32 addr, u32 clear, u32 set) {
    zk_writel((zk_readl(addr) & ~clear) | set, addr);
}
static inline void zk_mmio_set(u32 addr, u32 bits) { zk_mmio_rmw(addr, 0, bits); }
static inline void zk_mmio_clear(u32 addr, u32 bits) { zk_mmio_rmw(addr, bits, 0); }
