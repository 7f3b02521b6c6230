// SPDX-License-Identifier: LicenseRef-Proprietary
// Which device answers which address on each bus, per board variant.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "hw/sfp_cage.h"

using hw::Variant;
using hwtest::powered;

namespace {

constexpr Variant kVariants[] = {Variant::K70, Variant::K71, Variant::K72};
constexpr hw::u32 kAdvertise = 4;  // a plain read/write PHY register

// ---- MDIO ----

// Writes a marker to register 4 of every address from 0 to 30 and reads it
// back: only addresses with a PHY behind them keep it; the rest read all
// ones.
TEST(MdioRouting, PhyAddressesAnswerOnlyWhereAPhyIsFitted) {
    for (Variant v : kVariants) {
        auto b = powered(v);
        for (hw::u32 addr = 0; addr <= 30; ++addr) {
            SCOPED_TRACE(::testing::Message() << hwtest::name_of(v) << " addr " << addr);
            const bool fitted = addr <= 4 || (addr == 7 && v != Variant::K70);
            const hw::u32 marker = 0x0100 | addr;
            b->mdio_write(addr, kAdvertise, marker);
            EXPECT_EQ(b->mdio_read(addr, kAdvertise), fitted ? marker : 0xFFFFu);
        }
    }
}

TEST(MdioRouting, EachAddressReachesItsOwnPhy) {
    auto b = powered(Variant::K71);
    for (hw::u32 addr = 0; addr < 5; ++addr) b->mdio_write(addr, kAdvertise, 0x0A00 + addr);
    b->mdio_write(7, kAdvertise, 0x0A07);
    for (hw::u32 p = 0; p < 5; ++p) EXPECT_EQ(b->copper[p].read(kAdvertise), 0x0A00 + p);
    EXPECT_EQ(b->fibre.read(kAdvertise), 0x0A07);
}

TEST(MdioRouting, K70HasNoFibrePhyAndItsModelStaysUntouched) {
    auto b = powered(Variant::K70);
    const hw::u16 before = b->fibre.read(kAdvertise);
    b->mdio_write(7, kAdvertise, 0x1234);
    EXPECT_EQ(b->fibre.read(kAdvertise), before);
    EXPECT_EQ(b->mdio_read(7, 1), 0xFFFFu);
}

TEST(MdioRouting, AddressesAbove31ReachNothing) {
    auto b = powered(Variant::K71);
    b->mdio_write(39, kAdvertise, 0x0001);  // 39 & 31 would be the fibre PHY
    EXPECT_NE(b->fibre.read(kAdvertise), 0x0001);
    EXPECT_EQ(b->mdio_read(32, kAdvertise), 0xFFFFu);
    EXPECT_EQ(b->mdio_read(63, 0x90), 0xFFFFu);
}

TEST(MdioRouting, SwitchCarriesFull32BitValues) {
    auto b = powered(Variant::K70);
    b->mdio_write(31, 0x3500, 0x8007E33B);
    EXPECT_EQ(b->mdio_read(31, 0x3500), 0x8007E33Bu);
    EXPECT_EQ(b->sw.read(0x3500), 0x8007E33Bu);
}

TEST(MdioRouting, SwitchVlanRegistersReachTheTableEngine) {
    auto b = powered(Variant::K71);
    b->sw.vlan.set_entry(100, 0x10450001, 0x00002008);
    b->mdio_write(31, 0x90, 0x80000000 | 100);  // read entry 100
    b->mdio_read(31, 0x90);
    EXPECT_EQ(b->mdio_read(31, 0x94), 0x10450001u);
    EXPECT_EQ(b->mdio_read(31, 0x98), 0x00002008u);
}

TEST(MdioRouting, SwitchMibRangeReachesTheCounters) {
    auto b = powered(Variant::K71);
    b->sw.mib.set_counter(2, hw::MibCounter::RxOctets, 0x1'0000'0042ull);
    EXPECT_EQ(b->mdio_read(31, 0x4000 + 0x200 + 0xA8), 0x42u);
    EXPECT_EQ(b->mdio_read(31, 0x4000 + 0x200 + 0xAC), 0x1u);
    // A write into the counter block does not land in plain storage.
    b->mdio_write(31, 0x4FE0, 0);
    EXPECT_EQ(b->sw.mib.counter(2, hw::MibCounter::RxOctets), 0u);
}

// Register values after power-on that carry bits the module never names, so
// a read-modify-write that drops them shows. LED bit 16 is port 4's.
TEST(SwitchPowerOn, PlainRegistersStartWithTheirDocumentedValues) {
    struct Case {
        hw::u32 offset;
        hw::u32 value;
    };
    const Case cases[] = {
        {0x2010, 0x81000000}, {0x2610, 0x81000000},  // port VLAN control, ports 0 and 6
        {0x2014, 0x00010001}, {0x2614, 0x00010001},  // PVID
        {0x3500, 0x00056300},  // port 5 MAC control
        {0x7D04, 0x01111111}, {0x7D10, 0x02222222},
        {0x7D14, 0x02222222}, {0x7D18, 0x02222222},  // LED mode, direction, enable, level
        {0x1234, 0},  // anything else
    };
    auto b = powered(Variant::K70);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(b->mdio_read(31, c.offset), c.value);
    }
    // Every LED register has bits set besides the LED bit.
    for (hw::u32 off : {0x7D04u, 0x7D10u, 0x7D14u, 0x7D18u})
        EXPECT_NE(b->sw.read(off) & ~(1u << 16), 0u) << off;
}

