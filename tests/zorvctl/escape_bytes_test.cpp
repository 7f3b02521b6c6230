// SPDX-License-Identifier: LicenseRef-Proprietary
// The printed form of outside bytes: every byte value, and the texts where
// a wrong rule would show (a backslash next to an escape, a cut buffer).
#include <gtest/gtest.h>

#include <string>

#include "zorvctl/escape_bytes.h"

namespace {

// Input and result both go by length, not by terminator, so a NUL in the text reaches escape_bytes
// and a raw NUL left in its output would fail the comparison.
std::string escaped(const std::string &s) {
    char buf[1024];
    zorvctl::Text t(buf, sizeof buf);
    zorvctl::escape_bytes(t, s.data(), s.size());
    return std::string(t.c_str(), t.size());
}

TEST(EscapeBytes, EveryByteValue) {
    for (int b = 0; b <= 0xff; ++b) {
        char one[zorvctl::kEscapedByteMax];
        // The call fills the array and returns the number of characters written before the string
        // is built, so no terminator is needed.
        std::string got(one, zorvctl::escape_byte(static_cast<unsigned char>(b), one));
        std::string want;
        if (b == '\\') {
            want = "\\\\";
        } else if (b >= 0x20 && b <= 0x7e) {
            want = std::string(1, static_cast<char>(b));
        } else {
            static const char kHex[] = "0123456789abcdef";
            // The high four bits pick the first digit and the low four the second: 0x1b gives 1
            // and b.
            want = std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
        }
        EXPECT_EQ(got, want) << "byte 0x" << std::hex << b;
    }
}

TEST(EscapeBytes, Texts) {
    const struct {
        const char *what;
        std::string in, out;
    } cases[] = {
        {"plain text", "eth5: no SFP cage", "eth5: no SFP cage"},
        {"empty", "", ""},
        {"the written escape and the byte differ", std::string("\\x01|\x01", 6), "\\\\x01|\\x01"},
        {"a terminal's escape sequence", "\x1b[2J\x1b]0;t\x07", "\\x1b[2J\\x1b]0;t\\x07"},
        {"line ends", "a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},
        {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"DEL and the upper half", "\x7f\x80\xff", "\\x7f\\x80\\xff"},
        {"a name in UTF-8 is bytes", "\xc3\xa9", "\\xc3\\xa9"},
    };
    for (const auto &c : cases) EXPECT_EQ(escaped(c.in), c.out) << c.what;
}

TEST(EscapeBytes, AFullBufferIsCutAndRemembered) {
    // Room for five characters and the terminator. The escaped text needs six (a, b and the four
    // of \x01), so the cut falls inside the escape and its last digit is lost.
    char buf[6];
    zorvctl::Text t(buf, sizeof buf);
    zorvctl::escape_bytes(t, "ab\x01");
    EXPECT_TRUE(t.overflowed());
    EXPECT_EQ(std::string(t.c_str()), "ab\\x0");
}

}  // namespace
