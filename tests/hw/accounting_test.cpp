// SPDX-License-Identifier: LicenseRef-Proprietary
// Counting, modeled durations, the per-register tally and the observer.
#include <gtest/gtest.h>

#include "board_fixture.h"

using hw::BusKind;
using hw::Variant;
using hwtest::powered;

namespace {

// Checks how the board accounts for bus traffic: an access adds to the read or write count and the
// modeled time of its bus, is tallied per register, and reaches the observer once it has taken
// effect. The tests drive accesses through a Board and compare these three views. All of that
// state lives in the board, so each test powers a fresh one, and reset_counters() clears counters
// and tally together. The three bus numbers index the counter arrays and must match the values of
// BusKind.
constexpr int kMdio = 0, kI2c = 1, kMmio = 2;

// Figures from the wire protocols: a 64-bit clause-22 frame at 2.5 MHz,
// three frames through the switch's bridge, I2C at 100 kHz with 39 bit
// times for a register read, 29 for a write and 11 for a transfer that no
// device acknowledges, 100 ns for a SoC register.
constexpr hw::u64 kPhyNs = 25'600;
constexpr hw::u64 kSwitchNs = 76'800;
constexpr hw::u64 kI2cReadNs = 390'000;
constexpr hw::u64 kI2cWriteNs = 290'000;
constexpr hw::u64 kI2cNackNs = 110'000;
constexpr hw::u64 kMmioNs = 100;

struct DurationCase {
    const char *what;
    void (*access)(hw::Board &);
    // The u64 constants are narrowed to u32 inside braces, which compiles only because they are
    // constant expressions whose values fit.
    hw::u32 duration_ns;
};

TEST(Durations, EachAccessIsChargedWhatItsWireCosts) {
    const DurationCase cases[] = {
        {"phy read", [](hw::Board &b) { b.mdio_read(1, 1); }, kPhyNs},
        {"phy write", [](hw::Board &b) { b.mdio_write(1, 0, 0x1140); }, kPhyNs},
        {"absent phy read", [](hw::Board &b) { b.mdio_read(9, 1); }, kPhyNs},
        {"switch read", [](hw::Board &b) { b.mdio_read(31, 0x90); }, kSwitchNs},
        {"switch write", [](hw::Board &b) { b.mdio_write(31, 0x3500, 0); }, kSwitchNs},
        {"expander read", [](hw::Board &b) { b.i2c_read(0x25, 0); }, kI2cReadNs},
        {"expander write", [](hw::Board &b) { b.i2c_write(0x25, 2, 0); }, kI2cWriteNs},
        {"empty cage read", [](hw::Board &b) { b.i2c_read(0x50, 0); }, kI2cNackNs},
        {"absent device write", [](hw::Board &b) { b.i2c_write(0x10, 0, 0); }, kI2cNackNs},
        {"gpio read", [](hw::Board &b) { b.mmio_read(0xBE000620); }, kMmioNs},
        {"unmapped write", [](hw::Board &b) { b.mmio_write(0xBE000700, 1); }, kMmioNs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh board per case keeps earlier charges out of time_ns, so the total compared below
        // is the cost of this one access.
        auto b = powered(Variant::K71);
        zorv_test::BusRecorder rec(*b);
        c.access(*b);
        const auto seen = rec.all();
        // Must be an ASSERT: with nothing recorded, seen[0] would read past the end of an empty
        // vector.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].duration_ns, c.duration_ns);
        const int bus = static_cast<int>(seen[0].bus);
        EXPECT_EQ(b->counters().time_ns[bus], c.duration_ns);
    }
}

TEST(Counters, CountPerBusAndDirectionAndSumTheTime) {
    auto b = powered(Variant::K71);
    b->mdio_read(0, 1);
    b->mdio_read(31, 0x90);
    b->mdio_write(31, 0x90, 0x80000001);
    b->i2c_read(0x25, 0);
    // The transfer that nobody acknowledges still counts as a read, but is charged 110,000 ns
    // instead of 390,000.
    b->i2c_read(0x50, 0);  // empty cage
    b->i2c_write(0x25, 2, 0x01);
    b->mmio_read(0xBE000600);
    b->mmio_write(0xBE000600, 0);
    b->mmio_write(0xBE000620, 0);

    const hw::BusCounters &c = b->counters();
    EXPECT_EQ(c.reads[kMdio], 2u);
    EXPECT_EQ(c.writes[kMdio], 1u);
    EXPECT_EQ(c.reads[kI2c], 2u);
    EXPECT_EQ(c.writes[kI2c], 1u);
    EXPECT_EQ(c.reads[kMmio], 1u);
    EXPECT_EQ(c.writes[kMmio], 2u);
    // One PHY frame and two switch accesses: 25,600 + 2 * 76,800 = 179,200 ns.
    EXPECT_EQ(c.time_ns[kMdio], kPhyNs + 2 * kSwitchNs);
    EXPECT_EQ(c.time_ns[kI2c], kI2cReadNs + kI2cNackNs + kI2cWriteNs);
    EXPECT_EQ(c.time_ns[kMmio], 3 * kMmioNs);
    EXPECT_EQ(c.unmapped_mmio, 0u);

    b->reset_counters();
    EXPECT_EQ(b->counters().reads[kMdio], 0u);
    EXPECT_EQ(b->counters().time_ns[kI2c], 0u);
}

// Calls the switch, expander, PHY and GPIO models directly, bypassing the Board's bus methods.
// Tests and callbacks can therefore inspect a model without disturbing the counts they are
// checking.
TEST(Counters, ModelSideAccessesAreNotBusTraffic) {
    auto b = powered(Variant::K71);
    b->sw.read(0x90);
    b->expander.read(0);
    b->copper[0].read(1);
    b->gpio.read_data();
    for (int bus = 0; bus < hw::kBusKinds; ++bus) {
        EXPECT_EQ(b->counters().reads[bus], 0u);
        EXPECT_EQ(b->counters().writes[bus], 0u);
    }
}

TEST(Observer, SeesEveryAccessInOrderWithTheValueMovedAfterItTookEffect) {
    auto b = powered(Variant::K71);
    zorv_test::BusRecorder rec(*b);

    b->i2c_write(0x25, 2, 0x1F);
    b->mdio_write(31, 0x3500, 0x8000);
    // Reads back the register written two steps earlier, with another bus used in between, so the
    // recorder has to keep global order and not order per bus.
    const hw::u32 latch = b->i2c_read(0x25, 2);
    const hw::u32 mac = b->mdio_read(31, 0x3500);
    b->mmio_write(0xBE000060, 0);
    b->mdio_read(12, 1);  // no PHY

    // MMIO has no device number: dev is 0 and reg carries the full address. A read from an absent
    // PHY is reported with 0xFFFF as its value.
    struct Expect {
        BusKind bus;
        bool write;
        hw::u32 dev, reg, value;
    };
    const Expect expect[] = {
        {BusKind::I2c, true, 0x25, 2, 0x1F},     {BusKind::Mdio, true, 31, 0x3500, 0x8000},
        {BusKind::I2c, false, 0x25, 2, 0x1F},    {BusKind::Mdio, false, 31, 0x3500, 0x8000},
        {BusKind::Mmio, true, 0, 0xBE000060, 0}, {BusKind::Mdio, false, 12, 1, 0xFFFF},
    };
    EXPECT_EQ(latch, 0x1Fu);
    EXPECT_EQ(mac, 0x8000u);
    const auto seen = rec.all();
    // Stops the test on a length mismatch, since the loop indexes expect by the length of seen.
    ASSERT_EQ(seen.size(), sizeof expect / sizeof expect[0]);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].bus, expect[i].bus);
        EXPECT_EQ(seen[i].write, expect[i].write);
        EXPECT_EQ(seen[i].dev, expect[i].dev);
        EXPECT_EQ(seen[i].reg, expect[i].reg);
        EXPECT_EQ(seen[i].value, expect[i].value);
    }

    // A null callback detaches the recorder, so the read that follows must leave its list at six
    // entries.
    b->set_observer(nullptr, nullptr);
    b->mdio_read(0, 1);
    EXPECT_EQ(rec.all().size(), sizeof expect / sizeof expect[0]);
}