TEST(SwitchRouting, OffsetsPastTheSpaceReadZeroAndDropWrites) {
    auto b = powered(Variant::K71);
    b->mdio_write(31, 0x8000, 0xDEADBEEF);
    EXPECT_EQ(b->mdio_read(31, 0x8000), 0u);
    EXPECT_EQ(b->mdio_read(31, 0x0000), 0u);  // did not wrap onto offset 0
}

// ---- I2C ----

hw::SfpModuleFields module_fields() {
    hw::SfpModuleFields f;
    f.vendor = "ACME OPTICS";
    f.nominal_rate = hw::kSfpRate1G;
    return f;
}

struct I2cCase {
    Variant variant;
    bool seated;
    hw::u32 dev;
    bool answers;
};

TEST(I2cRouting, DevicesAnswerByVariantAndSeat) {
    const I2cCase cases[] = {
        {Variant::K70, false, 0x25, false}, {Variant::K70, true, 0x50, false},
        {Variant::K71, false, 0x25, true},  {Variant::K71, false, 0x50, false},
        {Variant::K71, true, 0x50, true},   {Variant::K72, true, 0x50, true},
        {Variant::K72, false, 0x25, true},  {Variant::K71, true, 0x51, false},
        {Variant::K71, true, 0x24, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << hwtest::name_of(c.variant) << " seated " << c.seated
                                          << " dev 0x" << std::hex << c.dev);
        auto b = powered(c.variant);
        if (c.seated) b->cage.insert(module_fields());
        // Register 0 of the module memory is the identifier 0x03; the
        // expander's configuration register 6 powers on at 0xFF, so probe
        // its polarity register 4 (0x00) instead.
        const hw::u32 reg = c.dev == 0x25 ? 4 : 0;
        const hw::u32 expect = c.dev == 0x25 ? 0x00 : hw::kSfpIdentifierSfp;
        EXPECT_EQ(b->i2c_read(c.dev, reg), c.answers ? expect : 0xFFu);
    }
}

TEST(I2cRouting, EepromFollowsTheModuleInAndOut) {
    auto b = powered(Variant::K71);
    EXPECT_EQ(b->i2c_read(0x50, 20), 0xFFu);
    b->cage.insert(module_fields());
    EXPECT_EQ(b->i2c_read(0x50, 20), static_cast<hw::u32>('A'));
    b->cage.remove();
    EXPECT_EQ(b->i2c_read(0x50, 20), 0xFFu);
}

TEST(I2cRouting, WritesToAnAbsentExpanderAreLost) {
    auto b = powered(Variant::K70);
    b->i2c_write(0x25, 2, 0x00);
    EXPECT_EQ(b->expander.read(2), 0xFF);  // the latch kept its power-on value
}

TEST(I2cRouting, ExpanderTakesOnlyTheLowByteOfAValue) {
    auto b = powered(Variant::K71);
    b->i2c_write(0x25, 2, 0x1A5);
    EXPECT_EQ(b->i2c_read(0x25, 2), 0xA5u);
}

// ---- MMIO ----

TEST(MmioRouting, GpioRegistersReachTheBank) {
    auto b = powered(Variant::K70);
    b->mmio_write(0xBE000600, 1u << 0);  // pin 0 an output
    b->mmio_write(0xBE000620, 0);  // driving low
    EXPECT_TRUE(b->gpio.is_output(0));
    EXPECT_FALSE(b->gpio.pin_level(0));
    EXPECT_EQ(b->mmio_read(0xBE000600), 1u);
    EXPECT_EQ(b->mmio_read(0xBE000620), 0xFFFFFFFEu);  // the inputs sit high
}

