// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/led and global/last_led: four read-modify-writes of the switch's LED
// registers, in a fixed order, changing only the LED bit of switch port 4.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/bus_recorder.h"

namespace {

using namespace zorv_test;

constexpr uint32_t kMode = 0x7d04, kDir = 0x7d10, kOutEn = 0x7d14, kLevel = 0x7d18;
constexpr uint32_t kBit = 1u << 16;  // first LED of switch port 4
// Patterns with the LED bit set in one and clear in the other, so a write
// that touches any other bit, or the wrong register, shows.
constexpr uint32_t kSetPattern = 0xA5A5A5A5 | kBit;
constexpr uint32_t kClearPattern = 0x5A5A5A5A & ~kBit;

struct LedCase {
    const char *text;
    std::vector<Access> want;  // in order, from the registers below
};

// Mode register starts with the bit set (PHY-driven), the three output
// registers with it clear, so every mode changes every register it visits.
void preset(sim::Sim &s) {
    set_switch_reg(s, kMode, kSetPattern);
    set_switch_reg(s, kDir, kClearPattern);
    set_switch_reg(s, kOutEn, kClearPattern);
    set_switch_reg(s, kLevel, kClearPattern);
}

std::vector<Access> output_mode(bool high) {
    return {mdio_r(kSwitch, kMode, kSetPattern),
            mdio_w(kSwitch, kMode, kSetPattern & ~kBit),
            mdio_r(kSwitch, kDir, kClearPattern),
            mdio_w(kSwitch, kDir, kClearPattern | kBit),
            mdio_r(kSwitch, kOutEn, kClearPattern),
            mdio_w(kSwitch, kOutEn, kClearPattern | kBit),
            mdio_r(kSwitch, kLevel, kClearPattern),
            mdio_w(kSwitch, kLevel, high ? (kClearPattern | kBit) : kClearPattern)};
}

const std::vector<LedCase> &led_cases() {
    static const std::vector<LedCase> cases = {
        {"1", output_mode(false)},
        {"1\n", output_mode(false)},
        {"2", output_mode(true)},
        {"3", {mdio_r(kSwitch, kMode, kSetPattern), mdio_w(kSwitch, kMode, kSetPattern)}},
        {"0", {}},
        {"4", {}},
        {"-1", {}},
        {"off", {}},
        {"12", {}},
    };
    return cases;
}

class Led : public ::testing::TestWithParam<hw::Variant> {
protected:
    void SetUp() override {
        ASSERT_EQ(s.load(), 0);
        settle(s);
    }
    std::vector<Access> write_and_record(const std::string &file, const char *text) {
        preset(s);
        BusRecorder rec(s);
        EXPECT_EQ(s.write(kRoot + file, text), static_cast<long>(std::strlen(text)));
        return rec.mdio(kSwitch);
    }
    std::string last_port() { return GetParam() == hw::Variant::K70 ? "eth4" : "eth5"; }
    sim::Sim s{board(GetParam())};
};

TEST_P(Led, LastLedModes) {
    for (const LedCase &c : led_cases()) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(write_and_record("global/last_led", c.text), c.want);
    }
}

// The last port's led is last_led under another name.
TEST_P(Led, LastPortLedActsLikeLastLed) {
    for (const LedCase &c : led_cases()) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(write_and_record(last_port() + "/led", c.text), c.want);
    }
}

// Every other port's led does nothing, port 4's own included on the
// six-port boards, where the LED still belongs to switch port 4.
TEST_P(Led, OtherPortsLedDoesNothing) {
    const int ports = GetParam() == hw::Variant::K70 ? 4 : 5;
    for (int p = 0; p < ports; ++p) {
        for (const char *text : {"1", "2", "3"}) {
            SCOPED_TRACE("eth" + std::to_string(p) + " " + text);
            EXPECT_TRUE(write_and_record("eth" + std::to_string(p) + "/led", text).empty());
        }
    }
}

// Back to the PHY, the output settings stay as the last mode left them; a
// later output mode sets them again.
TEST_P(Led, ReturnToPhyKeepsTheOutputSettings) {
    preset(s);
    ASSERT_EQ(s.write(kRoot + "global/last_led", "2"), 1);
    ASSERT_EQ(s.write(kRoot + "global/last_led", "3"), 1);
    EXPECT_EQ(switch_reg(s, kMode), kSetPattern);
    EXPECT_EQ(switch_reg(s, kDir), kClearPattern | kBit);
    EXPECT_EQ(switch_reg(s, kOutEn), kClearPattern | kBit);
    EXPECT_EQ(switch_reg(s, kLevel), kClearPattern | kBit);
    ASSERT_EQ(s.write(kRoot + last_port() + "/led", "1"), 1);
    EXPECT_EQ(switch_reg(s, kMode), kSetPattern & ~kBit);
    EXPECT_EQ(switch_reg(s, kLevel), kClearPattern);
}

INSTANTIATE_TEST_SUITE_P(Boards, Led, ::testing::Values(hw::Variant::K70, hw::Variant::K71),
                         [](const ::testing::TestParamInfo<hw::Variant> &i) {
                             return std::string(hw::variant_code(i.param));
                         });

}  // namespace
