// SPDX-License-Identifier: LicenseRef-Proprietary
// A text built into a caller's buffer, for code that runs in a kernel as
// well as in a program: no formatter of the C library, no heap, and no
// 64-bit division (a 32-bit kernel has no helper for it). The text is always
// NUL-terminated; what does not fit is cut and remembered in truncated().
#pragma once

#include "hw/types.h"

namespace hw {

class TextBuffer {
public:
    TextBuffer(char *buf, size_t size);

    TextBuffer &put(const char *text);
    TextBuffer &put(char c);
    // text, then spaces up to width characters (printf's "%-Ns").
    TextBuffer &padded(const char *text, size_t width);
    // Unsigned decimal, then spaces up to width ("%-Nllu").
    TextBuffer &dec(u64 value, size_t width = 0);
    TextBuffer &sdec(long long value);
    // "0x" and at least `digits` lowercase hex digits ("0x%0*llx").
    TextBuffer &hex(u64 value, int digits);
    // Two hex digits without a prefix ("%02x").
    TextBuffer &byte(u8 value);
    // A duration with its unit: "840 ns", "1.578 s", three decimals above
    // nanoseconds, cut rather than rounded.
    TextBuffer &ns(u64 nanoseconds);

    const char *text() const { return buf_; }
    size_t length() const { return len_; }
    size_t room() const {
        return size_ > len_ ? size_ - len_ - 1 : 0;
    }  // characters that still fit
    bool truncated() const { return truncated_; }
    void clear();

private:
    char *buf_;
    size_t size_;
    size_t len_;
    bool truncated_;
};

}  // namespace hw
