// SPDX-License-Identifier: LicenseRef-Proprietary
// Kthreads on the virtual clock: a thread runs only when woken and between
// the sleeps the clock releases, so time in the sim is exact.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/errno.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace {

struct Cycler {
    std::atomic<int> cycles{0};
    std::vector<uint64_t> at;  // jiffies at each cycle (written by the thread only)
    unsigned period_ms = 1000;
    int result = 7;
};
Cycler *g_cy = nullptr;
zk_task *g_task = nullptr;

int cycle_fn(void *data) {
    Cycler *c = static_cast<Cycler *>(data);
    while (!zk_kthread_should_stop()) {
        c->at.push_back(zk_get_jiffies_64());
        c->cycles++;
        zk_msleep(c->period_ms);
    }
    return c->result;
}

class ClockTest : public ::testing::Test {
protected:
    explicit ClockTest(unsigned hz = 100) : sim(config(hz)) {}
    static sim::BoardConfig config(unsigned hz) {
        sim::BoardConfig c;
        c.hz = hz;
        return c;
    }
    void start(bool wake = true) {
        g_cy = &cy;
        ASSERT_EQ(sim.load_with(
                      [wake] {
                          g_task = zk_kthread_create_on_node(cycle_fn, g_cy, -1, "probe_kthread");
                          if (!g_task) return -12;
                          if (wake) zk_wake_up_process(g_task);
                          return 0;
                      },
                      [this] { stop_result = zk_kthread_stop(g_task); }),
                  0);
    }

    Cycler cy;
    int stop_result = 0;
    sim::Sim sim;
};

TEST_F(ClockTest, TheFirstCycleRunsAtWakeAndOnePerSecondAfter) {
    start();
    EXPECT_EQ(cy.cycles.load(), 1);
    sim.sleep_ms(3000);
    EXPECT_EQ(cy.cycles.load(), 4);
    sim.tick(99);
    EXPECT_EQ(cy.cycles.load(), 4);
    sim.tick(1);
    EXPECT_EQ(cy.cycles.load(), 5);
    for (size_t i = 1; i < cy.at.size(); ++i) EXPECT_EQ(cy.at[i] - cy.at[i - 1], 100u);
}

TEST_F(ClockTest, ACreatedThreadDoesNotRunUntilWoken) {
    start(false);
    sim.sleep_ms(5000);
    EXPECT_EQ(cy.cycles.load(), 0);
    EXPECT_EQ(sim.leftovers().threads, 1);
    ASSERT_EQ(sim.unload(), 0);
    // Stopped before it ever ran: its function is never called.
    EXPECT_EQ(stop_result, -ZK_EINTR);
    EXPECT_EQ(cy.cycles.load(), 0);
    EXPECT_EQ(sim.leftovers().threads, 0);
}

TEST_F(ClockTest, StopDuringASleepRunsTheClockUntilTheThreadReturns) {
    start();
    sim.tick(30);
    uint64_t before = sim.jiffies();
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_EQ(stop_result, 7);
    // msleep cannot be cut short: the rest of the second passed.
    EXPECT_EQ(sim.jiffies() - before, 70u);
    EXPECT_EQ(cy.cycles.load(), 1);
    EXPECT_EQ(sim.leftovers().threads, 0);
}

TEST_F(ClockTest, ThreadCreationCanBeMadeToFail) {
    sim.fail_kthread_create();
    g_cy = &cy;
    int rc = sim.load_with(
        [] { return zk_kthread_create_on_node(cycle_fn, g_cy, -1, "x") ? 0 : -ZK_ENOMEM; });
    EXPECT_EQ(rc, -ZK_ENOMEM);
    EXPECT_FALSE(sim.loaded());
}

TEST_F(ClockTest, JiffiesStartWhereTheKernelStartsThem) {
    // 300 seconds before the low 32 bits wrap.
    EXPECT_EQ(sim.jiffies(), (uint64_t(1) << 32) - 300 * 100);
    EXPECT_EQ(sim.hz(), 100u);
}

TEST_F(ClockTest, TheCounterWrapsAt64Bits) {
    sim.set_jiffies(~uint64_t(0) - 149);  // 150 jiffies before the wrap
    start();
    sim.sleep_ms(3000);
    ASSERT_EQ(cy.at.size(), 4u);
    EXPECT_EQ(cy.at[1], ~uint64_t(0) - 49);
    EXPECT_EQ(cy.at[2], 50u);  // past the wrap, still one second apart
    EXPECT_EQ(cy.at[3], 150u);
}

TEST(ClockMsleep, RoundsUpToWholeJiffies) {
    struct Case {
        unsigned hz, ms;
        uint64_t jiffies;
    };
    const Case cases[] = {
        {100, 1000, 100}, {100, 15, 2},     {100, 10, 1}, {100, 1, 1},
        {100, 0, 1},      {250, 1000, 250}, {250, 5, 2},  {1000, 7, 7},
    };
    for (const Case &c : cases) {
        // The thread's last look at its Cycler comes when the Sim stops it.
        Cycler cy;
        cy.period_ms = c.ms;
        sim::BoardConfig cfg;
        cfg.hz = c.hz;
        sim::Sim sim(cfg);
        g_cy = &cy;
        ASSERT_EQ(sim.load_with(
                      [] {
                          g_task = zk_kthread_create_on_node(cycle_fn, g_cy, -1, "t");
                          zk_wake_up_process(g_task);
                          return 0;
                      },
                      [] { zk_kthread_stop(g_task); }),
                  0);
        sim.tick(c.jiffies - 1);
        EXPECT_EQ(cy.cycles.load(), 1) << c.hz << " Hz, " << c.ms << " ms";
        sim.tick(1);
        EXPECT_EQ(cy.cycles.load(), 2) << c.hz << " Hz, " << c.ms << " ms";
    }
}

TEST(ClockMsleep, ASleepInProcessContextLetsTheThreadsRun) {
    Cycler cy;  // outlives the Sim, which runs the thread once more to stop it
    sim::Sim sim;
    g_cy = &cy;
    ASSERT_EQ(sim.load_with(
                  [] {
                      g_task = zk_kthread_create_on_node(cycle_fn, g_cy, -1, "t");
                      zk_wake_up_process(g_task);
                      zk_msleep(2000);  // the loader sleeps; the thread gets its cycles
                      return 0;
                  },
                  [] { zk_kthread_stop(g_task); }),
              0);
    EXPECT_EQ(cy.cycles.load(), 3);
}

TEST(ClockDestructor, StopsThreadsTheModuleLeft) {
    Cycler cy;
    {
        sim::Sim sim;
        g_cy = &cy;
        ASSERT_EQ(sim.load_with([] {
            zk_wake_up_process(zk_kthread_create_on_node(cycle_fn, g_cy, -1, "leak"));
            return -1;  // a failed init that leaves its thread running
        }),
                  -1);
        EXPECT_EQ(sim.leftovers().threads, 1);
    }
    EXPECT_EQ(cy.cycles.load(), 1);
}

}  // namespace
