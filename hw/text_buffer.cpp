// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/text_buffer.h"

namespace hw {

namespace {

// Builds text by funnelling every character through put(char), the one place that checks for room,
// stores and moves the terminator. Numbers are first turned into digits in a local array or picked
// from a hex table, then sent the same way. Most calls return the buffer itself so that they can
// be chained.
constexpr int kMaxDecimalDigits = 20;  // 2^64 - 1 has 20

// The decimal digits of value, most significant first, by subtracting
// powers of ten; returns how many.
int decimal_digits(u64 value, char out[kMaxDecimalDigits]) {
    u64 power = 1;
    int n = 1;
    // Stopping at this power keeps power * 10 from overflowing 64 bits for 20-digit values.
    constexpr u64 kTop = 10000000000000000000ull;  // 10^19, the largest that fits
    while (power != kTop && power * 10 <= value) power *= 10, ++n;
    for (int i = 0; i < n; ++i) {
        char d = '0';
        while (value >= power) value -= power, ++d;
        out[i] = d;
        // power / 10 without a division: the next smaller power.
        u64 smaller = 1;
        while (smaller * 10 < power) smaller *= 10;
        // For 305 the powers run 100, 10, 1 and give 3, 0, 5; power becomes 0 only after the last
        // digit.
        power = power == 1 ? 0 : smaller;
    }
    return n;
}

}  // namespace

TextBuffer::TextBuffer(char *buf, size_t size)
    : buf_(buf), size_(size), len_(0), truncated_(false) {
    if (size_) buf_[0] = 0;
}

void TextBuffer::clear() {
    len_ = 0;
    truncated_ = false;
    if (size_) buf_[0] = 0;
}

TextBuffer &TextBuffer::put(char c) {
    // One place is kept for the NUL: a size of 4 holds three characters, and a size of 0 stores
    // nothing.
    if (len_ + 1 >= size_) {
        truncated_ = true;
        return *this;
    }
    buf_[len_++] = c;
    buf_[len_] = 0;
    return *this;
}

TextBuffer &TextBuffer::put(const char *text) {
    while (*text) put(*text++);
    return *this;
}

TextBuffer &TextBuffer::padded(const char *text, size_t width) {
    size_t n = 0;
    for (; text[n]; ++n) put(text[n]);
    for (; n < width; ++n) put(' ');
    return *this;
}

TextBuffer &TextBuffer::dec(u64 value, size_t width) {
    char digits[kMaxDecimalDigits + 1];
    int n = decimal_digits(value, digits);
    digits[n] = 0;
    return padded(digits, width);
}

TextBuffer &TextBuffer::sdec(long long value) {
    if (value < 0) {
        put('-');
        // Negating as unsigned also works for the lowest value, whose magnitude does not fit a
        // long long.
        return dec(static_cast<u64>(0) - static_cast<u64>(value));
    }
    return dec(static_cast<u64>(value));
}

TextBuffer &TextBuffer::hex(u64 value, int digits) {
    static const char kHex[] = "0123456789abcdef";
    int n = 1;
    while (n < 16 && (value >> (4 * n))) ++n;
    if (n < digits) n = digits;
    put("0x");
    // Positions from 16 up print '0', because shifting a 64-bit value by 64 or more is undefined.
    for (int i = n - 1; i >= 0; --i) put(i < 16 ? kHex[(value >> (4 * i)) & 0xF] : '0');
    return *this;
}

TextBuffer &TextBuffer::byte(u8 value) {
    static const char kHex[] = "0123456789abcdef";
    return put(kHex[value >> 4]).put(kHex[value & 0xF]);
}

TextBuffer &TextBuffer::ns(u64 nanoseconds) {
    char d[kMaxDecimalDigits];
    int n = decimal_digits(nanoseconds, d);
    if (n <= 3) {
        for (int i = 0; i < n; ++i) put(d[i]);
        return put(" ns");
    }
    // Groups of three digits: the unit's whole part, then three decimals.
    int thousands = (n - 1) / 3;
    // Seconds are the largest unit, so longer times widen the whole part: 1578000000 has 10 digits
    // and gives "1.578 s", while 14 digits leave five before the point.
    if (thousands > 3) thousands = 3;
    const char *unit = thousands == 1 ? " us" : thousands == 2 ? " ms" : " s";
    int whole = n - 3 * thousands;
    for (int i = 0; i < whole; ++i) put(d[i]);
    put('.');
    for (int i = whole; i < whole + 3; ++i) put(d[i]);
    return put(unit);
}

}  // namespace hw
