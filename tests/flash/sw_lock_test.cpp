// SPDX-License-Identifier: LicenseRef-Proprietary
// The ownership word through both of its doors: the exported functions
// other modules call and switch0/lock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "sim/sim.h"

namespace {

// Checks that the exported lock and unlock calls and the sysfs file act on one ownership word,
// first step by step and then under contention. The parameterized test plays a Scenario's steps in
// order against a freshly loaded simulator, so state left by one step is what the next one meets.
// The race tests hold their threads behind a go flag, join them, and only then compare what the
// takers were told with what the file shows. They keep one simulator for all rounds, so each round
// has to free the word for the next.
const char kLock[] = "/sys/module/zorv_platform/switch0/lock";

// One step of a scenario: an exported call with its expected result, a write
// of text to the file, or the file's expected content.
struct Take {
    int32_t owner;
    // 0 when the word was free, otherwise the holder found there, even if that is the caller: a
    // second Take of 5 expects 5. Owner 0 also gets 0 but leaves the word free.
    int32_t returns;
};
struct Unlock {};
struct Write {
    // Sent exactly as given, so a case that wants a trailing newline spells it out.
    std::string text;
};
struct Reads {
    std::string text;
};
using Step = std::variant<Take, Unlock, Write, Reads>;

struct Scenario {
    // Becomes part of the gtest name, so it must be unique and use only letters, digits and
    // underscores.
    const char *name;
    std::vector<Step> steps;
};

class SwLock : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override { ASSERT_EQ(s.load(), 0); }
    sim::Sim s;
};

