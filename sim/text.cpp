// SPDX-License-Identifier: LicenseRef-Proprietary
// Text helpers of the kernel: snprintf, scnprintf and simple_strtol, with
// the target's semantics (a 32-bit `long`).
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/kernel.h"

namespace {

// The kernel's _tolower: a bit, not a locale.
inline unsigned char lower(unsigned char c) { return c | 0x20; }

inline bool is_xdigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'f');
}

// Base 0 picks 16 for "0x" followed by a hex digit, 8 for a leading 0,
// else 10; base 16 skips a "0x" prefix.
const char *fixup_radix(const char *s, unsigned *base) {
    if (*base == 0) {
        if (s[0] == '0') {
            if (lower(static_cast<unsigned char>(s[1])) == 'x' &&
                is_xdigit(static_cast<unsigned char>(s[2])))
                *base = 16;
            else
                *base = 8;
        } else {
            *base = 10;
        }
    }
    if (*base == 16 && s[0] == '0' && lower(static_cast<unsigned char>(s[1])) == 'x') s += 2;
    return s;
}

// Digits accumulate in 64 bits and wrap; parsing stops at the first
// character that is not a digit of the base.
uint64_t parse_unsigned(const char *cp, char **endp, unsigned base) {
    cp = fixup_radix(cp, &base);
    uint64_t result = 0;
    while (*cp) {
        unsigned char c = static_cast<unsigned char>(*cp);
        unsigned val;
        if (c >= '0' && c <= '9')
            val = c - '0';
        else if (lower(c) >= 'a' && lower(c) <= 'f')
            val = lower(c) - 'a' + 10;
        else
            break;
        if (val >= base) break;
        result = result * base + val;
        ++cp;
    }
    if (endp) *endp = const_cast<char *>(cp);
    return result;
}

}  // namespace

extern "C" long zk_simple_strtol(const char *cp, char **endp, unsigned int base) {
    // The target's unsigned long and long are 32 bits wide: the 64-bit
    // accumulator is cut to 32 bits, negated there, and read as signed.
    if (*cp == '-') {
        uint32_t v = static_cast<uint32_t>(parse_unsigned(cp + 1, endp, base));
        return static_cast<long>(static_cast<int32_t>(0u - v));
    }
    uint32_t v = static_cast<uint32_t>(parse_unsigned(cp, endp, base));
    return static_cast<long>(static_cast<int32_t>(v));
}

extern "C" int zk_snprintf(char *buf, zk_size_t size, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

extern "C" int zk_scnprintf(char *buf, zk_size_t size, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    if (n < 0) return 0;
    if (static_cast<zk_size_t>(n) < size) return n;
    return size ? static_cast<int>(size - 1) : 0;
}
