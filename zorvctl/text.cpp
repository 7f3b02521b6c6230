// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/text.h"

namespace zorvctl {

// Provides string helpers, an appender for fixed buffers, strict number parsers and errno names,
// all without a heap. Text's formatters all end in add(s, n), the one place that checks the
// capacity and writes the NUL. The parsers build on each other: parse_file_number isolates the
// digits, parse_int32 handles the sign, and parse_uint checks digits and range.
usize str_len(const char *s) {
    usize n = 0;
    while (s[n]) ++n;
    return n;
}

bool str_eq(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

bool starts_with(const char *s, const char *prefix) {
    // If s is the shorter one, its NUL differs from the prefix's character and ends the loop, so s
    // is not read past its end.
    while (*prefix)
        if (*s++ != *prefix++) return false;
    return true;
}

void mem_copy(void *dst, const void *src, usize n) {
    u8 *d = static_cast<u8 *>(dst);
    const u8 *s = static_cast<const u8 *>(src);
    while (n--) *d++ = *s++;
}

void Text::clear() {
    len_ = 0;
    overflowed_ = false;
    if (cap_) buf_[0] = '\0';
}

Text &Text::add(const char *s, usize n) {
    for (usize i = 0; i < n; ++i) {
        // One byte stays reserved for the NUL: a capacity of 8 holds 7 characters. The part that
        // fits is kept.
        if (len_ + 1 >= cap_) {
            overflowed_ = true;
            break;
        }
        buf_[len_++] = s[i];
    }
    if (cap_) buf_[len_] = '\0';
    return *this;
}

Text &Text::add(const char *s) { return add(s, str_len(s)); }

Text &Text::ch(char c) { return add(&c, 1); }

Text &Text::unum(unsigned long v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) ch(digits[--n]);
    return *this;
}

Text &Text::num(long v) {
    if (v < 0) {
        ch('-');
        // Negating as unsigned also works for the lowest long, whose positive counterpart does not
        // fit a long.
        return unum(0ul - static_cast<unsigned long>(v));
    }
    return unum(static_cast<unsigned long>(v));
}

Text &Text::hex(unsigned long v, int digits) {
    static const char kHex[] = "0123456789abcdef";
    char out[24];
    int n = 0;
    do {
        out[n++] = kHex[v & 15];
        v >>= 4;
    } while (v && n < 16);
    while (n < digits && n < 16) out[n++] = '0';
    while (n) ch(out[--n]);
    return *this;
}

Text &Text::cell(const char *s, usize width) {
    usize n = str_len(s);
    add(s, n);
    while (n++ < width) ch(' ');
    return *this;
}

bool parse_uint(const char *s, unsigned long max, unsigned long &value) {
    if (!*s) return false;
    unsigned long v = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
        unsigned long d = static_cast<unsigned long>(*s - '0');
        // Tests before multiplying, so v cannot wrap. With max 2147483647 and v 214748364, a digit
        // 7 passes, while 8 lowers the limit to 214748363 and is refused.
        if (d > max || v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

bool parse_int32(const char *s, long &value) {
    bool negative = *s == '-';
    unsigned long v;
    if (!parse_uint(s + (negative ? 1 : 0), negative ? 2147483648ul : 2147483647ul, v))
        return false;
    // Subtracting 1 first keeps -2147483648 within a 32-bit long: -2147483647 - 1. For "-0" the
    // unsigned wrap cancels out and gives 0.
    value = negative ? -static_cast<long>(v - 1) - 1 : static_cast<long>(v);
    return true;
}

bool parse_file_number(const char *s, long &value) {
    char digits[16];
    usize n = 0;
    if (*s == '-') digits[n++] = *s++;
    while (*s >= '0' && *s <= '9' && n + 1 < sizeof digits) digits[n++] = *s++;
    if (*s == '\n') ++s;
    // Also catches a number too long for digits: the loop stops after 15 characters and the next
    // digit is still here.
    if (*s) return false;
    digits[n] = '\0';
    // Empty text or a lone "-" passes the scan above and is refused by parse_uint.
    return parse_int32(digits, value);
}

const char *errno_text(int err) {
    // The numbers below 35 are the same on every Linux architecture.
    static const char *const kTexts[] = {
        "Success",
        "Operation not permitted",
        "No such file or directory",
        "No such process",
        "Interrupted system call",
        "Input/output error",
        "No such device or address",
        "Argument list too long",
        "Exec format error",
        "Bad file descriptor",
        "No child processes",
        "Resource temporarily unavailable",
        "Cannot allocate memory",
        "Permission denied",
        "Bad address",
        "Block device required",
        "Device or resource busy",
        "File exists",
        "Invalid cross-device link",
        "No such device",
        "Not a directory",
        "Is a directory",
        "Invalid argument",
        "Too many open files in system",
        "Too many open files",
        "Inappropriate ioctl for device",
        "Text file busy",
        "File too large",
        "No space left on device",
        "Illegal seek",
        "Read-only file system",
        "Too many links",
        "Broken pipe",
        "Numerical argument out of domain",
        "Numerical result out of range",
    };
    if (err >= 0 && err < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[err];
    return "Unknown error";
}

}  // namespace zorvctl
