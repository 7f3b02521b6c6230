// SPDX-License-Identifier: LicenseRef-Proprietary
// The module loader: init results as 3.10 treats them, the module's
// directory, the record, and what a module life leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/errno.h"
#include "platform/host.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace {

const std::string kMod = "/sys/module/zorv_platform";

TEST(Loader, InitResults) {
    struct Case {
        int init;
        int load;
        bool loaded;
        bool warned;
    };
    // A negative result fails the load and comes back unchanged. A positive one still loads: init
    // 5 makes load_with return 5, loaded() is true, two warnings are logged and the later unload
    // returns 0.
    const Case cases[] = {
        {0, 0, true, false},
        {-ZK_ENODEV, -ZK_ENODEV, false, false},
        {-ZK_ENOMEM, -ZK_ENOMEM, false, false},
        {1, 1, true, true},
        {5, 5, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.init);
        sim::Sim sim;
        bool dir_during_init = false;
        int exits = 0;
        int rc = sim.load_with(
            [&] {
                // Sampled inside init because a failed load removes the directory again, so a
                // check afterwards could not tell removed from never created.
                dir_during_init = sim.is_dir(kMod);
                return c.init;
            },
            [&] { ++exits; });
        EXPECT_EQ(rc, c.load);
        EXPECT_TRUE(dir_during_init);
        EXPECT_EQ(sim.loaded(), c.loaded);
        EXPECT_EQ(sim.exists(kMod), c.loaded);
        std::vector<sim::LogLine> log = sim.dmesg();
        if (c.warned) {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].level, 4);
            EXPECT_EQ(log[0].text, "do_init_module: 'zorv_platform'->init suspiciously returned " +
                                       std::to_string(c.init) +
                                       ", it should follow 0/-E convention");
            EXPECT_EQ(log[1].level, 4);
            EXPECT_EQ(log[1].text, "do_init_module: loading module anyway...");
        } else {
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(sim.unload(), c.loaded ? 0 : -ZK_ENOENT);
        EXPECT_EQ(exits, c.loaded ? 1 : 0);  // no exit after a failed init
        EXPECT_FALSE(sim.exists(kMod));
    }
}

TEST(Loader, LoadingTwiceIsRefused) {
    sim::Sim sim;
    int inits = 0;
    ASSERT_EQ(sim.load_with([&] { return ++inits, 0; }), 0);
    EXPECT_EQ(sim.load_with([&] { return ++inits, 0; }), -ZK_EEXIST);
    // The second load is refused before its init runs, so the count stays at 1.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(sim.unload(), 0);
    EXPECT_EQ(sim.unload(), -ZK_ENOENT);
}

TEST(Loader, ModinfoShowsTheModuleRecord) {
    sim::Sim sim;
    sim::ModuleInfo info = sim.modinfo();
    EXPECT_EQ(info.name, "zorv_platform");
    EXPECT_EQ(info.license, "Proprietary");
    // The trailing space is part of the expected string.
    EXPECT_EQ(info.vermagic, "3.10.14-ZORV SMP mod_unload MIPS32_R2 32BIT ");
    EXPECT_EQ(info.depends, "");
    EXPECT_TRUE(info.parameters.empty());
}

// Port 2 answers 1, which differs from the -1 the caller gets with no hook set, so the result
// shows that this function was reached.
int hook_member(unsigned port) { return port == 2 ? 1 : 0; }
int hook_pvid() { return 4094; }
int leak_fn(void *) {
    while (!zk_kthread_should_stop()) zk_msleep(1000);
    return 0;
}
// The release callback has nothing to free, since g_leaked has static storage and must outlive the
// init lambda that registers it.
zk_kobj_type g_bare_type = {[](zk_kobject *) {}, nullptr, nullptr};
zk_kobject g_leaked;
const zk_proc_ops kNoOps = {nullptr};
const zk_file_operations kNoFops = {nullptr};

TEST(Loader, LeftoversOfAFailedInitNameEveryKind) {
    sim::Sim sim;
    ASSERT_EQ(sim.load_with([] {
        zk_kobject_init(&g_leaked, &g_bare_type);
        zk_kobject_add(&g_leaked, zk_this_module_kobject(), "left");
        zk_proc_create_data("left_info", 0444, nullptr, &kNoOps, nullptr);
        zk_register_chrdev(0, 0, 1, "left", &kNoFops);
        // Never woken, yet it counts as a leftover thread.
        zk_kthread_create_on_node(leak_fn, nullptr, -1, "left");
        is_switch0_member = hook_member;
        get_switch0_pvid = hook_pvid;
        // The returned pointer is dropped, so nothing can put this reference back and netdev_refs
        // stays at 1.
        zk_dev_get_by_name("eth1");
        return -22;
    }),
              -ZK_EINVAL);
    sim::Leftovers l = sim.leftovers();
    EXPECT_EQ(l.kobjects, 1);
    EXPECT_EQ(l.proc_entries, 1);
    EXPECT_EQ(l.chrdevs, 1);
    EXPECT_EQ(l.threads, 1);
    EXPECT_TRUE(l.hooks_set);
    EXPECT_EQ(l.netdev_refs, 1);
    EXPECT_TRUE(l.any());
    EXPECT_FALSE(sim.exists(kMod));
    // The driver would call the hooks as left.
    EXPECT_EQ(sim.call_is_switch0_member(2), 1);
    EXPECT_EQ(sim.call_get_switch0_pvid(), 4094);
}

