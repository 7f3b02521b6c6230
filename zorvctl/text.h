// SPDX-License-Identifier: LicenseRef-Proprietary
// Text built into a fixed buffer (no heap, no stdio), the strict number
// parsers for arguments and for the files' one-number texts, and errno names.
#pragma once

#include "zorvctl/files.h"

namespace zorvctl {

usize str_len(const char *s);
bool str_eq(const char *a, const char *b);
bool starts_with(const char *s, const char *prefix);
void mem_copy(void *dst, const void *src, usize n);

// Appends to a caller's buffer and keeps it NUL-terminated; what does not
// fit is dropped and remembered.
class Text {
public:
    Text(char *buf, usize cap) : buf_(buf), cap_(cap) { clear(); }
    Text &add(const char *s);
    Text &add(const char *s, usize n);
    Text &ch(char c);
    Text &num(long v);
    Text &unum(unsigned long v);
    Text &hex(unsigned long v, int digits);  // lower case, no prefix
    Text &cell(const char *s, usize width);  // s, then spaces up to width
    void clear();
    const char *c_str() const { return buf_; }
    usize size() const { return len_; }
    bool overflowed() const { return overflowed_; }

private:
    char *buf_;
    usize cap_;
    usize len_ = 0;
    bool overflowed_ = false;
};

// An argument: decimal digits only, at most max.
bool parse_uint(const char *s, unsigned long max, unsigned long &value);
// An argument: an optional minus sign and decimal digits, within 32 bits.
bool parse_int32(const char *s, long &value);
// A file's text: one decimal number (optional minus) and an optional
// newline, nothing else.
bool parse_file_number(const char *s, long &value);

// The C library's text for an error number ("No such file or directory").
const char *errno_text(int err);

}  // namespace zorvctl
