// SPDX-License-Identifier: LicenseRef-Proprietary
// The kernel's atomic accesses the module uses, for its C++ body.
#pragma once

#include "platform/types.h"

// ---- atomics ------------------------------------------------------------------
// The compiler's builtins are the kernel's primitives on every target we
// build for (ll/sc on MIPS32r2, locked cmpxchg on x86) and are understood by
// the thread sanitizer; a full barrier, as the kernel's cmpxchg implies.

static inline s32 zk_cmpxchg(volatile s32 *ptr, s32 old, s32 replacement) {
    __atomic_compare_exchange_n(ptr, &old, replacement, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return old;
}

static inline void zk_store_release(volatile s32 *ptr, s32 value) {
    __atomic_store_n(ptr, value, __ATOMIC_SEQ_CST);
}

template <typename T>
static inline T zk_read_once(const volatile T &v) {
    return __atomic_load_n(&v, __ATOMIC_RELAXED);
}

// The type of `value` follows from the variable alone, so a null pointer
// or a literal can be stored in a variable of any pointer or integer type.
template <typename T>
struct zk_type_of {
    typedef T type;
};

template <typename T>
static inline void zk_write_once(volatile T &v, typename zk_type_of<T>::type value) {
    __atomic_store_n(&v, value, __ATOMIC_RELAXED);
}

// rcu_assign_pointer: a reader that loads the new value sees everything
// written before the store.
template <typename T>
static inline void zk_publish(volatile T &v, typename zk_type_of<T>::type value) {
    __atomic_store_n(&v, value, __ATOMIC_RELEASE);
}
