// SPDX-License-Identifier: LicenseRef-Proprietary
// /proc single-record files: the record is built once per open by the show
// function and served at any size and offset.
#include <gtest/gtest.h>

#include <string>

#include "platform/errno.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace {

// Checks how a /proc file built by a show function behaves when read at different sizes and
// offsets, sought, written, listed and removed. The fixture loads a small module whose init
// creates probe_info; a path operation then opens it through text_open, which hands text_show to
// the single-record helper. Both callbacks are plain functions, so the text, the forced result and
// the call counters are file globals, set back before the entry is created.
std::string g_text;
int g_shows = 0;
int g_opens = 0;
int g_show_result = 0;

int text_show(zk_seq_file *m, void *) {
    ++g_shows;
    // In pieces, as a show function prints line by line.
    for (size_t i = 0; i < g_text.size(); i += 7)
        zk_seq_printf(m, "%s", g_text.substr(i, 7).c_str());
    // The text is printed in full before this result is returned, so a negative value tests that
    // the error wins over output already in the buffer.
    return g_show_result;
}

int text_open(zk_inode *, zk_file *file) {
    ++g_opens;
    return zk_single_open(file, text_show, nullptr);
}

const zk_proc_ops kOps = {text_open};

class ProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_text = "line one\nline two\nthree\n";
        // The counters run on until someone zeroes them, so a test that reads more than once
        // clears g_shows itself between reads.
        g_shows = g_opens = g_show_result = 0;
        ASSERT_EQ(sim.load_with(
                      [] {
                          return zk_proc_create_data("probe_info", 0444, nullptr, &kOps, nullptr)
                                     ? 0
                                     : -ZK_ENODEV;
                      },
                      [] { zk_remove_proc_entry("probe_info", nullptr); }),
                  0);
    }

    sim::Sim sim;
};

TEST_F(ProcTest, ReadsOfEverySizeAtEveryOffset) {
    const long len = static_cast<long>(g_text.size());
    // The text is 24 bytes, so offsets run 0 to 26 and sizes 1 to 25, which takes in the exact
    // end, past the end, and a request larger than the record.
    for (long off = 0; off <= len + 2; ++off) {
        for (size_t n = 1; n <= g_text.size() + 1; ++n) {
            std::string out;
            g_shows = 0;
            long r = sim.read("/proc/probe_info", out, n, off);
            // substr clips at the end, so offset 20 with size 10 expects the last 4 bytes. The
            // guard covers offsets beyond the length, where substr would throw.
            std::string want = off < len ? g_text.substr(off, n) : "";
            ASSERT_EQ(r, static_cast<long>(want.size())) << "offset " << off << " size " << n;
            ASSERT_EQ(out, want);
            ASSERT_LE(g_shows, 1);
        }
    }
}

TEST_F(ProcTest, CatReadsTheWholeRecordWithOneShow) {
    EXPECT_EQ(sim.cat("/proc/probe_info"), g_text);
    EXPECT_EQ(g_shows, 1);
    EXPECT_EQ(g_opens, 1);
}

TEST_F(ProcTest, ATextLargerThanAPageIsBuiltAgainInALargerBuffer) {
    g_text.clear();
    for (int i = 0; i < 1000; ++i) g_text += "0123456789\n";  // 11000 bytes
    EXPECT_EQ(sim.cat("/proc/probe_info"), g_text);
    EXPECT_EQ(g_shows, 3);  // 4096 and 8192 overflow, 16384 fits
    std::string out;
    g_shows = 0;
    // The record is 11000 bytes, so offset 10990 leaves exactly its last ten, all beyond the first
    // two buffer sizes.
    EXPECT_EQ(sim.read("/proc/probe_info", out, 10, 10990), 10);
    EXPECT_EQ(out, g_text.substr(10990));
}

