// SPDX-License-Identifier: LicenseRef-Proprietary
// The module itself in the userspace kernel: it loads on every variant,
// builds its tree under the module's directory and leaves nothing behind.
#include <gtest/gtest.h>

#include "sim/sim.h"
#include "support/board.h"

namespace {

// Loads and unloads the module itself in a simulated kernel, once per known variant and once with
// a board code it does not recognise. Every pass builds its own Sim, so nothing carries over
// between variants, and leftovers are counted only after unload.
TEST(ModuleBoot, LoadsAndUnloadsCleanlyOnEveryVariant) {
    for (hw::Variant v : {hw::Variant::K70, hw::Variant::K71, hw::Variant::K72}) {
        SCOPED_TRACE(static_cast<int>(v));
        sim::Sim sim(zorv_test::board(v));
        ASSERT_EQ(sim.load(), 0);
        EXPECT_TRUE(sim.is_dir("/sys/module/zorv_platform/switch0"));
        EXPECT_TRUE(sim.exists("/proc/octeon_info"));
        EXPECT_TRUE(sim.hooks_installed());
        // The monitor thread sleeps 1000 ms between cycles, so three simulated seconds bring
        // periodic work as well as start-up under the atomic-sleep check.
        sim.sleep_ms(3000);
        EXPECT_EQ(sim.atomic_sleep_violations(), 0u);
        ASSERT_EQ(sim.unload(), 0);
        sim::Leftovers l = sim.leftovers();
        EXPECT_FALSE(l.any()) << l.kobjects << " objects, " << l.proc_entries << " proc, "
                              << l.chrdevs << " chrdevs, " << l.threads << " threads, "
                              << l.netdev_refs << " netdev refs";
        EXPECT_FALSE(sim.exists("/sys/module/zorv_platform"));
    }
}

TEST(ModuleBoot, AnUnknownBoardStaysLoadedWithNothingCreated) {
    sim::BoardConfig cfg;
    cfg.board_code = "k70x";
    sim::Sim sim(cfg);
    // The result is a positive 1, not a negative errno, so the module counts as loaded and still
    // has to unload.
    EXPECT_EQ(sim.load(), 1);
    EXPECT_TRUE(sim.loaded());
    EXPECT_TRUE(sim.ls("/sys/module/zorv_platform").empty());
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_FALSE(sim.leftovers().any());
}

}  // namespace
