// The SFP cage: insertion and removal as the monitor handles them, and the
// module identity that eth5/sfp_data renders from the copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fibre_board.h"

namespace {

using namespace zorv_test;

const std::string kEmpty =
    "connector=Unknown\nvendor=\noui=00-00-00\npart=\nrev=\nserial=\ndate=\n";

// Serial-ID memories as two modules hold them (space-padded text, both
// checksums): a gigabit LC module and a 100 Mb/s SC module.
const std::vector<uint8_t> kGigabitDump = {
    0x03, 0x04, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0D, 0x00, 0x00, 0x00,
    0x37, 0x1B, 0x00, 0x00, 0x4F, 0x50, 0x54, 0x49, 0x57, 0x41, 0x56, 0x45, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x00, 0x00, 0x17, 0x6A, 0x4F, 0x57, 0x2D, 0x53, 0x58, 0x38, 0x35, 0x2D,
    0x31, 0x47, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x41, 0x20, 0x20, 0x20, 0x03, 0x52, 0x00, 0xA5,
    0x00, 0x1A, 0x00, 0x00, 0x4F, 0x57, 0x32, 0x31, 0x31, 0x32, 0x30, 0x30, 0x34, 0x35, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x32, 0x31, 0x31, 0x32, 0x30, 0x33, 0x30, 0x30, 0x68, 0xF0, 0x03, 0xF3,
};
const std::string kGigabitText =
    "connector=LC\n"
    "vendor=OPTIWAVE        \n"
    "oui=00-17-6A\n"
    "part=OW-SX85-1G      \n"
    "rev=A   \n"
    "serial=OW21120045      \n"
    "date=21120300\n";

const std::vector<uint8_t> kFastDump = {
    0x03, 0x04, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x14, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x4C, 0x49, 0x47, 0x48, 0x54, 0x4C, 0x49, 0x4E, 0x4B, 0x20, 0x43, 0x4F,
    0x52, 0x50, 0x20, 0x20, 0x00, 0x0A, 0x1B, 0xC2, 0x4C, 0x4C, 0x2D, 0x46, 0x58, 0x31, 0x33, 0x2D,
    0x31, 0x30, 0x30, 0x4D, 0x20, 0x20, 0x20, 0x20, 0x31, 0x2E, 0x30, 0x20, 0x05, 0x1E, 0x00, 0x84,
    0x00, 0x1A, 0x00, 0x00, 0x4C, 0x4C, 0x46, 0x30, 0x30, 0x39, 0x39, 0x38, 0x31, 0x32, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x31, 0x39, 0x30, 0x36, 0x31, 0x35, 0x31, 0x32, 0x68, 0xF0, 0x03, 0x19,
};
const std::string kFastText =
    "connector=SC\n"
    "vendor=LIGHTLINK CORP  \n"
    "oui=0A-1B-C2\n"
    "part=LL-FX13-100M    \n"
    "rev=1.0 \n"
    "serial=LLF0099812      \n"
    "date=19061512\n";

class Cage : public FibreBoard {
protected:
    void SetUp() override {
        load();
        settle(s);
    }
    std::string data() { return s.cat(kRoot + "eth5/sfp_data"); }
    std::vector<std::string> lines_from(size_t first) {
        std::vector<std::string> out;
        const std::vector<sim::LogLine> all = s.dmesg();
        for (size_t i = first; i < all.size(); ++i) out.push_back(all[i].text);
        return out;
    }
};

// ---- the rendering ----

TEST_F(Cage, EmptyCageRendersTheZeroCopy) {
    long rc = 0;
    const std::string text = s.cat(kRoot + "eth5/sfp_data", &rc);
    EXPECT_EQ(text, kEmpty);
    EXPECT_EQ(text.size(), 64u);
}

TEST_F(Cage, ModuleDumpsRenderExactly) {
    const struct {
        const std::vector<uint8_t> &dump;
        const std::string &text;
    } cases[] = {{kGigabitDump, kGigabitText}, {kFastDump, kFastText}};
    for (const auto &c : cases) {
        seat_image(s, c.dump);
        cycles(s, 1);
        EXPECT_EQ(data(), c.text);
        pull_module(s);
        cycles(s, 1);
        EXPECT_EQ(data(), kEmpty);
    }
}

// Reading renders the copy: no bus access at all.
TEST_F(Cage, ReadingMakesNoBusAccess) {
    seat_image(s, kGigabitDump);
    cycles(s, 1);
    BusRecorder rec(s);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(data(), kGigabitText);
    EXPECT_TRUE(rec.all().empty());
}

// A 96-byte image with every byte outside the seven fields set to '#',
// so any byte that leaks into the text shows.
std::vector<uint8_t> fenced_image() {
    std::vector<uint8_t> m(96, '#');
    auto put = [&](size_t at, const std::string &t) {
        for (size_t i = 0; i < t.size(); ++i) m[at + i] = static_cast<uint8_t>(t[i]);
    };
    m[2] = 7;
    put(20, "ABCDEFGHIJKLMNOP");
    m[37] = 0x0A;
    m[38] = 0x1B;
    m[39] = 0xC2;
    put(40, "PART-0123456789Z");
    put(56, "A1  ");
    put(68, "SERIAL9876543210");
    put(84, "20240229");
    return m;
}

TEST_F(Cage, FullFieldsPrintAllTheirBytesAndNothingAround) {
    seat_image(s, fenced_image());
    cycles(s, 1);
    EXPECT_EQ(data(),
              "connector=LC\n"
              "vendor=ABCDEFGHIJKLMNOP\n"
              "oui=0A-1B-C2\n"
              "part=PART-0123456789Z\n"
              "rev=A1  \n"
              "serial=SERIAL9876543210\n"
              "date=20240229\n");
}

TEST_F(Cage, EmbeddedNulEndsTheField) {
    std::vector<uint8_t> m = fenced_image();
    m[25] = 0;    // vendor: five characters
    m[56] = 0;    // rev: empty
    m[91] = 0;    // date: the last byte
    seat_image(s, m);
    cycles(s, 1);
    const std::string text = data();
    EXPECT_NE(text.find("\nvendor=ABCDE\noui="), std::string::npos) << text;
    EXPECT_NE(text.find("\nrev=\nserial="), std::string::npos) << text;
    EXPECT_NE(text.find("\ndate=2024022\n"), std::string::npos) << text;
}

TEST_F(Cage, ConnectorCodes) {
    const struct {
        uint8_t code;
        const char *name;
    } cases[] = {{0, "Unknown"}, {1, "SC"},      {2, "Unknown"}, {6, "Unknown"},
                 {7, "LC"},      {8, "Unknown"}, {255, "Unknown"}};
    for (const auto &c : cases) {
        std::vector<uint8_t> m(96, 0);
        m[2] = c.code;
        seat_image(s, m);
        cycles(s, 1);
        EXPECT_EQ(data().substr(0, data().find('\n')), std::string("connector=") + c.name)
            << int(c.code);
        pull_module(s);
        cycles(s, 1);
    }
}

// ---- insertion and removal ----

// Byte 12 decides the mode: 1 is a 100 Mb/s module, every other value
// (0 included) gigabit.
TEST_F(Cage, RateByteSelectsTheFibreMode) {
    const struct {
        uint8_t rate;
        uint16_t mode_bits;
        uint16_t bmcr;
        const char *line;
    } cases[] = {
        {1, 6, 0x2100, "SFP set to 100 Mbps Full duplex"},
        {0, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {2, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {12, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {13, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
        {255, 2, 0x0140, "SFP set to 1000 Mbps Full duplex"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.rate));
        // Upper bits of register 31 are the chip's; the mode keeps them.
        set_phy_reg(s, kFibrePhy, 31, 0xA5A0);
        set_phy_reg(s, kFibrePhy, 0, 0x1940);
        std::vector<uint8_t> m(96, 0);
        m[12] = c.rate;
        const size_t first = s.dmesg().size();
        seat_image(s, m);
        cycles(s, 1);
        EXPECT_EQ(phy_reg(s, kFibrePhy, 31), 0xA5A0 | c.mode_bits);
        EXPECT_EQ(phy_reg(s, kFibrePhy, 0), c.bmcr);  // power-down cleared too
        const std::vector<std::string> lines = lines_from(first);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "SFP module inserted");
        EXPECT_EQ(lines[1], c.line);
        pull_module(s);
        cycles(s, 1);
    }
}

// 96 single-byte reads of registers 0 to 95 at 0x50, in order, right after
// the presence read and the link read of the same cycle; then the mode.
TEST_F(Cage, InsertionReadsTheWholeIdBlockInOrder) {
    seat_image(s, kGigabitDump);
    BusRecorder rec(s);
    cycles(s, 1);
    const std::vector<Access> got = rec.all();
    ASSERT_GE(got.size(), 2u + 96u + 3u);
    EXPECT_EQ(got[0].dev, kExpander);
    EXPECT_EQ(got[1], mdio_r(kFibrePhy, 1, got[1].value));
    for (uint32_t r = 0; r < 96; ++r) {
        const Access &a = got[2 + r];
        EXPECT_EQ(a.bus, hw::BusKind::I2c) << r;
        EXPECT_FALSE(a.write);
        EXPECT_EQ(a.dev, kEeprom);
        EXPECT_EQ(a.reg, r);
        EXPECT_EQ(a.value, kGigabitDump[r]);
    }
    EXPECT_EQ(got[98], mdio_r(kFibrePhy, 31, got[98].value));
    EXPECT_EQ(got[99], mdio_w(kFibrePhy, 31, (got[98].value & 0xFFF0) | 2));
    EXPECT_EQ(got[100], mdio_w(kFibrePhy, 0, 0x0140));
}

TEST_F(Cage, RemovalClearsTheCopyAndLeavesThePhy) {
    seat_image(s, kFastDump);
    cycles(s, 1);
    ASSERT_EQ(s.cat(kRoot + "eth5/sfp_present"), "1\n");
    const size_t first = s.dmesg().size();
    pull_module(s);
    BusRecorder rec(s);
    cycles(s, 1);
    EXPECT_EQ(data(), kEmpty);
    EXPECT_EQ(s.cat(kRoot + "eth5/sfp_present"), "0\n");
    EXPECT_EQ(lines_from(first), std::vector<std::string>{"SFP module removed"});
    EXPECT_EQ(s.dmesg()[first].level, 6);
    EXPECT_TRUE(rec.writes_to(kFibrePhy, 31).empty());
    EXPECT_TRUE(rec.writes_to(kFibrePhy, 0).empty());
    EXPECT_EQ(phy_reg(s, kFibrePhy, 31) & 0xF, 6);  // the last mode stays
}

// A swap between two looks is no change: the copy keeps the first module.
TEST_F(Cage, SwapBetweenCyclesIsNotNoticed) {
    seat_image(s, kGigabitDump);
    cycles(s, 1);
    pull_module(s);
    seat_image(s, kFastDump);
    cycles(s, 2);
    EXPECT_EQ(data(), kGigabitText);
    EXPECT_EQ(phy_reg(s, kFibrePhy, 31) & 0xF, 2);
}

// Only the serial-ID block is copied: a 256-byte image renders like its
// first 96 bytes.
TEST_F(Cage, FullImageRendersFromItsFirst96Bytes) {
    std::vector<uint8_t> m = kGigabitDump;
    m.resize(256, 0x5A);
    seat_image(s, m);
    cycles(s, 1);
    EXPECT_EQ(data(), kGigabitText);
}

// The fibre port's power-down lasts until the next insertion rewrites
// register 0.
TEST_F(Cage, PowerDownOfTheFibrePortLastsUntilTheNextInsertion) {
    seat_image(s, kGigabitDump);
    cycles(s, 1);
    ASSERT_TRUE(s.netdev_carrier("eth5"));
    ASSERT_EQ(s.write(kRoot + "eth5/power", "0"), 1);
    cycles(s, 1);
    EXPECT_FALSE(s.netdev_carrier("eth5"));
    pull_module(s);
    cycles(s, 1);
    EXPECT_NE(phy_reg(s, kFibrePhy, 0) & 0x0800, 0);
    seat_image(s, kGigabitDump);
    cycles(s, 2);
    EXPECT_EQ(phy_reg(s, kFibrePhy, 0), 0x0140);
    EXPECT_TRUE(s.netdev_carrier("eth5"));
}

}  // namespace
