// SPDX-License-Identifier: LicenseRef-Proprietary
// The dispatch rule every file of the tree follows: one lock, interrupts
// off, no sleeping, -EIO for a missing handler, whole writes consumed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/errno.h"
#include "platform/kernel.h"
#include "sim/sim.h"
#include "support/board.h"
#include "sysfs/attributes.h"
#include "sysfs/objects.h"

namespace {

const std::string kRoot = "/sys/module/zorv_platform";

using ShowOp = zk_ssize_t (*)(zk_kobject *, zk_attribute *, char *);
using StoreOp = zk_ssize_t (*)(zk_kobject *, zk_attribute *, const char *, zk_size_t);

struct Kind {
    const char *name;
    ShowOp show;
    StoreOp store;
    zk_kobject *obj;
};

std::vector<Kind> kinds() {
    return {{"intf", zorv::intf_attr_sh, zorv::intf_attr_st, &zorv::_intf_obj[0].kobj},
            {"sw", zorv::sw_attr_sh, zorv::sw_attr_st, &zorv::_sw_obj.kobj},
            {"glb", zorv::glb_attr_sh, zorv::glb_attr_st, &zorv::_glb_obj.kobj}};
}

// Handlers that report what they saw.
std::atomic<int> g_calls{0};
std::string g_text;

zk_ssize_t show_error(zk_kobject *, char *) {
    ++g_calls;
    return -22;
}
zk_ssize_t show_text(zk_kobject *, char *page) {
    ++g_calls;
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%s", "abc\n");
}
int store_refuses(zk_kobject *, const char *text) {
    ++g_calls;
    g_text = text;
    return -22;
}
int store_sleeps(zk_kobject *, const char *) {
    zk_msleep(1);
    return 0;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(s.load(), 0);
        g_calls = 0;
        g_text.clear();
    }
    sim::Sim s;
    char page[ZK_PAGE_SIZE] = {};
};

TEST_F(Dispatch, MissingHandlerIsEioAndCallsNothing) {
    zorv::plat_sysfs_attr none = {{"none", 0664}, nullptr, nullptr};
    for (const Kind &k : kinds()) {
        EXPECT_EQ(k.show(k.obj, &none.attr, page), -ZK_EIO) << k.name;
        EXPECT_EQ(k.store(k.obj, &none.attr, "1", 1), -ZK_EIO) << k.name;
    }
}

// A show's result comes back unchanged, errors too; a store's result is
// dropped and the writer is told the whole count.
TEST_F(Dispatch, ResultsPassedAndCountsReported) {
    zorv::plat_sysfs_attr err = {{"err", 0664}, show_error, store_refuses};
    zorv::plat_sysfs_attr text = {{"text", 0444}, show_text, nullptr};
    for (const Kind &k : kinds()) {
        EXPECT_EQ(k.show(k.obj, &err.attr, page), -ZK_EINVAL) << k.name;
        EXPECT_EQ(k.show(k.obj, &text.attr, page), 4) << k.name;
        EXPECT_EQ(std::string(page, 4), "abc\n");
        EXPECT_EQ(k.store(k.obj, &err.attr, "17 and more", 11), 11) << k.name;
        EXPECT_EQ(g_text, "17 and more");
        EXPECT_EQ(k.store(k.obj, &err.attr, "x", 4095), 4095) << k.name;
    }
    EXPECT_EQ(g_calls.load(), 12);
}

// The sim's detector catches a handler that sleeps, which shows the
// dispatcher really holds the lock with interrupts off around it.
TEST_F(Dispatch, SleepingHandlerIsCaught) {
    zorv::plat_sysfs_attr sleeper = {{"sleeper", 0220}, nullptr, store_sleeps};
    const uint64_t before = s.atomic_sleep_violations();
    zorv::intf_attr_st(&zorv::_intf_obj[0].kobj, &sleeper.attr, "1", 1);
    EXPECT_EQ(s.atomic_sleep_violations(), before + 1);
    // The same sleep outside the dispatcher is legal.
    store_sleeps(nullptr, "1");
    EXPECT_EQ(s.atomic_sleep_violations(), before + 1);
}

// Handlers of different ports, run from many threads, never overlap.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
int store_exclusive(zk_kobject *, const char *) {
    if (g_inside.fetch_add(1) != 0) g_overlaps.fetch_add(1);
    for (volatile int spin = 0; spin < 2000; ++spin) {}
    g_inside.fetch_sub(1);
    return 0;
}
zk_ssize_t show_exclusive(zk_kobject *obj, char *page) {
    store_exclusive(obj, "");
    page[0] = '\n';
    return 1;
}

TEST_F(Dispatch, HandlersNeverInterleave) {
    zorv::plat_sysfs_attr excl = {{"excl", 0664}, show_exclusive, store_exclusive};
    constexpr int kThreads = 8;
    constexpr int kCalls = 3000;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            const Kind k = kinds()[t % 3];
            zk_kobject *obj = t % 3 == 0 ? &zorv::_intf_obj[t % 6].kobj : k.obj;
            char buf[ZK_PAGE_SIZE];
            for (int i = 0; i < kCalls; ++i) {
                if (i % 2)
                    k.store(obj, &excl.attr, "1", 1);
                else
                    k.show(obj, &excl.attr, buf);
            }
        });
    }
    go.store(true);
    for (auto &th : threads) th.join();
    EXPECT_EQ(g_overlaps.load(), 0);
    EXPECT_EQ(s.atomic_sleep_violations(), 0u);
}

// Every real file of every board, read and written with a spread of texts:
// full counts for writes, and no handler ever sleeps under the lock.
TEST(DispatchFiles, EveryFileEveryBoard) {
    const std::vector<std::string> texts = {
        "0", "1\n", "7", "-1", "abc", "4294967296", std::string(4000, '9')};
    for (hw::Variant v : {hw::Variant::K70, hw::Variant::K71, hw::Variant::K72}) {
        sim::Sim s(zorv_test::board(v));
        ASSERT_EQ(s.load(), 0);
        for (const auto &dir : s.ls(kRoot)) {
            for (const auto &f : s.ls(kRoot + "/" + dir.name)) {
                const std::string path = kRoot + "/" + dir.name + "/" + f.name;
                if (f.mode & 0200) {
                    for (const auto &t : texts) {
                        const long n = s.write(path, t);
                        EXPECT_TRUE(n == -ZK_EIO || n == static_cast<long>(t.size()))
                            << path << " wrote " << n;
                    }
                }
                if (f.mode & 0444) {
                    std::string out;
                    const long n = s.read(path, out);
                    EXPECT_TRUE(n == -ZK_EIO || n >= 0) << path << " " << n;
                }
            }
        }
        EXPECT_EQ(s.atomic_sleep_violations(), 0u) << hw::variant_code(v);
    }
}

// on_switch prints the port's field as unsigned decimal.
TEST_F(Dispatch, OnSwitchPrintsTheField) {
    zorv::intf_obj &port = zorv::_intf_obj[2];
    const uint32_t saved = port.on_switch;
    for (uint32_t value : {0u, 1u, 4294967295u}) {
        port.on_switch = value;
        std::string out;
        ASSERT_GT(s.read(kRoot + "/eth2/on_switch", out), 0);
        EXPECT_EQ(out, std::to_string(value) + "\n");
    }
    port.on_switch = saved;
}

}  // namespace
