// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/escape_bytes.h"

namespace zorvctl {

// Turns bytes from outside into printable ASCII, each built in a small array and appended to a
// Text by its exact length.
usize escape_byte(unsigned char c, char (&out)[kEscapedByteMax]) {
    static const char kHex[] = "0123456789abcdef";
    if (c == '\\') {
        out[0] = out[1] = '\\';
        return 2;
    }
    if (c >= 0x20 && c <= 0x7e) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // Byte 0x0a: the shift gives 0 and the mask 10, which picks "a", so it prints as \x0a.
    out[0] = '\\';
    out[1] = 'x';
    out[2] = kHex[c >> 4];
    out[3] = kHex[c & 15];
    return 4;
}

Text &escape_bytes(Text &t, const char *s, usize n) {
    for (usize i = 0; i < n; ++i) {
        char e[kEscapedByteMax];
        t.add(e, escape_byte(static_cast<unsigned char>(s[i]), e));
    }
    return t;
}

Text &escape_bytes(Text &t, const char *s) { return escape_bytes(t, s, str_len(s)); }

}  // namespace zorvctl
