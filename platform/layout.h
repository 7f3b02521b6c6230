// SPDX-License-Identifier: LicenseRef-Proprietary
// Storage sizes of the kernel objects the module embeds in its own records.
//
// The module never looks inside these objects; it only has to reserve room
// for them. A real-kernel build generates the sizes from the kernel tree it
// is built against and points ZK_LAYOUT_HEADER at the result; the userspace
// simulation keeps its own state beside the storage and needs very little.
#pragma once

#if defined(ZK_LAYOUT_HEADER)
#include ZK_LAYOUT_HEADER
#else
#define ZK_KOBJECT_SIZE 64
#define ZK_KOBJECT_ALIGN 8
#define ZK_SPINLOCK_SIZE 8
#define ZK_SPINLOCK_ALIGN 8
#define ZK_COMPLETION_SIZE 8
#define ZK_COMPLETION_ALIGN 8
#endif
