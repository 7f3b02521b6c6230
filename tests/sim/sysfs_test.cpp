// SPDX-License-Identifier: LicenseRef-Proprietary
// The sysfs tree: objects, their files, the 3.10 open rules, and what show
// and store are given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/errno.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace {

// Drives the simulated sysfs through small test modules: an init function sets up objects under
// the module's directory, and the test then lists, reads and writes their files by path. The
// dispatchers are plain functions, so they find the running test's Probe through g_probe; it both
// scripts what they return and records what they were given. The objects and g_type are globals
// shared by all the tests, so the fixture resets them before each one. Unloading has to come
// before g_probe is cleared, because a release still counts through it.
const std::string kMod = "/sys/module/zorv_platform";

// A small object kind whose dispatchers record what sysfs hands them.
struct Probe {
    std::vector<std::string> stores;  // text as store saw it, up to count
    std::vector<size_t> counts;
    std::vector<bool> terminated;  // buf[count] == 0
    std::string show_text = "hello\n";
    zk_ssize_t show_result = -1;  // -1: the length of show_text
    int shows = 0;
    zk_ssize_t store_result = -2;  // -2: the count
    int releases = 0;
};
Probe *g_probe = nullptr;

zk_ssize_t probe_show(zk_kobject *, zk_attribute *, char *page) {
    ++g_probe->shows;
    // Copies the bytes without a terminator, and the returned count is chosen separately, so a
    // test can claim more bytes than were written. show_text has to fit in one page.
    std::memcpy(page, g_probe->show_text.data(), g_probe->show_text.size());
    // -1 is taken as the marker for the natural length, so a test cannot make show return -1
    // itself; -2 is reserved the same way in probe_store.
    return g_probe->show_result == -1 ? static_cast<zk_ssize_t>(g_probe->show_text.size())
                                      : g_probe->show_result;
}

zk_ssize_t probe_store(zk_kobject *, zk_attribute *, const char *buf, zk_size_t count) {
    // Built from pointer and count, so NUL bytes inside the data are kept and not taken as the
    // end.
    g_probe->stores.emplace_back(buf, count);
    g_probe->counts.push_back(count);
    // Looks one byte past the data, which is only valid because the caller's buffer has room for a
    // terminator after count bytes.
    g_probe->terminated.push_back(buf[count] == '\0');
    return g_probe->store_result == -2 ? static_cast<zk_ssize_t>(count) : g_probe->store_result;
}

void probe_release(zk_kobject *) { ++g_probe->releases; }

const zk_sysfs_ops kOps = {probe_show, probe_store};

zk_attribute a_ro = {"ro", 0444};
zk_attribute a_wo = {"wo", 0220};
zk_attribute a_rw = {"rw", 0664};
zk_attribute a_none = {"none", 0};
zk_attribute a_owner_r = {"owner_r", 0400};
// The null entry ends the list. The order matters, since the directory listing is compared with it
// position by position.
zk_attribute *const kAttrs[] = {&a_ro, &a_wo, &a_rw, &a_none, &a_owner_r, nullptr};
// Names rw before ro, the reverse of kAttrs, so a listing shows by its order as well as its length
// which list was used.
zk_attribute *const kOther[] = {&a_rw, &a_ro, nullptr};

zk_kobj_type g_type = {probe_release, &kOps, kAttrs};
zk_kobject g_obj, g_obj2;

class SysfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_probe = &probe;
        // One test points this shared type at kOther, and without the reset later tests would see
        // two files where they expect five.
        g_type.default_attrs = kAttrs;
        // Some tests never put their objects, so old state would otherwise carry over. The test
        // that adds an uninitialised object also depends on this all-zero start.
        std::memset(&g_obj, 0, sizeof g_obj);
        std::memset(&g_obj2, 0, sizeof g_obj2);
    }
    void TearDown() override {
        // Exit functions put their objects here when the test has not unloaded already, and
        // probe_release then writes through g_probe, so the pointer is cleared afterwards.
        if (sim.loaded()) sim.unload();
        g_probe = nullptr;
    }

    // Loads a stand-in module that adds one object "obj" under the module.
    void load_obj() {
        ASSERT_EQ(sim.load_with(
                      [] {
                          zk_kobject_init(&g_obj, &g_type);
                          // The result of the add becomes the result of init, so a failed add
                          // makes the load assertion fail. The name goes through a format string,
                          // as in printf.
                          return zk_kobject_add(&g_obj, zk_this_module_kobject(), "%s", "obj");
                      },
                      [] { zk_kobject_put(&g_obj); }),
                  0);
    }

    Probe probe;
    sim::Sim sim;
};

