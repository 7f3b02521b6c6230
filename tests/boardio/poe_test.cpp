// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/poe and eth*/poe_cap: what a write drives onto the PoE lines, seen as
// the expander and GPIO traffic it causes and as `poe` read back.
#include <cstring>

#include "core/port_table.h"
#include "support/loaded_board.h"

namespace zorv_test {
namespace {

using hw::LineDrive;
using hw::Variant;

struct PoeCase {
    const char *what;
    Variant variant;
    int port;
    std::vector<const char *> before;  // writes to the same poe file, not recorded
    void (*wire)(hw::Board &);  // board set-up after those writes, or null
    const char *text;
    const char *traffic;  // board_io() of the write under test
    const char *poe_after;
    LineDrive line_after;
};

void interlock_14_high(hw::Board &b) { hw::set_interlock(b, hw::kInterlockLine14, true); }
void interlock_15_high(hw::Board &b) { hw::set_interlock(b, hw::kInterlockLine15, true); }
void both_interlocks_high(hw::Board &b) {
    interlock_14_high(b);
    interlock_15_high(b);
}
// Other PoE lines already on, set behind the module's back: the write must
// keep them.
void lines_0_1_4_high(hw::Board &b) { b.expander.write(hw::Expander::kRegOutput0, 0x13); }
void lines_0_1_2_4_high(hw::Board &b) { b.expander.write(hw::Expander::kRegOutput0, 0x17); }

void PrintTo(const PoeCase &c, std::ostream *os) { *os << c.what; }

class PoeTable : public Loaded, public ::testing::WithParamInterface<PoeCase> {};

TEST_P(PoeTable, WriteDrivesTheLineAndPoeReadsBack) {
    const PoeCase &c = GetParam();
    boot(c.variant);
    const std::string file = "eth" + std::to_string(c.port) + "/poe";
    for (const char *t : c.before) ASSERT_EQ(write(file, t), static_cast<long>(std::strlen(t)));
    if (c.wire) board(c.wire);

    record();
    EXPECT_EQ(write(file, c.text), static_cast<long>(std::strlen(c.text)));
    EXPECT_EQ(board_io(recorded()), c.traffic);
    EXPECT_EQ(cat(file), std::string(c.poe_after) + "\n");
    board([&](hw::Board &b) { EXPECT_EQ(hw::poe_line(b, c.port), c.line_after); });
}

const PoeCase kPoeCases[] = {
    // k70: eth4's line is GPIO 0, direction first, then the level.
    {"k70 on",
     Variant::K70,
     4,
     {},
     nullptr,
     "4",
     "rdir wdir=0x00000001 rdata wdata=0xffffffff",
     "4",
     LineDrive::High},
    {"k70 on with newline",
     Variant::K70,
     4,
     {},
     nullptr,
     "4\n",
     "rdir wdir=0x00000001 rdata wdata=0xffffffff",
     "4",
     LineDrive::High},
    {"k70 off",
     Variant::K70,
     4,
     {"4"},
     nullptr,
     "0",
     "rdir wdir=0x00000001 rdata wdata=0xfffffffe",
     "0",
     LineDrive::Low},
    {"k70 mode not in cap", Variant::K70, 4, {}, nullptr, "2", "", "0", LineDrive::Input},
    {"k70 same mode", Variant::K70, 4, {"4"}, nullptr, "4", "", "4", LineDrive::High},
    {"k70 port without poe", Variant::K70, 0, {}, nullptr, "4", "", "0", LineDrive::Input},
    {"k70 port without poe, mode 0", Variant::K70, 0, {}, nullptr, "0", "", "0", LineDrive::Input},

    // k71: one bit of output register 2 changes, the others stay.
    {"k71 on keeps other lines",
     Variant::K71,
     2,
     {},
     lines_0_1_4_high,
     "2",
     "r2 w2=0x17",
     "2",
     LineDrive::High},
    {"k71 off keeps other lines",
     Variant::K71,
     2,
     {"2"},
     lines_0_1_2_4_high,
     "0",
     "r2 w2=0x13",
     "0",
     LineDrive::Low},
    {"k71 repeated mode: no transfer",
     Variant::K71,
     2,
     {"2"},
     nullptr,
     "2",
     "",
     "2",
     LineDrive::High},
    {"k71 'off' reads as 0",
     Variant::K71,
     2,
     {"2"},
     nullptr,
     "off",
     "r2 w2=0x00",
     "0",
     LineDrive::Low},
    {"k71 'off' while off", Variant::K71, 2, {}, nullptr, "off", "", "0", LineDrive::Low},
    {"k71 trailing text", Variant::K71, 3, {}, nullptr, "2abc", "r2 w2=0x08", "2", LineDrive::High},
    {"k71 leading space reads as 0",
     Variant::K71,
     3,
     {"2"},
     nullptr,
     " 2",
     "r2 w2=0x00",
     "0",
     LineDrive::Low},
    {"k71 wraps as a 32-bit long",
     Variant::K71,
     1,
     {},
     nullptr,
     "4294967298",
     "r2 w2=0x02",
     "2",
     LineDrive::High},
    {"k71 mode 6", Variant::K71, 0, {}, nullptr, "6", "", "0", LineDrive::Low},
    {"k71 mode 7", Variant::K71, 0, {}, nullptr, "7", "", "0", LineDrive::Low},
    {"k71 mode -1", Variant::K71, 0, {"2"}, nullptr, "-1", "", "2", LineDrive::High},
    {"k71 mode 4 not in cap", Variant::K71, 0, {}, nullptr, "4", "", "0", LineDrive::Low},
    {"k71 mode 1 not in cap", Variant::K71, 0, {}, nullptr, "1", "", "0", LineDrive::Low},
    {"k71 fibre port has no poe", Variant::K71, 5, {}, nullptr, "2", "", "0", LineDrive::Input},
    {"k71 has no interlock",
     Variant::K71,
     0,
     {},
     both_interlocks_high,
     "2",
     "r2 w2=0x01",
     "2",
     LineDrive::High},

    // k72: eth0 switch-on also reads input register 1.
    {"k72 eth0 on", Variant::K72, 0, {}, nullptr, "2", "r2 r1 w2=0x01", "2", LineDrive::High},
    {"k72 eth0 refused by 1.4",
     Variant::K72,
     0,
     {},
     interlock_14_high,
     "2",
     "r2 r1",
     "0",
     LineDrive::Low},
    {"k72 eth0 refused by 1.5",
     Variant::K72,
     0,
     {},
     interlock_15_high,
     "2",
     "r2 r1",
     "0",
     LineDrive::Low},
    {"k72 eth0 off despite interlock",
     Variant::K72,
     0,
     {"2"},
     both_interlocks_high,
     "0",
     "r2 w2=0x00",
     "0",
     LineDrive::Low},
    {"k72 eth1 not interlocked",
     Variant::K72,
     1,
     {},
     both_interlocks_high,
     "2",
     "r2 w2=0x02",
     "2",
     LineDrive::High},
    {"k72 eth3 keeps other lines",
     Variant::K72,
     3,
     {},
     lines_0_1_4_high,
     "2",
     "r2 w2=0x1b",
     "2",
     LineDrive::High},
};

INSTANTIATE_TEST_SUITE_P(Poe, PoeTable, ::testing::ValuesIn(kPoeCases),
                         [](const ::testing::TestParamInfo<PoeCase> &i) {
                             std::string n;
                             for (const char *p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n + "_" + std::to_string(i.index);
                         });

using Poe = Loaded;

TEST_F(Poe, CapabilityPerBoardAndPort) {
    const struct {
        Variant v;
        const char *expect[6];  // eth0..eth5, null past the last port
    } cases[] = {
        {Variant::K70, {"0\n", "0\n", "0\n", "0\n", "17\n", nullptr}},
        {Variant::K71, {"5\n", "5\n", "5\n", "5\n", "5\n", "0\n"}},
        {Variant::K72, {"5\n", "5\n", "5\n", "5\n", "5\n", "0\n"}},
    };
    for (const auto &c : cases) {
        boot(c.v);
        for (int p = 0; p < 6 && c.expect[p]; ++p) {
            SCOPED_TRACE(std::string(hw::variant_code(c.v)) + " eth" + std::to_string(p));
            EXPECT_EQ(cat("eth" + std::to_string(p) + "/poe_cap"), c.expect[p]);
            EXPECT_EQ(cat("eth" + std::to_string(p) + "/poe"), "0\n");
        }
        sim_.reset();
    }
}

// Loading leaves the k70 PoE pin as it was; poe reads 0 and a write of 0
// therefore does nothing until a different mode is written.
TEST_F(Poe, K70PinUntouchedByStartUp) {
    boot(Variant::K70, [](hw::Board &b) {
        b.gpio.write_direction(1u << hw::kK70PoeGpio);
        b.gpio.write_data(1u << hw::kK70PoeGpio);
    });
    board([](hw::Board &b) { EXPECT_EQ(hw::poe_line(b, hw::kK70PoePort), LineDrive::High); });
    EXPECT_EQ(cat("eth4/poe"), "0\n");

    record();
    EXPECT_EQ(write("eth4/poe", "0"), 1);
    EXPECT_EQ(board_io(recorded()), "");
    board([](hw::Board &b) { EXPECT_EQ(hw::poe_line(b, hw::kK70PoePort), LineDrive::High); });

    EXPECT_EQ(write("eth4/poe", "4"), 1);
    EXPECT_EQ(write("eth4/poe", "0"), 1);
    board([](hw::Board &b) { EXPECT_EQ(hw::poe_line(b, hw::kK70PoePort), LineDrive::Low); });
}

// A k70 PoE pin the module cannot reach (above max_gpio, or outside the
// first GPIO bank) touches no register, but the mode is still taken; a pin
// of 74 or more means no line at all and the write is ignored.
TEST_F(Poe, K70PinOutOfReach) {
    const struct {
        u8 pin;
        u8 max_gpio;
        const char *poe_after;
    } cases[] = {{5, 3, "4\n"},   {32, 73, "4\n"}, {40, 73, "4\n"},
                 {73, 73, "4\n"}, {74, 80, "0\n"}, {200, 255, "0\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE("poe_pin " + std::to_string(c.pin) + " max_gpio " +
                     std::to_string(c.max_gpio));
        boot(Variant::K70);
        zorv::plat_attr_tbl table = zorv::plat_attr_k70;
        table.poe_pin[4] = c.pin;
        table.max_gpio = c.max_gpio;
        zorv::plat_attr = &table;
        record();
        EXPECT_EQ(write("eth4/poe", "4"), 1);
        const auto seen = recorded();
        EXPECT_EQ(board_io(seen), "");
        zorv::plat_attr = &zorv::plat_attr_k70;
        EXPECT_EQ(cat("eth4/poe"), c.poe_after);
        sim_.reset();
    }
}

// Two ports switched in turn: the second write sees the first one's bit.
TEST_F(Poe, PortsShareTheOutputRegister) {
    boot(Variant::K71);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(write("eth" + std::to_string(p) + "/poe", "2"), 1);
    board([](hw::Board &b) { EXPECT_EQ(b.expander.read(hw::Expander::kRegOutput0), 0x1F); });
    EXPECT_EQ(write("eth3/poe", "0"), 1);
    board([](hw::Board &b) { EXPECT_EQ(b.expander.read(hw::Expander::kRegOutput0), 0x17); });
}

}  // namespace
}  // namespace zorv_test
