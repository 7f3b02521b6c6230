// SPDX-License-Identifier: LicenseRef-Proprietary
// The I/O expander's register semantics, seen through the I2C bus.
#include <gtest/gtest.h>

#include "board_fixture.h"

using hw::LineDrive;
using hw::Variant;
using hwtest::powered;

namespace {

constexpr hw::u32 kExp = 0x25;

TEST(Expander, PowerOnRegisters) {
    struct Case {
        hw::u32 reg;
        hw::u32 value;
    };
    // All lines inputs on their pull-ups, latches high, no inversion.
    const Case cases[] = {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF},
                          {4, 0x00}, {5, 0x00}, {6, 0xFF}, {7, 0xFF}};
    auto b = powered(Variant::K71);
    for (const auto &c : cases) EXPECT_EQ(b->i2c_read(kExp, c.reg), c.value) << c.reg;
}

// One line's input bit as a function of its configuration, polarity, output
// latch and the level the board drives.
TEST(Expander, InputBitFollowsDirectionPolarityAndLevel) {
    struct Case {
        bool input;
        bool inverted;
        bool latch;
        bool level;
        bool reads;
    };
    const Case cases[] = {
        {true, false, false, true, true},  // input, high
        {true, false, true, false, false},  // input, low: the latch plays no part
        {true, true, false, true, false},  // inverted input
        {true, true, true, false, true},
        {false, false, true, false, true},  // output reads its latch, not the pin level
        {false, false, false, true, false},
        {false, true, true, true, true},  // polarity applies to inputs only
        {false, true, false, false, false},
    };
    for (hw::u32 line : {3u, 13u}) {  // one line of each port
        const hw::u32 port = line / 8, bit = line % 8;
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "line " << line << " input " << c.input << " inv " << c.inverted
                         << " latch " << c.latch << " level " << c.level);
            auto b = powered(Variant::K71);
            b->i2c_write(kExp, 2 + port, c.latch ? 0xFF : 0x00);
            b->i2c_write(kExp, 4 + port, c.inverted ? (1u << bit) : 0);
            b->i2c_write(kExp, 6 + port, c.input ? 0xFF : static_cast<hw::u8>(~(1u << bit)));
            b->expander.set_input_level(line, c.level);
            EXPECT_EQ((b->i2c_read(kExp, port) >> bit) & 1, c.reads ? 1u : 0u);
            // The other port is unaffected.
            EXPECT_EQ(b->i2c_read(kExp, 1 - port), 0xFFu);
        }
    }
}

TEST(Expander, LatchesReadBackAndInputRegistersIgnoreWrites) {
    auto b = powered(Variant::K71);
    b->i2c_write(kExp, 2, 0x5A);
    b->i2c_write(kExp, 3, 0xC3);
    b->i2c_write(kExp, 0, 0x00);  // input registers are read-only
    b->i2c_write(kExp, 1, 0x00);
    EXPECT_EQ(b->i2c_read(kExp, 2), 0x5Au);
    EXPECT_EQ(b->i2c_read(kExp, 3), 0xC3u);
    EXPECT_EQ(b->i2c_read(kExp, 0), 0xFFu);  // inputs on pull-ups
    EXPECT_EQ(b->i2c_read(kExp, 1), 0xFFu);
}

TEST(Expander, CommandByteDecodesItsLowThreeBits) {
    auto b = powered(Variant::K71);
    b->i2c_write(kExp, 0x0A, 0x3C);  // register 2
    EXPECT_EQ(b->i2c_read(kExp, 2), 0x3Cu);
    EXPECT_EQ(b->i2c_read(kExp, 0xFA), 0x3Cu);
}

// The sequence the driver runs at start-up on boards with the expander:
// latches low first, then directions, so the PoE outputs never drive high.
TEST(Expander, StartUpSequenceLeavesPoeLinesDrivingLowAndTheRestInputs) {
    auto b = powered(Variant::K71);
    struct Ctx {
        hw::Board *b;
        bool drove_high = false;
    } ctx{b.get()};
    b->set_observer(
        [](void *p, const hw::Access &) {
            auto *c = static_cast<Ctx *>(p);
            for (hw::u32 line = 0; line < 5; ++line)
                if (c->b->expander.output_level(line) == LineDrive::High) c->drove_high = true;
        },
        &ctx);
    b->i2c_write(kExp, 2, 0x00);
    b->i2c_write(kExp, 3, 0x00);
    b->i2c_write(kExp, 6, 0xE0);
    b->i2c_write(kExp, 7, 0xFF);
    EXPECT_FALSE(ctx.drove_high);
    for (hw::u32 line = 0; line < 16; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(b->expander.output_level(line), line < 5 ? LineDrive::Low : LineDrive::Input);
        EXPECT_EQ(b->expander.config(line), line >= 5);
    }
    EXPECT_EQ(b->i2c_read(kExp, 2), 0x00u);
    EXPECT_EQ(b->i2c_read(kExp, 0), 0xE0u);  // outputs read their low latches, inputs high
}

TEST(Expander, OutputLevelReportsTheLatchOnlyForOutputs) {
    auto b = powered(Variant::K71);
    EXPECT_EQ(b->expander.output_level(0), LineDrive::Input);  // power-on: latch high, but an input
    b->i2c_write(kExp, 6, 0xFE);
    EXPECT_EQ(b->expander.output_level(0), LineDrive::High);
    b->i2c_write(kExp, 2, 0xFE);
    EXPECT_EQ(b->expander.output_level(0), LineDrive::Low);
    EXPECT_EQ(b->expander.output_level(16), LineDrive::Input);  // no such line
}

TEST(Expander, SeatedModulePullsPresenceLineLow) {
    auto b = powered(Variant::K71);
    hw::SfpModuleFields f;
    EXPECT_EQ(b->i2c_read(kExp, 0) & 0x20, 0x20u);
    b->cage.insert(f);
    EXPECT_EQ(b->i2c_read(kExp, 0) & 0x20, 0x00u);
    // The pin is grounded by the module: a high level from elsewhere does not lift it.
    b->expander.set_input_level(5, true);
    EXPECT_EQ(b->i2c_read(kExp, 0), 0xDFu);
    b->cage.remove();
    EXPECT_EQ(b->i2c_read(kExp, 0) & 0x20, 0x20u);
    // Without a module the board can still pull it low itself.
    b->expander.set_input_level(5, false);
    EXPECT_EQ(b->i2c_read(kExp, 0) & 0x20, 0x00u);
}

TEST(Expander, InterlockInputsOnPortOne) {
    auto b = powered(Variant::K72);
    b->expander.set_input_level(12, false);  // line 1.4
    b->expander.set_input_level(13, false);  // line 1.5
    EXPECT_EQ(b->i2c_read(kExp, 1), 0xCFu);
    b->expander.set_input_level(13, true);
    EXPECT_EQ(b->i2c_read(kExp, 1), 0xEFu);
}

}  // namespace