// An observer that reads the model while it is called sees the state the
// access left behind.
TEST(Observer, RunsAfterTheAccessTookEffect) {
    auto b = powered(Variant::K71);
    struct Ctx {
        hw::Board *board;
        // Starts at 0, unlike the 0x05 written below, so a callback that never ran, or ran before
        // the write landed, fails the check.
        hw::u32 seen_latch = 0;
    } ctx{b.get()};
    // The lambda captures nothing so that it can convert to a plain function pointer; its state
    // travels through the void pointer, here the address of ctx.
    b->set_observer(
        [](void *p, const hw::Access &) {
            auto *c = static_cast<Ctx *>(p);
            // Goes to the expander model and not through i2c_read, so the callback makes no bus
            // access of its own.
            c->seen_latch = c->board->expander.read(2);
        },
        &ctx);
    b->i2c_write(0x25, 2, 0x05);
    EXPECT_EQ(ctx.seen_latch, 0x05u);
}

TEST(Tally, CountsEachRegisterByBusDirectionAndDevice) {
    auto b = powered(Variant::K71);
    for (int i = 0; i < 3; ++i) b->mdio_read(31, 0x90);
    b->mdio_write(31, 0x90, 0x80000000);
    // 0x90 & 31 is 16, a register number that fits a PHY. The device differs as well, so this
    // makes a separate key.
    b->mdio_read(1, 0x90 & 31);  // same register number on a PHY: another key
    b->i2c_read(0x25, 0);
    b->i2c_read(0x25, 0);
    b->mmio_read(0xBE000620);

    EXPECT_EQ(b->count_of(BusKind::Mdio, false, 31, 0x90), 3u);
    EXPECT_EQ(b->count_of(BusKind::Mdio, true, 31, 0x90), 1u);
    EXPECT_EQ(b->count_of(BusKind::Mdio, false, 1, 0x90 & 31), 1u);
    EXPECT_EQ(b->count_of(BusKind::I2c, false, 0x25, 0), 2u);
    EXPECT_EQ(b->count_of(BusKind::I2c, true, 0x25, 0), 0u);
    EXPECT_EQ(b->count_of(BusKind::Mmio, false, 0, 0xBE000620), 1u);
    EXPECT_EQ(b->count_of(BusKind::Mmio, false, 0, 0xBE000600), 0u);
    EXPECT_EQ(b->count_of(BusKind::I2c, false, 0x25, 0x90), 0u);
    // Eight accesses fall on five keys: switch read, switch write, PHY read, expander read and
    // GPIO read. The three lookups of absent keys above must not have added entries.
    EXPECT_EQ(b->tally().distinct(), 5u);

    b->reset_counters();
    EXPECT_EQ(b->count_of(BusKind::Mdio, false, 31, 0x90), 0u);
    EXPECT_EQ(b->tally().distinct(), 0u);
}

