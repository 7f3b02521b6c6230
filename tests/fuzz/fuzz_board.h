// SPDX-License-Identifier: LicenseRef-Proprietary
// What every fuzz target shares: the board it runs on, a reader of its
// input bytes, and the way a failed check ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hw/board.h"

namespace fuzz {

// The board of the run: ZORV_FUZZ_BOARD=k70, k71 or k72; k71 when unset.
inline hw::Variant board() {
    static const hw::Variant variant = [] {
        const char *b = std::getenv("ZORV_FUZZ_BOARD");
        if (b && std::strcmp(b, "k70") == 0) return hw::Variant::K70;
        if (b && std::strcmp(b, "k72") == 0) return hw::Variant::K72;
        return hw::Variant::K71;
    }();
    return variant;
}

// The ports of the table the module picks for a board of the variant.
inline int port_count(hw::Variant v) { return v == hw::Variant::K70 ? 5 : 6; }

// A check that failed: says which and why, then stops the run so that the
// fuzzer keeps the input.
[[noreturn]] inline void fail(const std::string &what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// The input, front to back; what is read past its end is zero.
class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : p_(data), left_(size) {}

    bool empty() const { return left_ == 0; }
    size_t left() const { return left_; }
    uint8_t u8() {
        if (!left_) return 0;
        --left_;
        return *p_++;
    }
    // Little-endian; each byte is taken in turn.
    uint16_t u16() {
        const uint16_t lo = u8();
        return static_cast<uint16_t>(lo | u8() << 8);
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | static_cast<uint32_t>(u16()) << 16;
    }
    // n bytes, zero-filled past the end.
    std::string bytes(size_t n) {
        std::string out(n, '\0');
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(u8());
        return out;
    }
    // Up to n bytes: only what the input still holds.
    std::string some(size_t n) {
        const size_t k = n < left_ ? n : left_;
        std::string out(reinterpret_cast<const char *>(p_), k);
        p_ += k;
        left_ -= k;
        return out;
    }

private:
    const uint8_t *p_;
    size_t left_;
};

// An input that is a chain of events: a Run made from the reader takes
// them one at a time with event(), then finish() closes the input.
template <typename Run>
int run_events(const uint8_t *data, size_t size) {
    ByteReader in(data, size);
    Run run(in);
    while (!in.empty()) run.event();
    run.finish();
    return 0;
}

}  // namespace fuzz
