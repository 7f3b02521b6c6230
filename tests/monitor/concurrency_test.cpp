// SPDX-License-Identifier: LicenseRef-Proprietary
// The monitor thread cycling while many threads read the port files, write
// power, and modules come and go. Meant for the thread-sanitizer build too:
// the monitor publishes a module's copy under the tree lock, so no reader
// may ever see part of one copy and part of another.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/bus_recorder.h"

namespace {

using namespace zorv_test;

// Two modules that differ in every field, so a torn copy shows in any line.
const hw::SfpModuleFields kModuleA = {"ALPHA PHOTONICS",   {0x00, 0x11, 0x22},
                                      "AP-1000-SX-LC",     "B2",
                                      "AAAAAAAAAAAAAAAA",  "230101AA",
                                      hw::kSfpConnectorLc, hw::kSfpRate1G};
const hw::SfpModuleFields kModuleB = {"BETA",   {0xFE, 0xDC, 0xBA},  "B-FX",          "1", "B",
                                      "190707", hw::kSfpConnectorSc, hw::kSfpRate100M};

TEST(Concurrency, MonitorReadersWritersAndModuleChanges) {
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    settle(s);
    const std::string data_path = kRoot + "eth5/sfp_data";

    // The three texts a reader may see, each taken whole from a quiet board.
    std::set<std::string> allowed;
    allowed.insert(s.cat(data_path));
    for (const hw::SfpModuleFields &f : {kModuleA, kModuleB}) {
        seat_module(s, f);
        cycles(s, 1);
        allowed.insert(s.cat(data_path));
        pull_module(s);
        cycles(s, 1);
    }
    ASSERT_EQ(allowed.size(), 3u);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, bad_link{0}, reads{0};
    std::vector<std::thread> threads;

    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&, r] {
            const std::string port = r % 2 ? "eth5" : "eth" + std::to_string(r);
            while (!done.load()) {
                if (!allowed.count(s.cat(data_path))) ++torn;
                const std::string carrier = s.cat(kRoot + port + "/carrier");
                const std::string speed = s.cat(kRoot + port + "/speed");
                if (carrier != "0\n" && carrier != "1\n") ++bad_link;
                if (speed != "10\n" && speed != "100\n" && speed != "1000\n") ++bad_link;
                ++reads;
            }
        });
    }
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            int i = 0;
            while (!done.load()) {
                const std::string port = "eth" + std::to_string((i + w) % 6);
                s.write(kRoot + port + "/power", (i & 1) ? "1" : "0");
                ++i;
            }
        });
    }
    // The clock: each second is one monitor cycle racing the threads above.
    // Modules change between cycles, while the monitor sleeps, so every
    // copy it reads comes from one module; what a reader sees of it then
    // depends only on how the copy is published.
    for (int i = 0; i < 300; ++i) {
        switch (i % 4) {
        case 0:
            seat_module(s, kModuleA);
            break;
        case 2:
            seat_module(s, kModuleB);
            break;
        default:
            pull_module(s);
            break;
        }
        s.sleep_ms(1000);
    }
    done = true;
    for (std::thread &t : threads) t.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(bad_link.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(s.atomic_sleep_violations(), 0u);
    EXPECT_EQ(s.unload(), 0);
    EXPECT_FALSE(s.leftovers().any());
}

}  // namespace
