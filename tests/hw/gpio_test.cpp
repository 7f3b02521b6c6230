// SPDX-License-Identifier: LicenseRef-Proprietary
// The SoC GPIO bank through its two registers.
#include <gtest/gtest.h>

#include "board_fixture.h"

using hw::Variant;
using hwtest::powered;

namespace {

constexpr hw::u32 kDir = 0xBE000600;
constexpr hw::u32 kData = 0xBE000620;

TEST(Gpio, PowerOnAllInputsOnPullUps) {
    auto b = powered(Variant::K70);
    EXPECT_EQ(b->mmio_read(kDir), 0u);
    EXPECT_EQ(b->mmio_read(kData), 0xFFFFFFFFu);
    for (hw::u32 pin = 0; pin < 32; ++pin) EXPECT_TRUE(b->gpio.pin_level(pin)) << pin;
}

// One pin's data bit from its direction, the latch written and the level
// outside the chip.
TEST(Gpio, DataBitIsTheDrivenLevelForOutputsAndTheExternalLevelForInputs) {
    struct Case {
        bool output;
        bool latch;
        bool external;
        bool reads;
    };
    const Case cases[] = {
        {false, false, true, true},
        {false, true, false, false},  // input: the outside wins
        {true, true, false, true},
        {true, false, true, false},  // output: the latch wins
    };
    for (hw::u32 pin : {0u, 12u, 31u}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << "pin " << pin << " out " << c.output << " latch "
                                              << c.latch << " ext " << c.external);
            auto b = powered(Variant::K71);
            const hw::u32 bit = 1u << pin;
            b->mmio_write(kDir, c.output ? bit : 0);
            b->mmio_write(kData, c.latch ? bit : 0);
            b->gpio.set_external_level(pin, c.external);
            EXPECT_EQ((b->mmio_read(kData) & bit) != 0, c.reads);
            EXPECT_EQ(b->gpio.pin_level(pin), c.reads);
            // Every other pin is still an input on its pull-up.
            EXPECT_EQ(b->mmio_read(kData) | bit, 0xFFFFFFFFu);
        }
    }
}

// A latch written while the pin is an input shows once the pin becomes an
// output: the direction change alone decides what the pin carries.
TEST(Gpio, LatchWrittenWhileInputAppearsWhenThePinTurnsOutput) {
    auto b = powered(Variant::K71);
    b->mmio_write(kData, 0);  // pin 7 latch low, still an input
    EXPECT_TRUE(b->gpio.pin_level(7));
    b->mmio_write(kDir, 1u << 7);
    EXPECT_FALSE(b->gpio.pin_level(7));
    EXPECT_EQ(b->gpio.latch(), 0u);
}

TEST(Gpio, ResetButtonHeldReadsLowOnlyWhileItsPinIsAnInput) {
    auto b = powered(Variant::K71);
    b->gpio.set_external_level(12, false);  // button held
    EXPECT_EQ(b->mmio_read(kData) & (1u << 12), 0u);
    b->mmio_write(kDir, 1u << 12);
    b->mmio_write(kData, 1u << 12);
    EXPECT_NE(b->mmio_read(kData) & (1u << 12), 0u);  // something made it an output driving high
    b->mmio_write(kDir, 0);
    EXPECT_EQ(b->mmio_read(kData) & (1u << 12), 0u);
}

TEST(Gpio, PinsBeyondTheBankAreIgnored) {
    auto b = powered(Variant::K71);
    b->gpio.set_external_level(32, false);
    b->gpio.set_external_level(73, false);
    EXPECT_EQ(b->mmio_read(kData), 0xFFFFFFFFu);
    EXPECT_FALSE(b->gpio.pin_level(32));
    EXPECT_FALSE(b->gpio.is_output(40));
}

}  // namespace
