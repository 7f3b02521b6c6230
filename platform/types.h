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

// A user-space address. The kernel's C sees `void __user *`, which its
// checker (sparse) keeps apart from kernel pointers. The C++ body sees a
// type of its own with the same size and calling convention: a number
// (an ioctl argument, a field of a user record) becomes one only through
// zk_user_address(), and no pointer converts to it.
#ifdef __cplusplus
enum class zk_uptr : unsigned long {};

constexpr zk_uptr zk_user_address(unsigned long addr) { return static_cast<zk_uptr>(addr); }
constexpr unsigned long zk_user_address_value(zk_uptr addr) {
    return static_cast<unsigned long>(addr);
}
// A field `offset` bytes into the user record at `base`.
constexpr zk_uptr operator+(zk_uptr base, unsigned long offset) {
    return zk_user_address(zk_user_address_value(base) + offset);
}
#elif defined(__KERNEL__)
typedef void __user *zk_uptr;
#endif

#define ZK_OFFSETOF(type, member) __builtin_offsetof(type, member)
#define ZK_ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