TEST(MmioRouting, PinFunctionRegisterIsPlainStorageWithItsPowerOnField) {
    auto b = powered(Variant::K71);
    EXPECT_EQ(b->mmio_read(0xBE000060), 0x00020000u);
    EXPECT_EQ(b->pin_function, 0x00020000u);
    b->mmio_write(0xBE000060, b->mmio_read(0xBE000060) & ~(3u << 16));
    EXPECT_EQ(b->pin_function, 0u);
    EXPECT_EQ(b->unmapped_mmio(), 0u);
}

TEST(MmioRouting, SpiRangeReachesTheControllerByOffset) {
    auto b = powered(Variant::K71);
    b->mmio_write(0xBE000B04, 0x12345603);  // opcode
    b->mmio_write(0xBE000B2C, 0x20000008);  // more-buffer counts, the last register
    EXPECT_EQ(b->spi.peek(0x04), 0x12345603u);
    EXPECT_EQ(b->spi.peek(0x2C), 0x20000008u);
    EXPECT_EQ(b->mmio_read(0xBE000B04), 0x12345603u);
    EXPECT_EQ(b->unmapped_mmio(), 0u);
}

TEST(MmioRouting, UndecodedAddressesReadZeroIgnoreWritesAndAreCounted) {
    const hw::u32 addrs[] = {0xBE000604, 0xBE000630, 0xBE000B30, 0xBE000B02,
                             0xBE000AFC, 0x1E000600, 0x00000000, 0xFFFFFFFC};
    auto b = powered(Variant::K71);
    for (hw::u32 a : addrs) {
        SCOPED_TRACE(a);
        b->mmio_write(a, 0xFFFFFFFF);
        EXPECT_EQ(b->mmio_read(a), 0u);
    }
    EXPECT_EQ(b->unmapped_mmio(), 2u * (sizeof addrs / sizeof addrs[0]));
    // None of them reached a register.
    EXPECT_EQ(b->gpio.read_direction(), 0u);
    EXPECT_EQ(b->pin_function, 0x00020000u);
    for (hw::u32 off = 0; off <= 0x2C; off += 4) EXPECT_EQ(b->spi.peek(off), 0u) << off;
}

// ---- power-on ----

TEST(PowerOn, RestoresEveryModelAndKeepsTheObserver) {
    auto b = powered(Variant::K71);
    zorv_test::BusRecorder rec(*b);
    b->mdio_write(31, 0x7D04, 0);
    b->mdio_write(2, kAdvertise, 0);
    b->i2c_write(0x25, 6, 0x00);
    b->mmio_write(0xBE000600, 0xFFFFFFFF);
    b->mmio_write(0xBE000060, 0);
    b->eth.upd_eth_stats(1, 2, 3, 0, 0, 4, 5, 0, 0);
    b->cage.insert(module_fields());

    b->power_on(Variant::K72);
    EXPECT_EQ(b->variant(), Variant::K72);
    EXPECT_EQ(b->sw.read(0x7D04), 0x01111111u);
    EXPECT_NE(b->copper[2].read(kAdvertise), 0u);
    EXPECT_EQ(b->expander.read(6), 0xFF);
    EXPECT_EQ(b->gpio.read_direction(), 0u);
    EXPECT_EQ(b->pin_function, 0x00020000u);
    EXPECT_EQ(b->eth.total(), 0u);
    EXPECT_FALSE(b->cage.seated());
    EXPECT_EQ(b->counters().writes[0], 0u);
    EXPECT_EQ(b->count_of(hw::BusKind::Mdio, true, 31, 0x7D04), 0u);

    rec.clear();
    b->mmio_read(0xBE000620);
    EXPECT_EQ(rec.all().size(), 1u);
}

TEST(PowerOn, BoardDataCarriesTheVariantCodeAndPridTheSocId) {
    for (Variant v : kVariants) {
        auto b = powered(v);
        EXPECT_STREQ(reinterpret_cast<const char *>(b->board_data + 42), hw::variant_code(v));
        EXPECT_EQ(b->prid, 0x0001992Fu);
    }
}

TEST(PowerOn, K70ToK71WiresTheCageAndBackUnwiresIt) {
    auto b = powered(Variant::K70);
    b->cage.insert(module_fields());
    EXPECT_EQ(b->i2c_read(0x50, 0), 0xFFu);
    b->power_on(Variant::K71);
    b->cage.insert(module_fields());
    EXPECT_EQ(b->i2c_read(0x50, 0), hw::kSfpIdentifierSfp);
    EXPECT_EQ(b->i2c_read(0x25, 0) & (1u << 5), 0u);  // presence line pulled low
    b->power_on(Variant::K70);
    b->cage.insert(module_fields());
    EXPECT_EQ(b->i2c_read(0x50, 0), 0xFFu);
    EXPECT_EQ(b->expander.read(0) & (1u << 5), 1u << 5);  // no cage wired to the line
}

}  // namespace
