// SPDX-License-Identifier: LicenseRef-Proprietary
// Start-up and shutdown as the kernel and the board see them: the exact
// hardware writes before the thread exists, the objects left in the kernel,
// the hooks, and a clean slate for the next load.
#include <gtest/gtest.h>

#include "boardio/expander.h"
#include "core/board_identity.h"
#include "core/port_table.h"
#include "platform/errno.h"
#include "sim/sim.h"
#include "support/board.h"
#include "support/bus_recorder.h"
#include "sysfs/objects.h"

namespace {

using hw::BusKind;
using namespace zorv_test;

constexpr uint32_t kDir = hw::kMmioGpioDirection;
constexpr uint32_t kData = hw::kMmioGpioData;
constexpr uint32_t kCageGpioBit = 1u << 7;

class StartupWrites : public ::testing::TestWithParam<hw::Variant> {};

// The fibre port's cage line and PHY, then the expander, in that order, each
// a read-modify-write that keeps the bits it does not name.
TEST_P(StartupWrites, ExactSequenceBeforeTheThreadRuns) {
    const hw::Variant v = GetParam();
    sim::Sim s(board(v));
    s.with_board([](hw::Board &b) {
        b.gpio.write_direction(0x00001001);  // pins 0 and 12 already outputs
        b.gpio.write_data(0x00000001);
        b.fibre.write(31, 0xABC5);  // upper bits set by the boot loader
    });
    BusRecorder rec(s);
    ASSERT_EQ(s.load(), 0);

    std::vector<Access> expected;
    if (v != hw::Variant::K70) {
        // Data reads back the driven latch on outputs and the pulled-up
        // levels on inputs; only the cage line's bit is cleared.
        const uint32_t data_before = 0x00000001 | ~(0x00001001u | kCageGpioBit);
        expected = {
            mmio_w(kDir, 0x00001001 | kCageGpioBit),
            mmio_w(kData, data_before & ~kCageGpioBit),
            mdio_w(7, 31, 0xABC2),
            mdio_w(7, 0, 0x0140),
            i2c_w(0x25, 2, 0x00),
            i2c_w(0x25, 3, 0x00),
            i2c_w(0x25, 6, 0xE0),
            i2c_w(0x25, 7, 0xFF),
        };
    }
    EXPECT_EQ(rec.writes_off_switch(), expected);

    s.with_board([&](hw::Board &b) {
        if (v == hw::Variant::K70) {
            EXPECT_FALSE(b.gpio.is_output(7));
            return;
        }
        EXPECT_TRUE(b.gpio.is_output(7));
        EXPECT_FALSE(b.gpio.pin_level(7));
        EXPECT_TRUE(b.gpio.pin_level(0)) << "another pin's driven level was lost";
        EXPECT_EQ(b.expander.read(2), 0x00);
        for (uint32_t line = 0; line < 5; ++line)
            EXPECT_EQ(b.expander.output_level(line), hw::LineDrive::Low) << "line 0." << line;
        for (uint32_t line = 5; line < 16; ++line)
            EXPECT_EQ(b.expander.output_level(line), hw::LineDrive::Input) << "line " << line;
    });
    EXPECT_EQ(zorv::i2c_poe, v == hw::Variant::K70 ? 0 : 0x25);
    if (v == hw::Variant::K70) {
        EXPECT_EQ(rec.count(BusKind::I2c), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, StartupWrites,
                         ::testing::Values(hw::Variant::K70, hw::Variant::K71, hw::Variant::K72),
                         [](const auto &info) { return hw::variant_code(info.param); });

TEST(Startup, LoadedModuleHoldsEverythingAndUnloadReleasesIt) {
    sim::Sim s(board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);

    const sim::Leftovers live = s.leftovers();
    EXPECT_EQ(live.kobjects, 8);  // eth0..eth5, switch0, global
    EXPECT_EQ(live.proc_entries, 1);
    EXPECT_EQ(live.chrdevs, 1);
    EXPECT_EQ(live.threads, 1);
    EXPECT_EQ(s.thread_names(), std::vector<std::string>{"plat_kthread"});
    EXPECT_TRUE(s.hooks_installed());
    EXPECT_EQ(zorv::_sw_obj.on_switch_mask, 0x3Fu);
    EXPECT_EQ(zorv::_sw_obj.switched_ports, 0u);

    const auto log = s.dmesg();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().level, -1);
    EXPECT_EQ(log.back().text, "Registering char device flash0 (200) succeeds");

    ASSERT_EQ(s.unload(), 0);
    EXPECT_FALSE(s.leftovers().any());
    EXPECT_FALSE(s.hooks_installed());
    EXPECT_FALSE(s.exists("/sys/module/zorv_platform/eth0"));
    EXPECT_FALSE(s.exists("/proc/octeon_info"));
}

TEST(Startup, MembershipMaskCoversEveryPort) {
    const struct {
        hw::Variant v;
        uint32_t mask;
    } rows[] = {{hw::Variant::K70, 0x1F}, {hw::Variant::K71, 0x3F}, {hw::Variant::K72, 0x3F}};
    for (const auto &r : rows) {
        sim::Sim s(board(r.v));
        ASSERT_EQ(s.load(), 0);
        EXPECT_EQ(zorv::_sw_obj.on_switch_mask, r.mask) << hw::variant_code(r.v);
        EXPECT_EQ(s.cat("/sys/module/zorv_platform/switch0/lock"), "0\n");
    }
}

// Without a thread the module still loads; nothing is left to stop.
TEST(Startup, ThreadCreationFailureIsNotFatal) {
    sim::Sim s(board(hw::Variant::K71));
    s.fail_kthread_create();
    ASSERT_EQ(s.load(), 0);
    EXPECT_EQ(s.leftovers().threads, 0);
    EXPECT_TRUE(s.exists("/sys/module/zorv_platform/eth5/sfp_data"));
    EXPECT_EQ(s.cat("/sys/module/zorv_platform/switch0/lock"), "0\n");
    ASSERT_EQ(s.unload(), 0);
    EXPECT_FALSE(s.leftovers().any());
}

// A real load gets a fresh image; here the storage is reused, so a second
// life must start from the same values as the first.
TEST(Startup, NextLoadStartsFromFreshState) {
    {
        sim::Sim s(board(hw::Variant::K71));
        ASSERT_EQ(s.load(), 0);
        EXPECT_EQ(s.call_ath_phy_sw_lock(5), 0);
        ASSERT_EQ(s.unload(), 0);
    }
    {
        // A k70 after a k71: no expander address, no I2C at all.
        sim::Sim s(board(hw::Variant::K70));
        BusRecorder rec(s);
        ASSERT_EQ(s.load(), 0);
        EXPECT_EQ(zorv::i2c_poe, 0);
        EXPECT_EQ(rec.count(BusKind::I2c), 0u);
        EXPECT_EQ(s.cat("/sys/module/zorv_platform/switch0/lock"), "0\n");
        EXPECT_FALSE(s.exists("/sys/module/zorv_platform/eth5"));
        EXPECT_EQ(s.call_ath_phy_sw_lock(6), 0);  // left held at unload
        ASSERT_EQ(s.unload(), 0);
    }
    {
        // An unknown board after a known one: nothing selected, word free,
        // though start-up ends long before it frees the word itself.
        sim::BoardConfig c = board(hw::Variant::K71);
        c.board_code = "k7x";
        sim::Sim s(c);
        ASSERT_EQ(s.load(), 1);
        EXPECT_EQ(zorv::plat_attr, nullptr);
        EXPECT_EQ(zorv::board_type, -1);
        EXPECT_EQ(s.call_ath_phy_sw_lock(3), 0) << "a previous life's owner survived";
    }
}

// ---- failure rows: each returns its value and leaves nothing behind ----

struct FailureRow {
    std::string name;
    hw::Variant variant;
    std::function<void(sim::Sim &)> inject;
    int result;
    std::string warning;  // the level-4 line expected (the log keeps no newline), or none
    bool fault_persists = false;  // the next load would meet it again
};

class StartupFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(StartupFailure, ReturnsItsValueAndLeavesNothing) {
    const FailureRow &row = GetParam();
    sim::Sim s(board(row.variant));
    row.inject(s);
    EXPECT_EQ(s.load(), row.result);
    EXPECT_FALSE(s.loaded());

    const sim::Leftovers left = s.leftovers();
    EXPECT_EQ(left.kobjects, 0);
    EXPECT_EQ(left.proc_entries, 0);
    EXPECT_EQ(left.chrdevs, 0);
    EXPECT_EQ(left.threads, 0);
    EXPECT_FALSE(left.hooks_set);
    EXPECT_FALSE(s.exists("/sys/module/zorv_platform/eth0"));

    std::vector<sim::LogLine> warnings;
    for (const auto &l : s.dmesg())
        if (l.level == 4) warnings.push_back(l);
    if (row.warning.empty()) {
        EXPECT_TRUE(warnings.empty()) << warnings.front().text;
    } else {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, row.warning);
    }

    if (row.fault_persists) return;
    // What was unwound can be built again in the same kernel.
    s.dmesg_clear();
    EXPECT_EQ(s.load(), 0);
    EXPECT_TRUE(s.exists("/sys/module/zorv_platform/global/freset"));
    EXPECT_EQ(s.unload(), 0);
    EXPECT_FALSE(s.leftovers().any());
}

std::vector<FailureRow> failure_rows() {
    std::vector<FailureRow> rows;
    // Every kobject add: each port, then switch0 (n+1), then global (n+2).
    for (auto [v, ports] : {std::pair{hw::Variant::K70, 5}, std::pair{hw::Variant::K71, 6}}) {
        for (int nth = 1; nth <= ports + 2; ++nth) {
            const int err = nth % 2 ? -ZK_ENOMEM : -ZK_EEXIST;
            rows.push_back({"kobject_add_" + std::to_string(nth), v,
                            [nth, err](sim::Sim &s) { s.fail_kobject_add(nth, err); }, err, ""});
        }
    }
    rows.push_back(
        {"proc", hw::Variant::K71, [](sim::Sim &s) { s.fail_proc_create(); }, -ZK_ENODEV, ""});
    rows.push_back(
        {"proc", hw::Variant::K70, [](sim::Sim &s) { s.fail_proc_create(); }, -ZK_ENODEV, ""});
    rows.push_back({"chrdev", hw::Variant::K71, [](sim::Sim &s) { s.take_chrdev_major(200); },
                    -ZK_EBUSY, "Fail to register char device flash0 (200)", true});
    // Failures after a failed thread creation: nothing to stop.
    rows.push_back({"proc_no_thread", hw::Variant::K72,
                    [](sim::Sim &s) {
                        s.fail_kthread_create();
                        s.fail_proc_create();
                    },
                    -ZK_ENODEV, ""});
    return rows;
}

std::string row_name(const ::testing::TestParamInfo<FailureRow> &info) {
    return std::string(hw::variant_code(info.param.variant)) + "_" + info.param.name;
}

void PrintTo(const FailureRow &row, std::ostream *os) {
    *os << hw::variant_code(row.variant) << " " << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, StartupFailure, ::testing::ValuesIn(failure_rows()), row_name);

// An unknown board keeps the module loaded, creates nothing, touches no
// hardware, and its unload releases nothing it never made.
TEST(Startup, UnknownBoardStaysLoadedAndTouchesNothing) {
    sim::BoardConfig c = board(hw::Variant::K71);
    c.board_code = "k80";
    sim::Sim s(c);
    BusRecorder rec(s);
    EXPECT_EQ(s.load(), 1);
    EXPECT_TRUE(s.loaded());
    EXPECT_FALSE(s.leftovers().any());
    EXPECT_FALSE(s.exists("/proc/octeon_info"));
    EXPECT_TRUE(s.ls("/sys/module/zorv_platform").empty());
    ASSERT_EQ(s.unload(), 0);
    EXPECT_FALSE(s.leftovers().any());
    EXPECT_EQ(rec.total(), 0u);
    for (const auto &l : s.dmesg()) EXPECT_EQ(l.text.find("flash0"), std::string::npos) << l.text;
}

}  // namespace
