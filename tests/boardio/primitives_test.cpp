// SPDX-License-Identifier: LicenseRef-Proprietary
// The board I/O primitives, called directly, with the board's buses watched
// access by access.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardio/expander.h"
#include "boardio/gpio.h"
#include "sim/sim.h"
#include "support/bus_recorder.h"

namespace {

using hw::BusKind;
using namespace zorv_test;

constexpr uint32_t kDir = hw::kMmioGpioDirection;
constexpr uint32_t kData = hw::kMmioGpioData;

class Primitives : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(s.load(), 0);
        s.with_board([](hw::Board &b) {
            b.gpio.write_direction(0x00000010);  // pin 4 already an output, driving high
            b.gpio.write_data(0x00000010);
            b.gpio.set_external_level(12, false);
        });
    }

    // The MMIO accesses `fn` makes.
    template <typename Fn>
    std::vector<Access> mmio_of(Fn fn) {
        BusRecorder rec(s);
        fn();
        return rec.on(BusKind::Mmio);
    }

    sim::Sim s;  // k71
};

// Direction first, then the level, each a read-modify-write of one bit.
TEST_F(Primitives, GpioOutputSetsDirectionThenLevel) {
    const auto high = mmio_of([] { zorv::plat_gpio_output(9, 1); });
    // Data reads the latch on outputs (pin 4 high, pin 9 not yet driven) and
    // the pull-ups elsewhere, except pin 12, held low outside.
    const uint32_t data_read = 0xFFFFFFFF & ~(1u << 12) & ~(1u << 9);
    const std::vector<Access> want_high = {mmio_r(kDir, 0x10), mmio_w(kDir, 0x210),
                                           mmio_r(kData, data_read),
                                           mmio_w(kData, data_read | (1u << 9))};
    EXPECT_EQ(high, want_high);

    const auto low = mmio_of([] { zorv::plat_gpio_output(4, 0); });
    ASSERT_EQ(low.size(), 4u);
    EXPECT_EQ(low[1], mmio_w(kDir, 0x210));
    EXPECT_EQ(low[3].value & (1u << 4), 0u);
    EXPECT_EQ(low[3].value & (1u << 9), 1u << 9) << "pin 9's level was lost";
}

TEST_F(Primitives, GpioInputMakesThePinAnInputAndReadsIt) {
    s.with_board([](hw::Board &b) { b.gpio.write_direction(0x00001010); });
    uint32_t level = 2;
    const auto acc = mmio_of([&] { level = zorv::plat_gpio_input(12); });
    EXPECT_EQ(level, 0u);
    ASSERT_EQ(acc.size(), 3u);
    EXPECT_EQ(acc[1], mmio_w(kDir, 0x10));
    EXPECT_FALSE(acc[2].write);
    EXPECT_EQ(acc[2].reg, kData);

    s.with_board([](hw::Board &b) { b.gpio.set_external_level(12, true); });
    EXPECT_EQ(zorv::plat_gpio_input(12), 1u);
}

// Pins of later banks would alias a first-bank pin (bit p mod 32): no
// access at all, like a pin above max_gpio.
TEST_F(Primitives, PinsOutsideTheFirstBankAreNotTouched) {
    const struct {
        uint32_t pin;
        bool reach;
    } rows[] = {{0, true},   {12, true},  {31, true},  {32, false},
                {39, false}, {73, false}, {74, false}, {255, false}};
    for (const auto &r : rows) {
        EXPECT_EQ(zorv::plat_gpio_in_reach(r.pin), r.reach) << r.pin;
        if (r.reach) continue;
        uint32_t level = 2;
        const auto acc = mmio_of([&] {
            zorv::plat_gpio_output(r.pin, 1);
            zorv::plat_gpio_output(r.pin, 0);
            level = zorv::plat_gpio_input(r.pin);
        });
        EXPECT_TRUE(acc.empty()) << "pin " << r.pin << " reached " << acc.front();
        EXPECT_EQ(level, 0u);
    }
}

TEST_F(Primitives, ExpanderRegistersAtItsAddress) {
    BusRecorder rec(s);
    zorv::plat_exp_write(zorv::kExpOutput0, 0x15);
    EXPECT_EQ(zorv::plat_exp_read(zorv::kExpOutput0), 0x15);
    s.with_board([](hw::Board &b) {
        EXPECT_EQ(b.expander.output_level(0), hw::LineDrive::High);
        EXPECT_EQ(b.expander.output_level(1), hw::LineDrive::Low);
        b.expander.set_input_level(12, true);
    });
    EXPECT_EQ(zorv::plat_exp_read(zorv::kExpInput1) & 0x10, 0x10);
    const auto writes = rec.writes_off_switch();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], zorv_test::i2c_w(0x25, 2, 0x15));
}

}  // namespace
