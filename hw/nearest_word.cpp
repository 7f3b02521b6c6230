// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/nearest_word.h"

namespace hw {

namespace {

size_t length(const char *s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

size_t min3(size_t a, size_t b, size_t c) {
    const size_t ab = a < b ? a : b;
    return ab < c ? ab : c;
}

}  // namespace

size_t word_distance(const char *a, const char *b) {
    const size_t la = length(a), lb = length(b);
    // This bound keeps every index within the rows below; the result, 33, also exceeds any limit
    // nearest_word allows.
    if (la > kNearestWordMax || lb > kNearestWordMax) return kNearestWordMax + 1;
    // Three rows of the table (the swap looks two rows back), on the stack:
    // no allocation in the kernel.
    size_t rows[3][kNearestWordMax + 1];
    size_t *before = rows[0], *prev = rows[1], *cur = rows[2];
    // Row 0: reaching j characters from nothing takes j insertions.
    for (size_t j = 0; j <= lb; ++j) prev[j] = j;
    for (size_t i = 1; i <= la; ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= lb; ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            cur[j] = min3(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + change);
            // Swapped neighbours cost one edit on top of the row two back, so "hlep" to "help" is
            // 1, not 2. The i > 1 test also keeps the still unset first row from being read.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] &&
                before[j - 2] + 1 < cur[j])
                cur[j] = before[j - 2] + 1;
        }
        size_t *oldest = before;
        before = prev;
        prev = cur;
        cur = oldest;
    }
    // The last rotation left the finished row in prev; with a empty, it is still row 0, giving lb.
    return prev[lb];
}

const char *nearest_word(const char *typed, const char *const *words, size_t n) {
    const size_t len = length(typed);
    if (len == 0) return nullptr;
    const size_t allowed = len <= 4 ? 1 : 2;
    const char *best = nullptr;
    // Starting one past the limit lets the strict comparison below both reject distant words and
    // keep the earliest of equals.
    size_t best_distance = allowed + 1;
    for (size_t i = 0; i < n; ++i) {
        const size_t d = word_distance(typed, words[i]);
        if (d < best_distance) best = words[i], best_distance = d;
    }
    return best;
}

}  // namespace hw
