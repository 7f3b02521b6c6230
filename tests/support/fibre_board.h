// SPDX-License-Identifier: LicenseRef-Proprietary
// A board with the fibre port (k71) and its interface eth5 up and running,
// the module not yet loaded: the set-up of the tests that watch the monitor
// mirror the fibre link onto eth5 and switch port 5's MAC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim.h"
#include "support/board.h"
#include "support/bus_recorder.h"

namespace zorv_test {

class FibreBoard : public ::testing::Test {
protected:
    FibreBoard() { s.netdev_add("eth5", true); }

    // Seats a module of the nominal rate, its fibre connected.
    void seat(uint8_t rate) { seat_module(s, module_with_rate(rate)); }
    void load() { ASSERT_EQ(s.load(), 0); }
    // A module of the rate seated, the module loaded, and the first whole
    // cycle run: the link is up on eth5.
    void linked(uint8_t rate = hw::kSfpRate1G) {
        seat(rate);
        load();
        cycles(s, 1);
        ASSERT_TRUE(s.netdev_carrier("eth5"));
    }

    bool carrier() const { return s.netdev_carrier("eth5"); }
    uint32_t port5_mac() { return switch_reg(s, kMacP5); }

    // The monitor's own lines; start-up and the rest of the module log others.
    std::vector<sim::LogLine> port_lines() const {
        std::vector<sim::LogLine> out;
        for (const sim::LogLine &l : s.dmesg())
            if (l.text.rfind("SFP", 0) == 0 || l.text.rfind("Port", 0) == 0) out.push_back(l);
        return out;
    }
    void expect_lines(const std::vector<sim::LogLine> &want) const {
        const std::vector<sim::LogLine> got = port_lines();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text) << "line " << i;
            EXPECT_EQ(got[i].level, want[i].level) << got[i].text;
        }
    }

    sim::Sim s{board(hw::Variant::K71)};
};

}  // namespace zorv_test