// More distinct registers than the table holds: the ones already kept stay
// exact, lookups of absent keys still end, and the loss is reported.
TEST(Tally, AFullTableKeepsWhatItHasAndReportsTheRest) {
    auto b = powered(Variant::K71);
    // Puts this key in the table before the flood below, so that its count can be followed once
    // the table is full.
    b->mdio_read(31, 0x94);
    b->mdio_read(31, 0x94);
    const hw::u32 extra = 100;
    // A step of 4 gives each read its own address, hence its own key.
    for (hw::u32 i = 0; i < hw::AccessTally::kSlots + extra; ++i) b->mmio_read(0xB0000000 + 4 * i);
    b->mdio_read(31, 0x94);

    EXPECT_EQ(b->tally().distinct(), hw::AccessTally::kSlots - 1);
    // The switch key takes one of the kSlots - 1 usable places, leaving kSlots - 2 for MMIO. Of
    // the kSlots + 100 addresses, 102 find no room. The last switch read adds nothing here because
    // its key is already held.
    EXPECT_EQ(b->tally().overflow(), hw::u64{extra} + 2);
    EXPECT_EQ(b->count_of(BusKind::Mdio, false, 31, 0x94), 3u);
    EXPECT_EQ(b->count_of(BusKind::Mmio, false, 0, 0xB0000000), 1u);
    EXPECT_EQ(b->count_of(BusKind::Mmio, true, 0, 0xB0000000), 0u);  // absent key: probe ends
    // The per-bus counters are exact regardless.
    EXPECT_EQ(b->counters().reads[kMmio], hw::AccessTally::kSlots + extra);
}

}  // namespace