TEST_P(SwLock, Scenario) {
    int i = 0;
    for (const Step &step : GetParam().steps) {
        // Lasts for one iteration, so a failure inside it names the zero-based step.
        SCOPED_TRACE("step " + std::to_string(i++));
        if (auto *t = std::get_if<Take>(&step)) {
            EXPECT_EQ(s.call_ath_phy_sw_lock(t->owner), t->returns) << "take " << t->owner;
        } else if (std::holds_alternative<Unlock>(step)) {
            s.call_ath_phy_sw_unlock();
        } else if (auto *w = std::get_if<Write>(&step)) {
            // Taken or not, the write reports its whole length.
            EXPECT_EQ(s.write(kLock, w->text), static_cast<long>(w->text.size()));
        } else {
            // Reads is what remains after the other three; a new Step alternative without its own
            // branch would make std::get throw here.
            EXPECT_EQ(s.cat(kLock), std::get<Reads>(step).text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwLock,
    ::testing::Values(
        Scenario{"free_after_load", {Reads{"0\n"}}},
        Scenario{"held_word_reports_holder",
                 {Take{5, 0}, Reads{"5\n"}, Take{7, 5}, Reads{"5\n"}, Take{5, 5}}},
        Scenario{"owner_zero_never_holds", {Take{0, 0}, Reads{"0\n"}, Take{3, 0}}},
        Scenario{"unlock_frees_whoever_holds", {Take{5, 0}, Unlock{}, Reads{"0\n"}, Take{7, 0}}},
        Scenario{"one_release_after_double_take", {Take{5, 0}, Take{5, 5}, Unlock{}, Take{8, 0}}},
        Scenario{"file_take_while_held_changes_nothing",
                 {Take{5, 0}, Write{"9"}, Reads{"5\n"}, Write{"9\n"}, Reads{"5\n"}}},
        Scenario{"file_takes_free_word", {Write{"42\n"}, Reads{"42\n"}, Take{1, 42}}},
        Scenario{"negative_owner", {Write{"-1"}, Reads{"-1\n"}, Take{4, -1}}},
        Scenario{"zero_frees", {Take{5, 0}, Write{"0"}, Reads{"0\n"}}},
        Scenario{"no_number_frees",
                 {Take{5, 0}, Write{"abc"}, Reads{"0\n"}, Take{6, 0}, Write{"\n"}, Reads{"0\n"},
                  Take{6, 0}, Write{" 7"}, Reads{"0\n"}, Take{6, 0}, Write{"+7"}, Reads{"0\n"}}},
        Scenario{"trailing_text_ignored", {Write{"12abc"}, Reads{"12\n"}}},
        // Owners are 32-bit: 2^32 + 1 is owner 1, 2^32 is 0 (a release).
        Scenario{"owner_wraps_to_32_bits",
                 {Write{"4294967297"}, Reads{"1\n"}, Write{"4294967296"}, Reads{"0\n"},
                  Write{"2147483648"}, Reads{"-2147483648\n"}}},
        Scenario{"export_and_file_share_word",
                 {Write{"3"}, Take{9, 3}, Unlock{}, Write{"11"}, Reads{"11\n"}, Write{"0"},
                  Take{2, 0}, Reads{"2\n"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Many takers at once, from both doors: exactly one wins each round and every
// loser is told the winner.
TEST(SwLockRace, ExactlyOneTakerWins) {
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    constexpr int kThreads = 12;
    constexpr int kRounds = 200;

    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        // -2 is neither success nor an owner used here, so a slot left unwritten fails the checks
        // below.
        std::vector<int32_t> got(kThreads, -2);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop goes on changing it; each thread writes only its own
            // element of got, which needs no lock.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (!go.load()) std::this_thread::yield();
                // Owners start at 100 because owner 0 would not hold the word. If t = 3 wins,
                // got[3] is 0 and the others get 103.
                got[t] = s.call_ath_phy_sw_lock(100 + t);
            });
        }
        while (ready.load() != kThreads) std::this_thread::yield();
        // Set only once all threads are counted in, so that their calls overlap as much as
        // possible.
        go.store(true);
        for (auto &th : threads) th.join();

        int winners = 0;
        int32_t winner = 0;
        for (int t = 0; t < kThreads; ++t) {
            if (got[t] == 0) {
                ++winners;
                winner = 100 + t;
            }
        }
        ASSERT_EQ(winners, 1) << "round " << round;
        for (int t = 0; t < kThreads; ++t) {
            if (got[t] != 0) {
                ASSERT_EQ(got[t], winner) << "round " << round;
            }
        }
        ASSERT_EQ(s.cat(kLock), std::to_string(winner) + "\n");
        // Without this the next round would start with a held word and have no winner.
        s.call_ath_phy_sw_unlock();
    }
}

// File writers race exported takers: whoever took the word first keeps it.
TEST(SwLockRace, FileWritersAndExportedTakersAgree) {
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    constexpr int kEach = 4;
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> go{false};
        std::vector<int32_t> got(kEach, -2);
        std::vector<std::thread> threads;
        for (int t = 0; t < kEach; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load()) std::this_thread::yield();
                got[t] = s.call_ath_phy_sw_lock(1000 + t);
            });
            threads.emplace_back([&, t] {
                while (!go.load()) std::this_thread::yield();
                // The result is no use for finding the winner, as a losing write also reports its
                // full length; the file read after the joins decides.
                s.write(kLock, std::to_string(2000 + t));
            });
        }
        go.store(true);
        for (auto &th : threads) th.join();

        const std::string held = s.cat(kLock);
        const int32_t owner = std::stoi(held);
        // The ranges are disjoint, so the number tells which door won: 1000 to 1003 for the call,
        // 2000 to 2003 for the file.
        ASSERT_TRUE((owner >= 1000 && owner < 1000 + kEach) ||
                    (owner >= 2000 && owner < 2000 + kEach))
            << held;
        int exported_winners = 0;
        for (int t = 0; t < kEach; ++t) {
            if (got[t] == 0) {
                ++exported_winners;
                ASSERT_EQ(owner, 1000 + t);
            } else {
                // Nothing frees the word during a round, so a loser must see the final owner: if
                // 2002 wins, every taker gets 2002 and exported_winners stays 0.
                ASSERT_EQ(got[t], owner) << "a taker saw an owner other than the final one";
            }
        }
        ASSERT_EQ(exported_winners, owner < 2000 ? 1 : 0);
        s.call_ath_phy_sw_unlock();
    }
}

}  // namespace