TEST_F(SysfsTest, AddCreatesTheTypesFilesInListOrderWithTheirModes) {
    load_obj();
    std::vector<sim::DirEntry> e = sim.ls(kMod + "/obj");
    ASSERT_EQ(e.size(), 5u);
    const char *names[] = {"ro", "wo", "rw", "none", "owner_r"};
    unsigned modes[] = {0444, 0220, 0664, 0, 0400};
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].name, names[i]);
        EXPECT_EQ(e[i].mode, modes[i]);
        EXPECT_FALSE(e[i].is_dir);
    }
    EXPECT_TRUE(sim.is_dir(kMod + "/obj"));
}

TEST_F(SysfsTest, TheListIsReadAtAddTimeNotAtInit) {
    // Both objects are initialised while the type still lists kAttrs, and the list changes between
    // the two adds. Directory a therefore gets five files and b gets two, though their init calls
    // saw the same list.
    ASSERT_EQ(sim.load_with([] {
        zk_kobject_init(&g_obj, &g_type);
        zk_kobject_init(&g_obj2, &g_type);
        int rc = zk_kobject_add(&g_obj, zk_this_module_kobject(), "a");
        g_type.default_attrs = kOther;  // as start-up switches the port list
        return rc ? rc : zk_kobject_add(&g_obj2, zk_this_module_kobject(), "b");
    }),
              0);
    EXPECT_EQ(sim.ls(kMod + "/a").size(), 5u);
    std::vector<sim::DirEntry> b = sim.ls(kMod + "/b");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].name, "rw");
    EXPECT_EQ(b[1].name, "ro");
}

