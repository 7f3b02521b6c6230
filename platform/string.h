// SPDX-License-Identifier: LicenseRef-Proprietary
// The few byte-string helpers the module needs, without libc.
#pragma once

#include "platform/types.h"

static inline void zk_memset(void *dst, int c, zk_size_t n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    for (zk_size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(c);
}

static inline void zk_memcpy(void *dst, const void *src, zk_size_t n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    for (zk_size_t i = 0; i < n; ++i) d[i] = s[i];
}

// strcmp: byte-wise up to and including the terminating NUL.
static inline int zk_strcmp(const char *a, const char *b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// strnlen: never reads past max bytes.
static inline zk_size_t zk_strnlen(const char *s, zk_size_t max) {
    zk_size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}
