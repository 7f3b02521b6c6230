// SPDX-License-Identifier: LicenseRef-Proprietary
// Spinlocks, interrupt state and modeled time: sleeping while atomic is
// caught, busy delays cost modeled time only, and the interrupts-off span
// is measured.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace {

zk_spinlock g_a, g_b;

// Once per process, as a module initialises its own locks at load.
const bool g_locks_ready = [] {
    zk_spin_lock_init(&g_a, "g_a");
    zk_spin_lock_init(&g_b, "g_b");
    return true;
}();

bool logged_bug(const sim::Sim &sim) {
    for (const sim::LogLine &l : sim.dmesg())
        if (l.level == 3 && l.text == "BUG: sleeping function called from invalid context")
            return true;
    return false;
}

TEST(Atomic, SleepingWithALockHeldIsCaughtAndDoesNotSleep) {
    sim::Sim sim;
    uint64_t before = sim.jiffies();
    unsigned long f = zk_spin_lock_irqsave(&g_a);
    zk_msleep(10);
    zk_spin_unlock_irqrestore(&g_a, f);
    EXPECT_EQ(sim.atomic_sleep_violations(), 1u);
    EXPECT_TRUE(logged_bug(sim));
    EXPECT_EQ(sim.jiffies(), before);
    // Outside the lock the same sleep is fine.
    zk_msleep(10);
    EXPECT_EQ(sim.atomic_sleep_violations(), 1u);
    EXPECT_EQ(sim.jiffies(), before + 1);
}

TEST(Atomic, NestedLocksRestoreTheOuterState) {
    sim::Sim sim;
    unsigned long fa = zk_spin_lock_irqsave(&g_a);
    unsigned long fb = zk_spin_lock_irqsave(&g_b);
    EXPECT_EQ(fa, 0u);  // interrupts were on
    EXPECT_NE(fb, 0u);  // already off
    zk_spin_unlock_irqrestore(&g_b, fb);
    zk_msleep(1);  // still inside the outer lock
    EXPECT_EQ(sim.atomic_sleep_violations(), 1u);
    zk_spin_unlock_irqrestore(&g_a, fa);
    zk_msleep(1);
    EXPECT_EQ(sim.atomic_sleep_violations(), 1u);
}

TEST(Atomic, AKthreadThatSleepsUnderALockIsCaughtAndStillKeepsTime) {
    sim::Sim sim;
    static zk_task *task;
    static std::atomic<int> cycles;
    cycles = 0;
    ASSERT_EQ(sim.load_with(
                  [] {
                      task = zk_kthread_create_on_node(
                          [](void *) {
                              // Sleeps inside the lock on every cycle: a bug the kernel reports.
                              while (!zk_kthread_should_stop()) {
                                  unsigned long f = zk_spin_lock_irqsave(&g_a);
                                  cycles++;
                                  zk_msleep(1000);
                                  zk_spin_unlock_irqrestore(&g_a, f);
                              }
                              return 0;
                          },
                          nullptr, -1, "atomic_sleeper");
                      zk_wake_up_process(task);
                      return 0;
                  },
                  [] { zk_kthread_stop(task); }),
              0);
    EXPECT_EQ(sim.atomic_sleep_violations(), 1u);
    // The sleep is taken after the unlock: the lock is free meanwhile and
    // the cycles keep their period.
    unsigned long f = zk_spin_lock_irqsave(&g_a);
    zk_spin_unlock_irqrestore(&g_a, f);
    sim.sleep_ms(2000);
    EXPECT_EQ(cycles.load(), 3);
    EXPECT_EQ(sim.atomic_sleep_violations(), 3u);
}

TEST(Atomic, OtherCallsThatMaySleepAreCaughtUnderALock) {
    sim::Sim sim;
    sim::UserMemory &mem = sim.user();
    uint32_t page = mem.map(4096);
    unsigned char b[4] = {};
    unsigned long f = zk_spin_lock_irqsave(&g_a);
    EXPECT_EQ(zk_copy_from_user(b, zk_user_address(page), 4), 0u);  // the copy itself still happens
    EXPECT_EQ(zk_copy_to_user(zk_user_address(page), b, 4), 0u);
    zk_spin_unlock_irqrestore(&g_a, f);
    EXPECT_EQ(sim.atomic_sleep_violations(), 2u);
    EXPECT_EQ(zk_copy_to_user(zk_user_address(page), b, 4), 0u);
    EXPECT_EQ(sim.atomic_sleep_violations(), 2u);
}

// Lock debugging refuses a lock nobody initialised; so does the
// simulation, so that a lock the module forgets to initialise fails here
// before it fails in a debugging kernel.
TEST(AtomicDeathTest, ALockTakenBeforeItsInitIsAFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            static zk_spinlock never_initialised;
            zk_spin_lock_irqsave(&never_initialised);
        },
        "taken before spin_lock_init");
}

TEST(Atomic, TheLockExcludesOtherThreads) {
    sim::Sim sim;
    long counter = 0;  // a plain variable: only the lock keeps it whole
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                unsigned long f = zk_spin_lock_irqsave(&g_a);
                counter = counter + 1;
                zk_spin_unlock_irqrestore(&g_a, f);
            }
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, 8000);
}

TEST(ModeledTime, BusyDelaysAddTimeButDoNotMoveTheClock) {
    sim::Sim sim;
    uint64_t j = sim.jiffies();
    zk_udelay(250);
    zk_mdelay(3);
    EXPECT_EQ(sim.busy_delay_ns(), 3250000u);
    EXPECT_EQ(sim.jiffies(), j);
    EXPECT_EQ(sim.longest_irq_off_ns(), 0u);  // interrupts stayed on
    sim.reset_time_stats();
    EXPECT_EQ(sim.busy_delay_ns(), 0u);
}

