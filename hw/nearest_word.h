// SPDX-License-Identifier: LicenseRef-Proprietary
// The known word a mistyped one was most likely meant to be, for the "did
// you mean" of an unknown command or option: the fewest single-character
// insertions, deletions, substitutions and swaps of two neighbours that
// turn one into the other. Freestanding: the in-kernel board model answers
// the hw commands with it too.
#pragma once

#include "hw/types.h"

namespace hw {

// Words longer than this are never compared (and so never suggested).
constexpr size_t kNearestWordMax = 32;

// The edits between a and b, or a number above kNearestWordMax when either
// is longer than that.
size_t word_distance(const char *a, const char *b);

// The first of words[0..n) closest to typed, when close enough to be a
// slip rather than another word: one edit for a typed word of up to four
// characters, two for a longer one. Null when none is, or typed is empty.
const char *nearest_word(const char *typed, const char *const *words, size_t n);

}  // namespace hw
