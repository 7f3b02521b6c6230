// SPDX-License-Identifier: LicenseRef-Proprietary
// The two hooks the Ethernet driver calls: which ports are switched, and
// switch0's VLAN id.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/errno.h"
#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;

class Hooks : public SwitchSim {};

TEST_F(Hooks, InstalledWhileLoadedAndFollowTheMask) {
    sim_.reset(new sim::Sim(board(Variant::K71)));
    EXPECT_FALSE(sim().hooks_installed());
    ASSERT_EQ(0, sim().load());
    ASSERT_TRUE(sim().hooks_installed());
    EXPECT_EQ(4094, sim().call_get_switch0_pvid());
    for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(0, sim().call_is_switch0_member(p)) << p;

    write(kSwitchedPorts, "38");  // ports 1, 2 and 5
    for (unsigned p = 0; p < 8; ++p)
        EXPECT_EQ(p == 1 || p == 2 || p == 5 ? 1 : 0, sim().call_is_switch0_member(p)) << p;
    EXPECT_EQ(4094, sim().call_get_switch0_pvid());

    write(kSwitchedPorts, "0");
    for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(0, sim().call_is_switch0_member(p)) << p;

    ASSERT_EQ(0, sim().unload());
    EXPECT_FALSE(sim().hooks_installed());
}

TEST_F(Hooks, AnyPortNumberHasAnAnswer) {
    // The port wraps at 32, as the target's shift does; the driver passes
    // an int, so negative numbers arrive as large unsigned ones.
    struct Case {
        int port;
        int member;
    } const cases[] = {
        {31, 0},        {32, 0},      {33, 1},  {34, 1},        {38, 0},
        {-1, 0},        {-31, 1},     {-30, 1}, {INT32_MIN, 0}, {INT32_MIN + 1, 1},
        {INT32_MAX, 0}, {1000001, 1},
    };
    start(Variant::K70);
    write(kSwitchedPorts, "6");
    for (const auto &c : cases)
        EXPECT_EQ(c.member, sim().call_is_switch0_member(static_cast<unsigned>(c.port))) << c.port;
}

