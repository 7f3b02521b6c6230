// SPDX-License-Identifier: LicenseRef-Proprietary
// The one form in which zorvctl and the board console print a text that
// came from outside (a file, the hardware, a command line) inside their own
// messages and readouts, so that no byte of it can act on the terminal:
// printable ASCII (0x20 to 0x7E) as it is, except the backslash, which
// becomes "\\"; every other byte "\xNN", two lower-case hex digits. The
// backslash is escaped so that the four characters "\x01" and the byte 0x01
// print differently. No library is needed, so the core stays freestanding.
#pragma once

#include "zorvctl/text.h"

namespace zorvctl {

// The longest form of one byte: "\xNN".
constexpr usize kEscapedByteMax = 4;

// Byte c in the printed form, into out: 1, 2 or 4 characters (no NUL).
usize escape_byte(unsigned char c, char (&out)[kEscapedByteMax]);

// s[0..n), each byte in the printed form, appended to t.
Text &escape_bytes(Text &t, const char *s, usize n);
// A NUL-terminated s, as above.
Text &escape_bytes(Text &t, const char *s);

}  // namespace zorvctl