TEST(Loader, TheNextSimStartsClean) {
    {
        // The inner scope destroys this Sim, its module still loaded, before the next one is
        // built.
        sim::Sim sim;
        ASSERT_EQ(sim.load_with([] {
            is_switch0_member = hook_member;
            return 0;
        }),
                  0);
        EXPECT_FALSE(sim.hooks_installed());  // only one of the two
        // One hook is enough for hooks_set, while hooks_installed needs both.
        EXPECT_TRUE(sim.leftovers().hooks_set);
    }
    sim::Sim sim;
    EXPECT_FALSE(sim.leftovers().any());
    EXPECT_EQ(is_switch0_member, nullptr);
    EXPECT_EQ(sim.call_is_switch0_member(2), -1);
    EXPECT_TRUE(sim.dmesg().empty());
}

TEST(Netdevs, TheBoardsInterfacesAreUpWithoutCarrier) {
    struct Case {
        hw::Variant variant;
        int ports;
    };
    for (Case c :
         {Case{hw::Variant::K70, 5}, Case{hw::Variant::K71, 6}, Case{hw::Variant::K72, 6}}) {
        sim::BoardConfig cfg;
        cfg.variant = c.variant;
        sim::Sim sim(cfg);
        // Goes past the largest port count: K70 ends at eth4, the others at eth5, and eth6 must be
        // missing on all three.
        for (int i = 0; i < 7; ++i) {
            std::string name = "eth" + std::to_string(i);
            EXPECT_EQ(sim.netdev_exists(name), i < c.ports) << name;
            zk_net_device *d = zk_dev_get_by_name(name.c_str());
            ASSERT_EQ(d != nullptr, i < c.ports);
            // A failed lookup took no reference, so there is nothing to put.
            if (!d) continue;
            EXPECT_EQ(zk_netif_running(d), 1);
            EXPECT_FALSE(sim.netdev_carrier(name));
            zk_netif_carrier_on(d);
            EXPECT_TRUE(sim.netdev_carrier(name));
            zk_netif_carrier_off(d);
            EXPECT_FALSE(sim.netdev_carrier(name));
            zk_dev_put(d);
        }
        EXPECT_EQ(sim.leftovers().netdev_refs, 0);
    }
}

TEST(Netdevs, AddRemoveAndRunning) {
    sim::Sim sim;
    sim.netdev_set_running("eth5", false);
    zk_net_device *d = zk_dev_get_by_name("eth5");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(zk_netif_running(d), 0);
    sim.netdev_remove("eth5");  // still referenced: the pointer stays good
    EXPECT_FALSE(sim.netdev_exists("eth5"));
    EXPECT_EQ(zk_dev_get_by_name("eth5"), nullptr);
    EXPECT_EQ(sim.leftovers().netdev_refs, 1);
    // The device may be used here only because the reference is still held; d must not be touched
    // after the put below.
    zk_netif_carrier_on(d);
    zk_dev_put(d);
    EXPECT_EQ(sim.leftovers().netdev_refs, 0);
    sim.netdev_add("eth5");
    EXPECT_FALSE(sim.netdev_carrier("eth5"));  // a new device
}

TEST(BoardRecord, FilledFromTheConfig) {
    struct Case {
        std::string serial;
        bool raw;
        std::string code;
        std::string want_serial_field;  // all 32 bytes
    };
    const std::string full(32, 'S');
    // The field holds 32 bytes. A 32-character serial is cut to 31 plus a NUL, unless raw_serial
    // is set, when all 32 are kept.
    const Case cases[] = {
        {"ZV1", false, "", std::string("ZV1") + std::string(29, '\0')},
        {full, false, "", std::string(31, 'S') + '\0'},
        {full, true, "", full},  // no NUL anywhere in the field
        {"", false, "k70x", std::string(32, '\0')},
    };
    for (const Case &c : cases) {
        sim::BoardConfig cfg;
        cfg.serial = c.serial;
        cfg.raw_serial = c.raw;
        cfg.board_code = c.code;
        cfg.rev = 65535;
        cfg.kern_idx = 200;
        sim::Sim sim(cfg);
        const unsigned char *r = reinterpret_cast<const unsigned char *>(&zorv_bd_g);
        // The explicit length matters: the field may hold NULs or have no terminator at all.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(r + 10), 32), c.want_serial_field);
        EXPECT_STREQ(reinterpret_cast<const char *>(r + 42),
                     c.code.empty() ? "k71" : c.code.c_str());
        // The revision is stored low byte first.
        EXPECT_EQ(r[8] | (r[9] << 8), 65535);
        EXPECT_EQ(r[128], 200);
        EXPECT_EQ(r[2], 0x00);
        EXPECT_EQ(r[7], 0x30);
    }
}

// A record given whole is exported byte for byte, the named fields and the
// variant's code left out of it; a record of any other length is not used.
TEST(BoardRecord, AGivenRecordIsExportedVerbatim) {
    sim::BoardConfig cfg;
    cfg.record.resize(256);
    // Byte i holds 255 - i, so all 256 values differ and a shifted or overwritten byte shows up.
    for (size_t i = 0; i < cfg.record.size(); ++i) cfg.record[i] = static_cast<uint8_t>(255 - i);
    {
        sim::Sim sim(cfg);
        EXPECT_EQ(std::memcmp(&zorv_bd_g, cfg.record.data(), 256), 0);
        EXPECT_EQ(std::memcmp(sim.board_unlocked().board_data, cfg.record.data(), 256), 0);
    }
    // One byte short of a full record, so it is ignored and the default code k71 appears.
    cfg.record.resize(255);
    sim::Sim sim(cfg);
    EXPECT_STREQ(zorv_bd_g.board_code, "k71");
}

}  // namespace