// A one-shot event between threads.
class Event {
public:
    void set() {
        std::lock_guard<std::mutex> g(mu_);
        set_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lk(mu_);
        cv_.wait(lk, [&] { return set_; });
    }
    bool is_set() {
        std::lock_guard<std::mutex> g(mu_);
        return set_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool set_ = false;
};

// What the module had taken down when a grace period began.
struct AtGracePeriod {
    int callers = -1;
    sim::Leftovers left;
};

TEST_F(Hooks, ShutdownWaitsForADriverCallInFlightBeforeTakingAnythingElseDown) {
    start(Variant::K71);
    write(kSwitchedPorts, "2");  // port 1 switched
    const sim::Leftovers loaded = sim().leftovers();

    // The driver loads the hook, and is held up before it calls it.
    Event loaded_hook, go_on;
    int answer = -2;
    std::thread driver([&] {
        answer = sim().call_is_switch0_member(1, [&] {
            loaded_hook.set();
            go_on.wait();
        });
    });
    loaded_hook.wait();

    // Whichever comes first: the grace period, or the end of the unload;
    // then whichever comes first: the grace period asleep on the held call,
    // or the end of the unload.
    std::mutex mu;
    std::condition_variable cv;
    bool waiting = false, blocked = false, unloaded = false;
    AtGracePeriod seen;
    sim().on_grace_period([&](int callers) {
        std::lock_guard<std::mutex> g(mu);
        seen.callers = callers;
        seen.left = sim().leftovers();
        waiting = true;
        cv.notify_all();
    });
    sim().on_grace_period_blocked([&] {
        std::lock_guard<std::mutex> g(mu);
        blocked = true;
        cv.notify_all();
    });
    int unload_rc = 1;
    std::thread unloader([&] {
        unload_rc = sim().unload();
        std::lock_guard<std::mutex> g(mu);
        unloaded = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lk(mu);
        cv.wait(lk, [&] { return waiting || unloaded; });
        EXPECT_TRUE(waiting) << "the unload ended with a driver call in flight";
        EXPECT_EQ(1, seen.callers);
        EXPECT_FALSE(seen.left.hooks_set) << "the grace period began before the hooks were cleared";
        EXPECT_EQ(loaded.kobjects, seen.left.kobjects) << "objects went before the grace period";
        EXPECT_EQ(loaded.proc_entries, seen.left.proc_entries);
        EXPECT_EQ(loaded.chrdevs, seen.left.chrdevs);
        EXPECT_EQ(loaded.threads, seen.left.threads)
            << "the thread stopped before the grace period";
        // Asleep on the held call, the unload cannot end before it is let go.
        cv.wait(lk, [&] { return blocked || unloaded; });
        EXPECT_TRUE(blocked) << "the grace period did not wait for the held call";
        EXPECT_FALSE(unloaded) << "the unload ended while the driver call was held";
    }
    go_on.set();
    driver.join();
    unloader.join();
    EXPECT_EQ(0, unload_rc);
    EXPECT_EQ(1, answer) << "the held call ran on the module as it was";
    EXPECT_EQ(0u, sim().hook_calls_outliving_module());
    EXPECT_FALSE(sim().leftovers().any());
}

TEST_F(Hooks, AFailedStartUpWaitsForTheDriverOnceTheHooksAreCleared) {
    // k71 adds its six ports, then switch0 (the hooks are set before it),
    // then global; /proc/octeon_info and flash0 come last.
    struct Case {
        const char *name;
        std::function<void(sim::Sim &)> fault;
        int grace_periods;
    } const cases[] = {
        {"a port's add", [](sim::Sim &s) { s.fail_kobject_add(3); }, 0},
        {"switch0's add", [](sim::Sim &s) { s.fail_kobject_add(7); }, 1},
        {"global's add", [](sim::Sim &s) { s.fail_kobject_add(8); }, 1},
        {"/proc/octeon_info", [](sim::Sim &s) { s.fail_proc_create(); }, 1},
        {"flash0's major", [](sim::Sim &s) { s.take_chrdev_major(200); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim_.reset();
        sim_.reset(new sim::Sim(board(Variant::K71)));
        std::vector<AtGracePeriod> seen;
        sim().on_grace_period([&](int callers) { seen.push_back({callers, sim().leftovers()}); });
        c.fault(sim());
        EXPECT_LT(sim().load(), 0);
        ASSERT_EQ(static_cast<size_t>(c.grace_periods), seen.size());
        for (const auto &at : seen) {
            EXPECT_FALSE(at.left.hooks_set)
                << "the grace period began before the hooks were cleared";
            EXPECT_EQ(6, at.left.kobjects) << "the ports went before the grace period";
            EXPECT_EQ(1, at.left.threads) << "the thread stopped before the grace period";
        }
        EXPECT_FALSE(sim().leftovers().any());
    }
}

// A driver calling both hooks all the time while the module is loaded and
// unloaded: the answers stay the hooks' own, and no call outlives a module.
TEST_F(Hooks, ADriverCallingThroughLoadsAndUnloads) {
    sim_.reset(new sim::Sim(board(Variant::K71)));
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> answered{0}, bad{0};
    std::thread driver([&] {
        unsigned port = 0;
        while (!stop.load()) {
            const int member = sim().call_is_switch0_member(port++ % 8);
            const int pvid = sim().call_get_switch0_pvid();
            if (member < -1 || member > 1 || (pvid != -1 && pvid != 4094)) bad.fetch_add(1);
            if (member != -1) answered.fetch_add(1);
        }
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(0, sim().load());
        // Until the driver has had an answer from this load's hooks.
        const uint64_t before = answered.load();
        while (answered.load() == before) std::this_thread::yield();
        ASSERT_EQ(0, sim().unload());
    }
    stop.store(true);
    driver.join();
    EXPECT_EQ(0u, bad.load());
    EXPECT_EQ(0u, sim().hook_calls_outliving_module());
    EXPECT_FALSE(sim().leftovers().any());
}

}  // namespace
}  // namespace switch_test
