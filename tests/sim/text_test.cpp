// SPDX-License-Identifier: LicenseRef-Proprietary
// The kernel's text helpers as the 32-bit target computes them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/kernel.h"

namespace {

// Checks the number parser and the two bounded formatters directly, with no Sim. The parser is run
// over a table of text, base, expected value and characters consumed, where values follow a 32-bit
// long even if the host's is wider. The formatter tests fix the difference between the two return
// values, one being the length wanted and the other the length stored.
struct StrtolCase {
    const char *text;
    unsigned base;
    long value;
    int end;  // characters consumed
};

// Digits are gathered first, then cut to 32 bits and negated. "-2147483649" gathers 2147483649,
// which reads as -2147483647 in 32 bits, and the minus makes it 2147483647. The last row splits
// its literal so that the hex escape does not swallow the digit 1.
const StrtolCase kStrtol[] = {
    {"0", 10, 0, 1},
    {"42", 10, 42, 2},
    {"42\n", 10, 42, 2},
    {"12abc", 10, 12, 2},
    {"", 10, 0, 0},
    {"abc", 10, 0, 0},
    {" 5", 10, 0, 0},  // no white space skipped
    {"+5", 10, 0, 0},  // no plus sign
    {"-", 10, 0, 1},  // the minus is consumed even with no digit after it
    {"-7", 10, -7, 2},
    {"--7", 10, 0, 1},
    {"-x", 10, 0, 1},
    {"2147483647", 10, 2147483647L, 10},
    {"2147483648", 10, -2147483647L - 1, 10},  // 32-bit long wraps
    {"4294967295", 10, -1, 10},
    {"4294967296", 10, 0, 10},
    {"4294967301", 10, 5, 10},
    {"-2147483648", 10, -2147483647L - 1, 11},
    {"-2147483649", 10, 2147483647L, 11},
    {"-4294967295", 10, 1, 11},
    // The 64-bit accumulator wraps too: 2^64 + 3 reads as 3.
    {"18446744073709551619", 10, 3, 20},
    {"0x1f", 10, 0, 1},
    {"0x1f", 16, 31, 4},
    {"1F", 16, 31, 2},
    {"0xg", 16, 0, 2},  // prefix skipped, no digit
    {"0x1f", 0, 31, 4},
    {"0xg", 0, 0, 1},  // not a hex prefix: octal 0, stops at x
    {"017", 0, 15, 3},
    {"019", 0, 1, 2},
    {"19", 0, 19, 2},
    {"777", 8, 511, 3},
    {"78", 8, 7, 1},
    {"-0x10", 0, -16, 5},
    {"\xb5"
     "1",
     10, 0, 0},
};

TEST(SimpleStrtol, MatchesTheTargetKernel) {
    for (const StrtolCase &c : kStrtol) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" base " + std::to_string(c.base));
        char *end = nullptr;
        long v = zk_simple_strtol(c.text, &end, c.base);
        EXPECT_EQ(v, c.value);
        // The distance from the start shows where parsing stopped: "019" in base 0 is octal, so it
        // stops at the 9 after two characters.
        EXPECT_EQ(end - c.text, c.end);
    }
}

TEST(SimpleStrtol, LongRunsWrapInSixtyFourBitsThenCutToThirtyTwo) {
    // 23 digits exceed the 20 that a 64-bit value can hold, so the accumulator wraps on the way.
    std::string nines(23, '9');
    uint64_t v = 0;
    // Works out the expected value independently; unsigned arithmetic wraps by definition. The
    // casts below then keep the low 32 bits and give them a sign.
    for (char c : nines) v = v * 10 + static_cast<uint64_t>(c - '0');
    EXPECT_EQ(zk_simple_strtol(nines.c_str(), nullptr, 10),
              static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(v))));
}

TEST(SimpleStrtol, NullEndPointerIsAllowed) {
    EXPECT_EQ(zk_simple_strtol("123", nullptr, 10), 123);
}

TEST(Snprintf, ReturnsTheLengthTheTextWouldHaveHad) {
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Seven characters and the terminator fill the buffer, yet the result is 10, so it must not be
    // used as an offset into buf without a check.
    EXPECT_EQ(zk_snprintf(buf, sizeof buf, "%s", "abcdefghij"), 10);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(zk_snprintf(buf, 0, "%d", 12345), 5);
    EXPECT_EQ(buf[0], 'a');  // size 0 writes nothing
}

TEST(Scnprintf, ReturnsTheBytesWritten) {
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(zk_scnprintf(buf, sizeof buf, "%s", "abcdefghij"), 7);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(zk_scnprintf(buf, sizeof buf, "%u\n", 5u), 2);
    EXPECT_STREQ(buf, "5\n");
    // A size of 1 has room for the terminator only, so the text is dropped and 0 is returned, the
    // same result as for size 0, where not even that is written.
    EXPECT_EQ(zk_scnprintf(buf, 1, "%d", 1), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(zk_scnprintf(buf, 0, "%d", 1), 0);
}

TEST(Snprintf, FormatsTheModuleUses) {
    struct Case {
        std::string got, want;
    };
    char b[64];
    // Takes exactly the returned number of bytes, so a wrong count fails as well as wrong text. It
    // copies out of b at once, which lets the rows share the buffer because braced initialisers
    // run in order.
    auto f = [&](int n) { return std::string(b, static_cast<size_t>(n)); };
    const Case cases[] = {
        {f(zk_snprintf(b, sizeof b, "%d", -5)), "-5"},
        {f(zk_snprintf(b, sizeof b, "%u", 4294967295u)), "4294967295"},
        {f(zk_snprintf(b, sizeof b, "%x", 0xBEEFu)), "beef"},
        {f(zk_snprintf(b, sizeof b, "%02x:%02X", 0xau, 0xbu)), "0a:0B"},
        {f(zk_snprintf(b, sizeof b, "0x%06x", 0x1992fu)), "0x01992f"},
        {f(zk_snprintf(b, sizeof b, "[%s]", "")), "[]"},
        {f(zk_snprintf(b, sizeof b, "%c%c", 'o', 'k')), "ok"},
        {f(zk_snprintf(b, sizeof b, "%ld %lu", -3L, 7UL)), "-3 7"},
        {f(zk_snprintf(b, sizeof b, "100%%")), "100%"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
