// SPDX-License-Identifier: LicenseRef-Proprietary
// global/freset: the reset button on GPIO 12, active low.
#include "core/port_table.h"
#include "support/loaded_board.h"

namespace zorv_test {
namespace {

using hw::Variant;

constexpr uint32_t kButtonBit = 1u << hw::kResetButtonGpio;

using Freset = Loaded;

TEST_F(Freset, HeldReadsOneReleasedReadsZero) {
    for (Variant v : {Variant::K70, Variant::K71, Variant::K72}) {
        SCOPED_TRACE(hw::variant_code(v));
        boot(v);
        EXPECT_EQ(cat("global/freset"), "0\n");
        board([](hw::Board &b) { hw::press_button(b); });
        EXPECT_EQ(cat("global/freset"), "1\n");
        EXPECT_EQ(cat("global/freset"), "1\n");
        board([](hw::Board &b) { hw::release_button(b); });
        EXPECT_EQ(cat("global/freset"), "0\n");
        sim_.reset();
    }
}

// Each read makes the pin an input before sampling it, keeping the other
// pins' directions: a pin left driving high by someone else still reads the
// button.
TEST_F(Freset, ReadRewritesTheDirection) {
    const struct {
        uint32_t direction_before;
        bool held;
        const char *expect;
    } cases[] = {
        {0x00000000, true, "1\n"}, {kButtonBit, true, "1\n"},  {0xFFFFFFFF, true, "1\n"},
        {0xA5A5B5A5, true, "1\n"}, {0xFFFFFFFF, false, "0\n"}, {0x5A5A4A5A, false, "0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.direction_before << " held " << c.held);
        boot(Variant::K70);
        board([&](hw::Board &b) {
            b.gpio.write_direction(c.direction_before);
            b.gpio.write_data(0xFFFFFFFF);  // an output pin 12 would drive high
            if (c.held) hw::press_button(b);
        });
        record();
        EXPECT_EQ(cat("global/freset"), c.expect);
        const uint32_t dir_after = c.direction_before & ~kButtonBit;
        char want[64];
        std::snprintf(want, sizeof want, "rdir wdir=0x%08x rdata", dir_after);
        EXPECT_EQ(board_io(recorded()), want);
        board([&](hw::Board &b) { EXPECT_EQ(b.gpio.read_direction(), dir_after); });
        sim_.reset();
    }
}

// A button pin the module cannot reach (above max_gpio, or outside the first
// GPIO bank) reads as not held, without a register access, even while GPIO
// 12 is held low.
TEST_F(Freset, PinOutOfReachReadsZero) {
    const struct {
        u8 pin;
        u8 max_gpio;
    } cases[] = {{12, 11}, {32, 73}, {44, 73}, {73, 73}, {74, 73}, {255, 254}};
    for (const auto &c : cases) {
        SCOPED_TRACE("freset_gpio " + std::to_string(c.pin) + " max_gpio " +
                     std::to_string(c.max_gpio));
        boot(Variant::K71);
        board([](hw::Board &b) { hw::press_button(b); });
        zorv::plat_attr_tbl table = zorv::plat_attr_k71;
        table.freset_gpio = c.pin;
        table.max_gpio = c.max_gpio;
        zorv::plat_attr = &table;
        record();
        const std::string got = cat("global/freset");
        const auto seen = recorded();
        zorv::plat_attr = &zorv::plat_attr_k71;
        EXPECT_EQ(got, "0\n");
        EXPECT_EQ(board_io(seen), "");
        sim_.reset();
    }
}

}  // namespace
}  // namespace zorv_test
