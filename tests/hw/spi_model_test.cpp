// SPDX-License-Identifier: LicenseRef-Proprietary
// The SPI controller and its flash on the board, driven through the
// controller's registers: what reaches the chip and when the answer lands.
#include <gtest/gtest.h>

#include <vector>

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
        while (b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy) {}
        EXPECT_EQ(b->flash.transactions(), c.heard ? 1u : 0u);
        EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), c.heard ? 0x00332211u : 0x00FFFFFFu);
    }
}

// The pins on SPI, the chip selected, data 0 preset, and a read of the
// three id bytes started.
void start_id_read(hw::Board &b, uint32_t data0) {
    b.pin_function = 0;
    b.mmio_write(hw::kSpiBase + hw::kSpiMaster, hw::kSpiMasterCsEnable);
    b.mmio_write(hw::kSpiBase + hw::kSpiData0, data0);
    b.mmio_write(hw::kSpiBase + hw::kSpiOpcode, 0x9F);
    b.mmio_write(hw::kSpiBase + hw::kSpiTrans, hw::kSpiTransStart | (3u << 4) | 1u);
}

// Received bytes reach the data registers only when busy clears, so reading
// them early gives the old contents.
TEST(SpiModel, DataArrivesWhenBusyClears) {
    auto b = powered(Variant::K71);
    b->flash.set_id(0x112233);
    b->spi.set_busy_reads(2);
    start_id_read(*b, 0xCAFEF00D);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0xCAFEF00Du);
    EXPECT_NE(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_NE(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0x00332211u);
}

// A controller asked to stick at its second start runs the first normally;
// the second still reaches the chip, but busy never clears and its bytes
// never land, until the controller is released.
TEST(SpiModel, StickAtAStartHangsThatStartOnly) {
    auto b = powered(Variant::K71);
    b->flash.set_id(0x112233);
    b->spi.set_busy_reads(0);
    b->spi.stick_at_start(2);
    start_id_read(*b, 0);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0x00332211u);

    start_id_read(*b, 0xCAFEF00D);
    EXPECT_EQ(b->flash.transactions(), 2u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0xCAFEF00Du);
    EXPECT_TRUE(b->spi.stuck());

    b->spi.set_stuck(false);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiTrans) & hw::kSpiTransBusy, 0u);
    EXPECT_EQ(b->mmio_read(hw::kSpiBase + hw::kSpiData0), 0x00332211u);
}

// The chip on its own wire: one byte out, the byte it drives back.
hw::u8 exchange(hw::SpiNorFlash &f, hw::u8 out) {
    hw::u8 in = 0;
    for (int bit = 7; bit >= 0; --bit)
        in = static_cast<hw::u8>((in << 1) | f.clock((out >> bit) & 1u));
    return in;
}

// A chip made without an SFDP space ignores 0x5A like any command it does
// not know: nothing drives MISO, so every byte reads 0xFF. The id still
// answers.
TEST(SpiNorFlashModel, ChipWithoutSfdpAnswersAllOnes) {
    const struct {
        bool supported;
        std::vector<hw::u8> answer;
    } cases[] = {{true, {'S', 'F', 'D', 'P'}}, {false, {0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.supported ? "with SFDP" : "without SFDP");
        hw::SpiNorFlash f;
        f.power_on();
        f.set_sfdp_supported(c.supported);
        f.select();
        for (hw::u8 out : {0x5A, 0x00, 0x00, 0x00, 0x00}) EXPECT_EQ(exchange(f, out), 0xFF);
        std::vector<hw::u8> got;
        for (int i = 0; i < 4; ++i) got.push_back(exchange(f, 0));
        f.deselect();
        EXPECT_EQ(got, c.answer);

        f.select();
        EXPECT_EQ(exchange(f, 0x9F), 0xFF);
        EXPECT_EQ(exchange(f, 0), hw::SpiNorFlash::kDefaultId >> 16);
        f.deselect();
    }
}

}  // namespace