TEST(ModeledTime, TheLongestInterruptsOffSpanCountsDelaysAndBusAccesses) {
    sim::Sim sim;
    unsigned long f = zk_spin_lock_irqsave(&g_a);
    zk_udelay(100);
    zk_spin_unlock_irqrestore(&g_a, f);
    EXPECT_EQ(sim.longest_irq_off_ns(), 100000u);

    uint64_t mdio_ns = 0;
    f = zk_spin_lock_irqsave(&g_a);
    zk_udelay(20);
    u32 v;
    mii_mgr_read(0, 1, &v);
    mii_mgr_read(0, 1, &v);
    zk_spin_unlock_irqrestore(&g_a, f);
    sim.with_board(
        [&](hw::Board &b) { mdio_ns = b.counters().time_ns[static_cast<int>(hw::BusKind::Mdio)]; });
    ASSERT_GT(mdio_ns, 0u);
    EXPECT_EQ(sim.longest_irq_off_ns(), 100000u);  // shorter than the first span
    sim.reset_time_stats();
    f = zk_spin_lock_irqsave(&g_a);
    zk_udelay(20);
    mii_mgr_read(0, 1, &v);
    zk_spin_unlock_irqrestore(&g_a, f);
    EXPECT_EQ(sim.longest_irq_off_ns(), 20000u + mdio_ns / 2);
}

TEST(Printk, EachCallIsARecordWithItsLevel) {
    sim::Sim sim;
    struct Case {
        std::string text;  // as passed to printk
        int level;
        std::string kept;
    };
    const Case cases[] = {
        {"\0014warned\n", 4, "warned"},
        {"\0016port up\n", 6, "port up"},
        {"\0010emergency\n", 0, "emergency"},
        {"\0017debug", 7, "debug"},
        {"no level\n", -1, "no level"},
        {"two\n\n", -1, "two\n"},  // only the last newline goes
        {"\001dlevel d\n", -1, "level d"},  // default-level marker
        {"\0018not a level\n", -1, "\0018not a level"},
        {"\001", -1, "\001"},
        {"", -1, ""},
    };
    for (const Case &c : cases) zk_printk("%s", c.text.c_str());
    std::vector<sim::LogLine> log = sim.dmesg();
    ASSERT_EQ(log.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].level, cases[i].level) << i;
        EXPECT_EQ(log[i].text, cases[i].kept) << i;
    }
    zk_printk(ZK_KERN_WARNING "Fail to register char device %s (%d)\n", "flash0", 200);
    EXPECT_EQ(sim.dmesg().back().text, "Fail to register char device flash0 (200)");
    EXPECT_EQ(sim.dmesg().back().level, 4);
    sim.dmesg_clear();
    EXPECT_TRUE(sim.dmesg().empty());
}

}  // namespace

namespace {

// Handler calls from several threads while the clock runs a kthread that
// uses the same bus: everything finishes, nothing deadlocks, and the
// thread's cycles still come out exact.
zk_spinlock g_handler_lock;
const bool g_handler_lock_ready = [] {
    zk_spin_lock_init(&g_handler_lock, "g_handler_lock");
    return true;
}();
std::atomic<int> g_bg_cycles{0};
zk_task *g_bg_task = nullptr;

zk_ssize_t busy_show(zk_kobject *, zk_attribute *, char *page) {
    unsigned long f = zk_spin_lock_irqsave(&g_handler_lock);
    u32 v = 0;
    mii_mgr_read(31, 0x7D04, &v);
    zk_udelay(5);
    zk_spin_unlock_irqrestore(&g_handler_lock, f);
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%u\n", v & 1u);
}

int bus_thread(void *) {
    while (!zk_kthread_should_stop()) {
        u32 v;
        mii_mgr_read(1, 1, &v);
        g_bg_cycles++;
        zk_msleep(10);
    }
    return 0;
}

const zk_sysfs_ops kBusyOps = {busy_show, nullptr};
zk_attribute g_busy_attr = {"busy", 0444};
zk_attribute *const kBusyAttrs[] = {&g_busy_attr, nullptr};
zk_kobj_type g_busy_type = {[](zk_kobject *) {}, &kBusyOps, kBusyAttrs};
zk_kobject g_busy_obj;

TEST(Concurrency, HandlerCallsRaceTheClockWithoutDeadlock) {
    sim::Sim sim;
    g_bg_cycles = 0;
    ASSERT_EQ(sim.load_with(
                  [] {
                      zk_kobject_init(&g_busy_obj, &g_busy_type);
                      int rc = zk_kobject_add(&g_busy_obj, zk_this_module_kobject(), "busy_obj");
                      g_bg_task = zk_kthread_create_on_node(bus_thread, nullptr, -1, "bus_thread");
                      zk_wake_up_process(g_bg_task);
                      return rc;
                  },
                  [] {
                      zk_kobject_put(&g_busy_obj);
                      zk_kthread_stop(g_bg_task);
                  }),
              0);
    std::atomic<int> good{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::string out;
                if (sim.read("/sys/module/zorv_platform/busy_obj/busy", out) == 2) good++;
            }
        });
    }
    sim.tick(500);
    for (auto &t : readers) t.join();
    EXPECT_EQ(good.load(), 600);
    EXPECT_EQ(g_bg_cycles.load(), 501);  // at wake, then every jiffy (10 ms) for 500
    EXPECT_EQ(sim.atomic_sleep_violations(), 0u);
    EXPECT_GE(sim.longest_irq_off_ns(), 5000u);
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_FALSE(sim.leftovers().any());
}

}  // namespace
