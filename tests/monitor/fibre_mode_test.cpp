// SPDX-License-Identifier: LicenseRef-Proprietary
// The fibre PHY's mode set-up, called directly, with the writes it puts on
// the bus and the line it logs.
#include <gtest/gtest.h>

#include <vector>

#include "monitor/fibre_mode.h"
#include "sim/sim.h"
#include "support/bus_recorder.h"

namespace {

using zorv_test::Access;
using zorv_test::BusRecorder;
using zorv_test::mdio_w;

class FibreMode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(s.load(), 0); }
    sim::Sim s;  // k71
};

// Both modes: register 31's low four bits replaced (the rest kept), then the
// fixed control word; the line only when asked for, and before the writes.
TEST_F(FibreMode, BothModes) {
    const struct {
        zorv::fibre_mode mode;
        bool log;
        uint32_t reg31;
        uint32_t reg0;
        const char *line;
    } rows[] = {
        {zorv::FIBRE_MODE_1000, false, 0x8A12, 0x0140, nullptr},
        {zorv::FIBRE_MODE_1000, true, 0x8A12, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {zorv::FIBRE_MODE_100, false, 0x8A16, 0x2100, nullptr},
        {zorv::FIBRE_MODE_100, true, 0x8A16, 0x2100, "SFP set to 100 Mbps Full duplex"},
    };
    for (const auto &r : rows) {
        s.with_board([](hw::Board &b) { b.fibre.write(31, 0x8A1F); });
        s.dmesg_clear();
        BusRecorder rec(s);
        zorv::sfp_set_fibre_mode(5, r.mode, r.log);
        const std::vector<Access> want = {mdio_w(7, 31, r.reg31), mdio_w(7, 0, r.reg0)};
        EXPECT_EQ(rec.writes_off_switch(), want);
        const auto log = s.dmesg();
        if (r.line == nullptr) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].text, r.line);
            EXPECT_EQ(log[0].level, -1);
        }
    }
}

}  // namespace
