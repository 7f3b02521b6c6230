// SPDX-License-Identifier: LicenseRef-Proprietary
// The control tree each board gets: directories, files in creation order,
// their modes, and what the mode bits allow.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errno.h"
#include "sim/sim.h"

namespace {

const std::string kRoot = "/sys/module/zorv_platform";

using Files = std::vector<std::pair<std::string, unsigned>>;

// Order counts here: the lists are compared as whole vectors, so a file created out of turn fails
// just as a wrong mode does.
const Files kCopper = {
    {"on_switch", 0444},  {"carrier", 0444}, {"autoneg", 0444}, {"speed", 0444}, {"duplex", 0444},
    {"change_sda", 0220}, {"power", 0220},   {"led", 0220},     {"poe", 0664},   {"poe_cap", 0444},
};

Files fibre() {
    Files f = kCopper;
    f.push_back({"sfp_present", 0444});
    f.push_back({"sfp_data", 0444});
    return f;
}

const Files kSwitch0 = {{"port_vlans", 0664}, {"switched_ports", 0664}, {"lock", 0664}};
const Files kGlobal = {{"freset", 0444}, {"last_led", 0220}};

Files listing(const sim::Sim &s, const std::string &dir) {
    Files out;
    for (const auto &e : s.ls(dir)) {
        EXPECT_FALSE(e.is_dir) << dir << "/" << e.name;
        out.push_back({e.name, e.mode});
    }
    return out;
}

struct TreeRow {
    hw::Variant variant;
    std::vector<std::pair<std::string, Files>> dirs;  // in creation order
};

// The copy to k71 is taken before the shared tail goes on, so eth5 lands between eth4 and switch0.
// K70 expects eth0 to eth4, switch0, global: seven directories; K71 and K72 share one list of
// eight.
std::vector<TreeRow> trees() {
    std::vector<std::pair<std::string, Files>> k70, k71;
    for (int p = 0; p < 5; ++p) k70.push_back({"eth" + std::to_string(p), kCopper});
    k71 = k70;
    k71.push_back({"eth5", fibre()});
    for (auto *t : {&k70, &k71}) {
        t->push_back({"switch0", kSwitch0});
        t->push_back({"global", kGlobal});
    }
    return {{hw::Variant::K70, k70}, {hw::Variant::K71, k71}, {hw::Variant::K72, k71}};
}

class Tree : public ::testing::TestWithParam<TreeRow> {};

TEST_P(Tree, DirectoriesFilesAndModesInOrder) {
    sim::BoardConfig c;
    c.variant = GetParam().variant;
    sim::Sim s(c);
    ASSERT_EQ(s.load(), 0);

    std::vector<std::string> want_dirs, got_dirs;
    for (const auto &d : GetParam().dirs) want_dirs.push_back(d.first);
    for (const auto &e : s.ls(kRoot)) {
        EXPECT_TRUE(e.is_dir) << e.name;
        got_dirs.push_back(e.name);
    }
    // Fatal on a mismatch, so the per-directory comparison below runs only once the names and
    // their order are known to agree.
    ASSERT_EQ(got_dirs, want_dirs);

    for (const auto &d : GetParam().dirs) {
        EXPECT_EQ(listing(s, kRoot + "/" + d.first), d.second) << d.first;
    }

    // Every port may join switch0 on both tables. The answer is the
    // table's, taken at start-up: reading it reaches no PHY or register.
    std::atomic<int> own_accesses{0};
    // The trace may also see accesses made on other threads, so only those on the test's own
    // thread count against the reads. The counter is atomic because the callback need not run on
    // this thread.
    const std::thread::id reader = std::this_thread::get_id();
    s.set_trace([&](const hw::Access &) {
        if (std::this_thread::get_id() == reader) ++own_accesses;
    });
    for (const auto &d : GetParam().dirs) {
        // rfind with position 0 can match only at the start, so this is a prefix test that skips
        // switch0 and global.
        if (d.first.rfind("eth", 0) != 0) continue;
        EXPECT_EQ(s.cat(kRoot + "/" + d.first + "/on_switch"), "1\n") << d.first;
    }
    // The callback holds references to own_accesses and reader, which are destroyed before s, so
    // it is detached while they still exist.
    s.set_trace(nullptr);
    EXPECT_EQ(own_accesses.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, Tree, ::testing::ValuesIn(trees()),
                         [](const auto &info) { return hw::variant_code(info.param.variant); });

// The kernel refuses what the mode does not grant, before any handler runs.
TEST(TreeModes, ModeBitsGateOpening) {
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    std::string out;
    const struct {
        const char *file;
        bool readable;
        bool writable;
    } rows[] = {
        {"eth0/on_switch", true, false}, {"eth0/power", false, true},
        {"eth5/sfp_data", true, false},  {"global/last_led", false, true},
        {"switch0/lock", true, true},
    };
    for (const auto &r : rows) {
        const std::string path = kRoot + "/" + r.file;
        const long rd = s.read(path, out);
        const long wr = s.write(path, "0");
        // Only the permission error is compared, in both directions. For eth0/power (0220) the
        // read must give -ZK_EACCES and the write anything else, so a handler that turns down "0"
        // for its own reasons still counts as opened.
        EXPECT_EQ(rd == -ZK_EACCES, !r.readable) << path << " read " << rd;
        EXPECT_EQ(wr == -ZK_EACCES, !r.writable) << path << " write " << wr;
    }
}

}  // namespace
