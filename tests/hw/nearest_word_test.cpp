// SPDX-License-Identifier: LicenseRef-Proprietary
// The "did you mean" of the console and the hw commands: a slip of a
// character or two finds the word meant; another word finds nothing.
#include <gtest/gtest.h>

#include <string>

#include "hw/nearest_word.h"

namespace {

TEST(NearestWord, ASlipFindsTheWordMeantAndAnotherWordNothing) {
    const char *const words[] = {"load", "unload",  "status",      "mdio",
                                 "mmio", "--board", "--board-code"};
    const size_t n = sizeof words / sizeof words[0];
    const struct {
        const char *typed;
        const char *meant;  // null: no suggestion
    } cases[] = {
        {"laod", "load"},  // two neighbours swapped: one edit
        {"stauts", "status"},
        {"unlaod", "unload"},
        {"--bord", "--board"},
        {"--board-cod", "--board-code"},
        {"mdoi", "mdio"},
        {"mmi", "mmio"},  // one left out
        {"mdi0", "mdio"},  // ties go to the first listed: mdio before mmio
        {"lo", nullptr},  // two edits from load: too many for a short word
        {"frobnicate", nullptr},
        {"", nullptr},
        // Longer than any word compared: no suggestion, and no overrun.
        {"--board-code-and-then-a-good-deal-more", nullptr},
    };
    for (const auto &c : cases) {
        const char *got = hw::nearest_word(c.typed, words, n);
        EXPECT_EQ(got ? std::string(got) : "(none)", c.meant ? c.meant : "(none)") << c.typed;
    }
}

TEST(NearestWord, DistanceCountsEachKindOfEdit) {
    const struct {
        const char *a, *b;
        size_t edits;
    } cases[] = {
        {"mdio", "mdio", 0}, {"mdio", "mdoi", 1}, {"mdio", "mdi", 1}, {"mdio", "mdiox", 1},
        {"mdio", "mxio", 1}, {"abcd", "badc", 2}, {"", "abc", 3},     {"kitten", "sitting", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hw::word_distance(c.a, c.b), c.edits) << c.a << " " << c.b;
    const std::string longest(hw::kNearestWordMax, 'a'), longer(hw::kNearestWordMax + 1, 'a');
    EXPECT_EQ(hw::word_distance(longest.c_str(), longest.c_str()), 0u);
    EXPECT_GT(hw::word_distance(longer.c_str(), "a"), hw::kNearestWordMax);
}

}  // namespace
