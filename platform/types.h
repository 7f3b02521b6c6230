// SPDX-License-Identifier: LicenseRef-Proprietary
// Fixed-width types for code that is built without any system header.
#pragma once

// The C glue (C with the kernel's headers) has the kernel's own u8 .. s64,
// the same types, in scope already.
#if defined(__cplusplus) || !defined(__KERNEL__)
typedef __UINT8_TYPE__ u8;
typedef __UINT16_TYPE__ u16;
typedef __UINT32_TYPE__ u32;
typedef __UINT64_TYPE__ u64;
typedef __INT8_TYPE__ s8;
typedef __INT16_TYPE__ s16;
typedef __INT32_TYPE__ s32;
typedef __INT64_TYPE__ s64;
#endif
typedef __SIZE_TYPE__ zk_size_t;
typedef __PTRDIFF_TYPE__ zk_ssize_t;

// A user-space address as the kernel sees it (an `unsigned long`).
typedef unsigned long zk_uptr;

#define ZK_OFFSETOF(type, member) __builtin_offsetof(type, member)
#define ZK_ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