TEST_F(ProcTest, ATextOfExactlyAPageDoesNotFit) {
    // 4095 bytes leave one byte of the first 4096-byte buffer free, so one show is enough. At 4096
    // the buffer is completely full, which counts as overflow, and show runs again in a buffer of
    // 8192.
    g_text = std::string(4095, 'a');
    EXPECT_EQ(sim.cat("/proc/probe_info"), g_text);
    EXPECT_EQ(g_shows, 1);
    g_shows = 0;
    g_text = std::string(4096, 'b');
    EXPECT_EQ(sim.cat("/proc/probe_info"), g_text);
    EXPECT_EQ(g_shows, 2);
}

TEST_F(ProcTest, LseekPositionsAFreshOpen) {
    EXPECT_EQ(sim.lseek("/proc/probe_info", 5), 5);
    EXPECT_EQ(sim.lseek("/proc/probe_info", 0), 0);
    EXPECT_EQ(sim.lseek("/proc/probe_info", 1000), 1000);  // past the end is allowed
    EXPECT_EQ(sim.lseek("/proc/probe_info", -1), -ZK_EINVAL);
}

TEST_F(ProcTest, AnEmptyRecordReadsAsEndOfFile) {
    g_text.clear();
    std::string out;
    EXPECT_EQ(sim.read("/proc/probe_info", out), 0);
}

TEST_F(ProcTest, AShowErrorReachesTheReader) {
    g_show_result = -ZK_ENOMEM;
    std::string out;
    EXPECT_EQ(sim.read("/proc/probe_info", out), -ZK_ENOMEM);
}

TEST_F(ProcTest, WritesFailWithEioAndMissingFilesWithEnoent) {
    // kOps names only an open function, so a write to the existing entry has no handler to go to.
    EXPECT_EQ(sim.write("/proc/probe_info", "x"), -ZK_EIO);
    std::string out;
    EXPECT_EQ(sim.read("/proc/nothing", out), -ZK_ENOENT);
    EXPECT_EQ(sim.write("/proc/nothing", "x"), -ZK_ENOENT);
}

TEST_F(ProcTest, TheEntryIsListedWithItsModeAndGoesOnRemoval) {
    std::vector<sim::DirEntry> e = sim.ls("/proc");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].name, "probe_info");
    EXPECT_EQ(e[0].mode, 0444u);
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_FALSE(sim.exists("/proc/probe_info"));
    EXPECT_EQ(sim.leftovers().proc_entries, 0);
}

TEST(ProcCreate, FaultAndParentAndModeRules) {
    sim::Sim sim;
    // Starts non-null so that the null seen later must have come from the refused creation; nested
    // does the same.
    zk_proc_dir_entry *failed = reinterpret_cast<zk_proc_dir_entry *>(1);
    zk_proc_dir_entry *next = nullptr;
    zk_proc_dir_entry *nested = reinterpret_cast<zk_proc_dir_entry *>(1);
    // Has to be armed before the load, because the creation it hits is the first one inside init.
    sim.fail_proc_create();
    ASSERT_EQ(sim.load_with(
                  [&] {
                      failed = zk_proc_create_data("a", 0444, nullptr, &kOps, nullptr);
                      next = zk_proc_create_data("b", 0, nullptr, &kOps, nullptr);
                      // next is a valid entry but a file directly under /proc, so this is refused
                      // for its parent and not for a null argument.
                      nested = zk_proc_create_data("c", 0444, next, &kOps, nullptr);
                      // Reports success whatever the three calls gave, so the module stays loaded
                      // and the results can be checked from outside. Only b exists by then, so
                      // exit removes only b.
                      return 0;
                  },
                  [] { zk_remove_proc_entry("b", nullptr); }),
              0);
    EXPECT_EQ(failed, nullptr);
    EXPECT_NE(next, nullptr);  // the fault hits one creation only
    EXPECT_EQ(nested, nullptr);  // only entries directly under /proc
    EXPECT_FALSE(sim.exists("/proc/a"));
    ASSERT_EQ(sim.ls("/proc").size(), 1u);
    EXPECT_EQ(sim.ls("/proc")[0].mode, 0444u);  // no permission bits: readable by all
    sim.dmesg_clear();
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_EQ(sim.leftovers().proc_entries, 0);
}

}  // namespace
