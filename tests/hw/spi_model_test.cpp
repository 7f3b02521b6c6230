// The SPI controller and its flash on the board, driven through the
// controller's registers: what reaches the chip and when the answer lands.
#include <gtest/gtest.h>

#include "board_fixture.h"

using hw::Variant;
using hwtest::powered;

namespace {

// The model's own wiring: the flash hears the clocks only while the pin
// group is on its SPI function and master bit 29 selects it; otherwise the
// bytes received read as all ones. A module that forgets either step reads
// garbage.
TEST(SpiModel, FlashHearsOnlyThroughTakenPinsAndChipSelect) {
    const struct {
        uint32_t pin_field;
        uint32_t master;
        bool heard;
    } cases[] = {
        {0, hw::kSpiMasterCsEnable, true},
        {2, hw::kSpiMasterCsEnable, false},
        {1, hw::kSpiMasterCsEnable, false},
        {0, 0, false},
    };
    for (const auto &c : cases) {
        auto b = powered(Variant::K71);
        b->flash.set_id(0x112233);
        b->pin_function = c.pin_field << hw::kPinSpiShift;
        b->mmio_write(hw::kSpiBase + hw::kSpiMaster, c.master);
        b->mmio_write(hw::kSpiBase + hw::kSpiOpcode, 0x9F);
        b->mmio_write(hw::kSpiBase + hw::kSpiTrans, (3u << 4) | 1u);
        b->mmio_write(hw::kSpiBase + hw::kSpiTrans, hw::kSpiTransStart | (3u << 4) | 1u);
        while (b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy) {
        }
        EXPECT_EQ(b->flash.transactions(), c.heard ? 1u : 0u);
        EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), c.heard ? 0x00332211u : 0x00FFFFFFu);
    }
}

// Received bytes reach the data registers only when busy clears, so reading
// them early gives the old contents.
TEST(SpiModel, DataArrivesWhenBusyClears) {
    auto b = powered(Variant::K71);
    b->flash.set_id(0x112233);
    b->spi.set_busy_reads(2);
    b->pin_function = 0;
    b->mmio_write(hw::kSpiBase + hw::kSpiMaster, hw::kSpiMasterCsEnable);
    b->mmio_write(hw::kSpiBase + hw::kSpiData0, 0xCAFEF00D);
    b->mmio_write(hw::kSpiBase + hw::kSpiOpcode, 0x9F);
    b->mmio_write(hw::kSpiBase + hw::kSpiTrans, hw::kSpiTransStart | (3u << 4) | 1u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0xCAFEF00Du);
    EXPECT_NE(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_NE(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0x00332211u);
}

}  // namespace