TEST_F(SysfsTest, OpenFollowsTheModeBitsForRootToo) {
    load_obj();
    struct Case {
        const char *file;
        bool read_ok, write_ok;
    };
    const Case cases[] = {
        {"ro", true, false},    {"wo", false, true},      {"rw", true, true},
        {"none", false, false}, {"owner_r", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string out;
        // ro, rw and owner_r open for reading, which gives the three shows expected below; wo and
        // rw open for writing, which gives the two stores.
        long r = sim.read(kMod + "/obj/" + c.file, out);
        if (c.read_ok)
            EXPECT_GE(r, 0);
        else
            EXPECT_EQ(r, -ZK_EACCES);
        long w = sim.write(kMod + "/obj/" + c.file, "1");
        if (c.write_ok)
            EXPECT_EQ(w, 1);
        else
            EXPECT_EQ(w, -ZK_EACCES);
    }
    // Refused opens never reach the dispatchers.
    EXPECT_EQ(probe.shows, 3);
    EXPECT_EQ(probe.stores.size(), 2u);
}

TEST_F(SysfsTest, ATypeWithoutADispatcherCannotBeOpened) {
    // Static, because the object goes on using its type until TearDown unloads the module, when
    // the locals of the test body are gone. It also lets the init function name the type without a
    // capture.
    static const zk_sysfs_ops show_only = {probe_show, nullptr};
    static zk_kobj_type type = {probe_release, &show_only, kAttrs};
    ASSERT_EQ(sim.load_with(
                  [] {
                      zk_kobject_init(&g_obj, &type);
                      return zk_kobject_add(&g_obj, zk_this_module_kobject(), "half");
                  },
                  [] { zk_kobject_put(&g_obj); }),
              0);
    std::string out;
    EXPECT_GT(sim.read(kMod + "/half/rw", out), 0);
    EXPECT_EQ(sim.write(kMod + "/half/rw", "1"), -ZK_EACCES);  // write bit, but no store dispatcher
}

TEST_F(SysfsTest, StoreGetsTheCountAndATerminatedCopy) {
    load_obj();
    // The explicit length keeps all five bytes; built from the literal alone, the string would
    // stop at the NUL and hold just "ab".
    const std::string with_nul("ab\0cd", 5);
    struct Case {
        std::string data;
        long want;  // what the writer sees
        size_t count;
    };
    const Case cases[] = {
        {"6", 1, 1},
        {"12\n", 3, 3},
        {with_nul, 5, 5},  // embedded NULs pass through
        {std::string(4095, '7'), 4095, 4095},  // a page less one: the cap
        {std::string(5000, '8'), 4095, 4095},  // longer: cut to the cap
    };
    for (const Case &c : cases) {
        // The records are appended to on every store, so they are emptied for each case to let
        // index 0 mean this write.
        probe.stores.clear();
        probe.counts.clear();
        probe.terminated.clear();
        EXPECT_EQ(sim.write(kMod + "/obj/rw", c.data), c.want);
        ASSERT_EQ(probe.counts.size(), 1u);
        EXPECT_EQ(probe.counts[0], c.count);
        EXPECT_TRUE(probe.terminated[0]);
        // For the 5000-byte case count is 4095, so store must have seen exactly the first 4095
        // bytes; the writer gets the same number back as a short write.
        EXPECT_EQ(probe.stores[0], c.data.substr(0, c.count));
    }
}

TEST_F(SysfsTest, AnEmptyWriteCallsNoStore) {
    load_obj();
    // The 0 comes from the write path itself, as store is not called for zero bytes.
    EXPECT_EQ(sim.write(kMod + "/obj/rw", ""), 0);
    EXPECT_TRUE(probe.counts.empty());
}

TEST_F(SysfsTest, TheWriterSeesWhatStoreReturned) {
    load_obj();
    probe.store_result = -ZK_EIO;
    EXPECT_EQ(sim.write(kMod + "/obj/rw", "x"), -ZK_EIO);
    // A store that returns 0 for three bytes is passed on as 0 and not turned into the count or an
    // error.
    probe.store_result = 0;
    EXPECT_EQ(sim.write(kMod + "/obj/rw", "xyz"), 0);
}

TEST_F(SysfsTest, ShowRunsOncePerOpenAndReadsAtAnyOffsetComeFromItsPage) {
    load_obj();
    probe.show_text = "0123456789\n";
    std::string out;
    // The text is 11 bytes, so the offsets reach the last byte at 10, the end at 11 and one past
    // it. Offset 9 with size 3 yields two bytes, "9" and the newline.
    for (long off = 0; off <= 12; ++off) {
        for (size_t n : {size_t(1), size_t(3), size_t(4096)}) {
            probe.shows = 0;
            long r = sim.read(kMod + "/obj/ro", out, n, off);
            std::string want = off < 11 ? probe.show_text.substr(off, n) : "";
            EXPECT_EQ(r, static_cast<long>(want.size())) << off << " " << n;
            EXPECT_EQ(out, want);
            // Exactly one even at or past the end, where no bytes come back: the page is filled
            // before the offset is applied.
            EXPECT_EQ(probe.shows, 1);
        }
    }
    probe.shows = 0;
    EXPECT_EQ(sim.cat(kMod + "/obj/ro"), probe.show_text);
    EXPECT_EQ(probe.shows, 1);
}

TEST_F(SysfsTest, ShowErrorsReachTheReaderAndOverlongCountsAreClamped) {
    load_obj();
    std::string out;
    probe.show_result = -ZK_EIO;
    EXPECT_EQ(sim.read(kMod + "/obj/ro", out), -ZK_EIO);
    long rc = 0;
    // cat returns only text, so a failed read looks like an empty file unless the error is
    // collected through rc.
    EXPECT_EQ(sim.cat(kMod + "/obj/ro", &rc), "");
    EXPECT_EQ(rc, -ZK_EIO);

    probe.show_result = 4096;  // a whole page: the kernel keeps 4095 and complains
    // Drops earlier messages, so the last one examined below was logged by this read.
    sim.dmesg_clear();
    // Asks for 8192 bytes so that the request size is not what limits the result to 4095.
    EXPECT_EQ(sim.read(kMod + "/obj/ro", out, 8192), 4095);
    ASSERT_FALSE(sim.dmesg().empty());
    EXPECT_NE(sim.dmesg().back().text.find("returned bad count"), std::string::npos);
}

TEST_F(SysfsTest, ShowGetsAZeroedPage) {
    load_obj();
    probe.show_text = "";
    // With nothing copied into the page but 100 bytes claimed, the reader gets the page as show
    // received it, and any stale content would appear in the output.
    probe.show_result = 100;
    std::string out;
    ASSERT_EQ(sim.read(kMod + "/obj/ro", out), 100);
    EXPECT_EQ(out, std::string(100, '\0'));
}

TEST_F(SysfsTest, PathsThatAreNotFiles) {
    load_obj();
    std::string out;
    EXPECT_EQ(sim.read(kMod + "/obj/missing", out), -ZK_ENOENT);
    EXPECT_EQ(sim.write(kMod + "/nothing/rw", "1"), -ZK_ENOENT);
    EXPECT_EQ(sim.read(kMod + "/obj", out), -ZK_EISDIR);
    EXPECT_EQ(sim.write(kMod + "/obj", "1"), -ZK_EISDIR);
}

TEST_F(SysfsTest, LastPutRemovesTheDirectoryAndReleases) {
    load_obj();
    // The exit function's put drops the single reference taken by init, which is what triggers the
    // release.
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_FALSE(sim.exists(kMod));
    EXPECT_EQ(probe.releases, 1);
    EXPECT_FALSE(sim.leftovers().any());
}

TEST_F(SysfsTest, PutOfAnObjectNeverAddedReleasesIt) {
    ASSERT_EQ(sim.load_with([] {
        zk_kobject_init(&g_obj, &g_type);
        // Init alone gives the object a reference, so the put must release it even though no
        // directory was made.
        zk_kobject_put(&g_obj);
        return 0;
    }),
              0);
    EXPECT_EQ(probe.releases, 1);
    EXPECT_EQ(sim.leftovers().kobjects, 0);
}

TEST_F(SysfsTest, AnObjectNotPutIsALeftover) {
    // No exit function is given, so nothing drops the reference: the directory disappears with the
    // module, but the object stays counted and its release never runs.
    ASSERT_EQ(sim.load_with([] {
        zk_kobject_init(&g_obj, &g_type);
        return zk_kobject_add(&g_obj, zk_this_module_kobject(), "obj");
    }),
              0);
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_EQ(sim.leftovers().kobjects, 1);
    EXPECT_FALSE(sim.exists(kMod + "/obj"));  // gone with the module's directory
    EXPECT_EQ(probe.releases, 0);
}

TEST_F(SysfsTest, DuplicateNamesAreRefused) {
    int second = 0;
    ASSERT_EQ(sim.load_with(
                  [&] {
                      zk_kobject_init(&g_obj, &g_type);
                      zk_kobject_init(&g_obj2, &g_type);
                      zk_kobject_add(&g_obj, zk_this_module_kobject(), "obj");
                      second = zk_kobject_add(&g_obj2, zk_this_module_kobject(), "obj");
                      // A refused add does not consume the reference from init, so the second
                      // object still needs its own put. That put is the one release counted below,
                      // as the first object lives until unload.
                      zk_kobject_put(&g_obj2);
                      return 0;
                  },
                  [] { zk_kobject_put(&g_obj); }),
              0);
    EXPECT_EQ(second, -ZK_EEXIST);
    EXPECT_EQ(sim.ls(kMod).size(), 1u);
    EXPECT_EQ(probe.releases, 1);
}

TEST_F(SysfsTest, AddOfAnUninitialisedObjectFails) {
    int rc = 0;
    ASSERT_EQ(sim.load_with([&] {
        // Skips zk_kobject_init on purpose; the object is still all zero from SetUp, and the add
        // must refuse it without creating a directory.
        rc = zk_kobject_add(&g_obj, zk_this_module_kobject(), "obj");
        return 0;
    }),
              0);
    EXPECT_EQ(rc, -ZK_EINVAL);
    EXPECT_FALSE(sim.exists(kMod + "/obj"));
}

TEST_F(SysfsTest, TheNthAddFailsAndLeavesNothing) {
    // Adds are counted from one, so a succeeds and b gets the error.
    sim.fail_kobject_add(2, -ZK_ENOMEM);
    // 1 is neither success nor a negative errno, so a call that never ran would show up in the
    // checks.
    int rc1 = 1, rc2 = 1;
    ASSERT_EQ(sim.load_with(
                  [&] {
                      zk_kobject_init(&g_obj, &g_type);
                      zk_kobject_init(&g_obj2, &g_type);
                      rc1 = zk_kobject_add(&g_obj, zk_this_module_kobject(), "a");
                      rc2 = zk_kobject_add(&g_obj2, zk_this_module_kobject(), "b");
                      zk_kobject_put(&g_obj2);
                      return 0;
                  },
                  [] { zk_kobject_put(&g_obj); }),
              0);
    EXPECT_EQ(rc1, 0);
    EXPECT_EQ(rc2, -ZK_ENOMEM);
    EXPECT_TRUE(sim.exists(kMod + "/a"));
    EXPECT_FALSE(sim.exists(kMod + "/b"));
    EXPECT_EQ(sim.ls(kMod).size(), 1u);
    EXPECT_EQ(probe.releases, 1);  // the failed object, on its put
}

TEST_F(SysfsTest, ANameWithASlashGetsABang) {
    ASSERT_EQ(sim.load_with(
                  [] {
                      zk_kobject_init(&g_obj, &g_type);
                      // A slash would split the name into two path levels, so it is replaced and
                      // one directory is made.
                      return zk_kobject_add(&g_obj, zk_this_module_kobject(), "a/b");
                  },
                  [] { zk_kobject_put(&g_obj); }),
              0);
    EXPECT_TRUE(sim.is_dir(kMod + "/a!b"));
}

}  // namespace
