// SPDX-License-Identifier: LicenseRef-Proprietary
// The hw command language on a bare board: the formatter it writes with,
// what it counts as the module's accesses, and how it reports failures
// through its host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "hw/command_shell.h"
#include "hw/sfp_default_module.h"
#include "hw/text_buffer.h"

namespace {

struct Answer {
    int status;
    std::string out;
    std::string err;
};

// The defaults alone: a board with no kernel around it.
class BareHost final : public hw::CommandHost {
public:
    using CommandHost::CommandHost;
};

// A host whose kernel refuses new interfaces and hides its delays, as the
// in-kernel board model's may.
class RefusingHost final : public hw::CommandHost {
public:
    using CommandHost::CommandHost;
    bool sees_delays() override { return false; }
    long netdev_add(const char *, bool) override { return -5; }
    const char *error_text(long e) override { return e == -5 ? "Input/output error" : "?"; }
};

class CommandShellTest : public ::testing::Test {
protected:
    Answer run(std::vector<const char *> words) {
        char out[4096], err[512];
        hw::TextBuffer o(out, sizeof out), e(err, sizeof err);
        int status = shell.run(static_cast<int>(words.size()), words.data(), o, e);
        return {status, o.text(), e.text()};
    }

    std::unique_ptr<hw::Board> board = hwtest::powered(hw::Variant::K71);
    BareHost host{*board};
    hw::CommandShell shell{host};
};

TEST(TextBuffer, FormatsAsTheConsolesPrintfDid) {
    struct Case {
        unsigned long long ns;
        const char *text;
    } cases[] = {
        {0, "0 ns"},
        {999, "999 ns"},
        {1000, "1.000 us"},
        {153600, "153.600 us"},
        {999999, "999.999 us"},
        {1000000, "1.000 ms"},
        {39380000, "39.380 ms"},
        {1578999999, "1.578 s"},
        {1234567890123ull, "1234.567 s"},
    };
    for (const Case &c : cases) {
        char buf[64];
        hw::TextBuffer t(buf, sizeof buf);
        t.ns(c.ns);
        EXPECT_STREQ(t.text(), c.text) << c.ns;
    }
    char buf[128];
    hw::TextBuffer t(buf, sizeof buf);
    t.dec(16417, 8)
        .put('|')
        .dec(18446744073709551615ull)
        .put('|')
        .hex(0x2, 4)
        .put('|')
        .hex(0x12345, 2);
    t.put('|').sdec(-1).put('|').byte(0x0a);
    EXPECT_STREQ(t.text(), "16417   |18446744073709551615|0x0002|0x12345|-1|0a");
}

TEST(TextBuffer, CutsAtItsSizeAndSaysSo) {
    char buf[8];
    hw::TextBuffer t(buf, sizeof buf);
    t.put("0123456789");
    EXPECT_STREQ(t.text(), "0123456");
    EXPECT_TRUE(t.truncated());
}

TEST_F(CommandShellTest, BusCountsLeaveOutTheCommandsOwnAccesses) {
    board->mdio_read(1, 1);  // the module's
    EXPECT_EQ(run({"mdio", "7", "1"}).status, 0);
    EXPECT_EQ(run({"i2c", "0x25", "0"}).status, 0);
    hw::BusCounters n = shell.module_counters();
    EXPECT_EQ(n.reads[0], 1u);
    EXPECT_EQ(n.reads[1], 0u);
    EXPECT_EQ(n.time_ns[1], 0u);
    EXPECT_EQ(run({"bus", "reset"}).status, 0);
    board->i2c_write(0x25, 2, 0);
    Answer a = run({"bus"});
    EXPECT_EQ(a.out.substr(0, a.out.find("mmio")),
              "bus   reads    writes   bus time\nmdio  0        0        0 ns\ni2c   0        1    "
              "    290.000 us\n");
}

TEST_F(CommandShellTest, StatusesAndErrorsAsTheConsoleGivesThem) {
    struct Case {
        std::vector<const char *> words;
        int status;
        const char *err;
    } cases[] = {
        {{}, 127, "hw: which part of the board? (help hw lists them)\n"},
        {{"nosuch"}, 127, "hw: nosuch: unknown hardware command (help hw lists them)\n"},
        // A slip of one or two characters gets the command meant.
        {{"mdoi"},
         127,
         "hw: mdoi: unknown hardware command (did you mean 'hw mdio'? help hw lists them)\n"},
        {{"netdv"},
         127,
         "hw: netdv: unknown hardware command (did you mean 'hw netdev'? help hw lists them)\n"},
        {{"mdio", "1"}, 2, "usage: hw mdio ADDR REG [VALUE]\n"},
        {{"mdio", "32", "0"}, 1, "hw mdio: bad address '32' (0 to 30 a PHY, 31 the switch)\n"},
        {{"mdio", "1", "0x10000"}, 1, "hw mdio: bad register '0x10000' (0 to 31)\n"},
        {{"mmio", "0xbe000602"}, 1, "hw mmio: address 0xbe000602 is not word-aligned\n"},
        {{"hooks", "x"}, 2, "usage: hw hooks\n"},
        {{"partner", "eth6"}, 1, "hw partner: eth6: no such port on this board\n"},
        {{"partner", "eth1", "100full,,"},
         1,
         "hw partner: unknown mode '' (10half 10full 100half 100full 1000half 1000full, all, "
         "none)\n"},
        {{"sfp", "insert", "eth5", "oui=1-2-3"}, 1, "hw sfp insert: bad oui '1-2-3' (XX-XX-XX)\n"},
        {{"sfp", "insert", "eth5", "eeprom=x"}, 1, "hw sfp insert: x: not available here\n"},
        {{"netdev", "eth2", "up"}, 1, "hw netdev: eth2: not available here\n"},
        {{"netdev", "eth9", "up"}, 1, "hw netdev: bad interface 'eth9' (eth0 to eth5)\n"},
    };
    for (const Case &c : cases) {
        Answer a = run(c.words);
        EXPECT_EQ(a.status, c.status) << c.err;
        EXPECT_EQ(a.err, c.err);
        EXPECT_EQ(a.out, "");
    }
}

// Every hw command that takes a number or a field, at each of its bounds:
// the last value it takes and the first it refuses. An accepted input is
// followed by a command that shows what the board now holds, so a value cut
// or wrapped on its way in shows as well as one refused that should not be.
TEST_F(CommandShellTest, EveryInputAtItsBoundsIsTakenWholeOrRefused) {
    using Words = std::vector<const char *>;
    struct Case {
        Words words;
        int status;
        const char *err;  // the refusal
        Words then;  // after an accepted input: what shows it
        const char *shows;
    } cases[] = {
        // Numbers: decimal or 0x hex, the whole word, no sign.
        {{"gpio", "0x1F"}, 0, "", {}, ""},
        {{"gpio", "0x"}, 1, "hw gpio: bad pin '0x' (0 to 31)\n", {}, ""},
        {{"gpio", "+1"}, 1, "hw gpio: bad pin '+1' (0 to 31)\n", {}, ""},
        {{"gpio", ""}, 1, "hw gpio: bad pin '' (0 to 31)\n", {}, ""},
        {{"gpio", "32"}, 1, "hw gpio: bad pin '32' (0 to 31)\n", {}, ""},
        {{"gpio", "7", "1"}, 0, "", {"gpio", "7"}, "gpio 7: input, level 1\n"},
        {{"gpio", "7", "2"}, 1, "hw gpio: bad level '2' (0 or 1)\n", {}, ""},
        // MDIO: PHY registers are 16 bits at addresses 0 to 30, the switch's
        // 32 bits at 31, both offset and value.
        // The refusal gives the range.
        {{"mdio", "30", "31", "0xffff"}, 0, "", {"mdio", "30", "31"}, "0xffff\n"},
        {{"mdio", "30", "32"}, 1, "hw mdio: bad register '32' (0 to 31)\n", {}, ""},
        {{"mdio", "1", "99"}, 1, "hw mdio: bad register '99' (0 to 31)\n", {}, ""},
        {{"mdio", "30", "31", "0x10000"},
         1,
         "hw mdio: bad value '0x10000' (0 to 0xffff)\n",
         {},
         ""},
        {{"mdio", "32", "0"},
         1,
         "hw mdio: bad address '32' (0 to 30 a PHY, 31 the switch)\n",
         {},
         ""},
        {{"mdio", "31", "0xffffffff"}, 0, "", {}, ""},
        {{"mdio", "31", "0x100000000"},
         1,
         "hw mdio: bad register '0x100000000' (0 to 0xffffffff)\n",
         {},
         ""},
        {{"mdio", "31", "0x100000090"},
         1,
         "hw mdio: bad register '0x100000090' (0 to 0xffffffff)\n",
         {},
         ""},
        {{"mdio", "31", "0x90", "0x100000000"},
         1,
         "hw mdio: bad value '0x100000000' (0 to 0xffffffff)\n",
         {},
         ""},
        {{"mdio", "31", "99999999999999999999"},
         1,
         "hw mdio: bad register '99999999999999999999' (0 to 0xffffffff)\n",
         {},
         ""},
        // I2C: 7-bit devices, byte registers and values.
        {{"i2c", "0x25", "0xff"}, 0, "", {}, ""},
        {{"i2c", "0x80", "0"}, 1, "hw i2c: bad device '0x80' (0 to 0x7f)\n", {}, ""},
        {{"i2c", "0x25", "0x100"}, 1, "hw i2c: bad register '0x100' (0 to 0xff)\n", {}, ""},
        {{"i2c", "0x25", "2", "0xff"}, 0, "", {"i2c", "0x25", "2"}, "0xff\n"},
        {{"i2c", "0x25", "2", "0x100"}, 1, "hw i2c: bad value '0x100' (0 to 0xff)\n", {}, ""},
        // MMIO: 32-bit addresses, word-aligned, 32-bit values.
        {{"mmio", "0xfffffffc"}, 0, "", {}, ""},
        {{"mmio", "0x100000000"},
         1,
         "hw mmio: bad address '0x100000000' (0 to 0xffffffff)\n",
         {},
         ""},
        {{"mmio", "0xbe000600", "0x100000000"},
         1,
         "hw mmio: bad value '0x100000000' (0 to 0xffffffff)\n",
         {},
         ""},
        // The VLAN table has 4096 entries.
        {{"vlan", "4095"}, 0, "", {}, ""},
        {{"vlan", "4096"}, 1, "hw vlan: bad VLAN id '4096' (0 to 4095)\n", {}, ""},
        // Busy timings: stuck, normal, busy N (and the older busy stuck,
        // busy normal), the same for the VLAN table engine and the SPI
        // controller; busy N ends a stuck state.
        {{"vtbl", "busy", "4294967295"},
         0,
         "",
         {"vtbl"},
         "vtbl: busy for 4294967295 reads; commands: 0 read, 0 write, 0 dropped, 0 malformed; "
         "busy polls 0\n"},
        // A count of the right shape beyond 32 bits is a bad value, not a usage error.
        {{"vtbl", "busy", "4294967296"},
         1,
         "hw vtbl: bad count '4294967296' (0 to 4294967295)\n",
         {},
         ""},
        {{"vtbl", "busy", "99999999999999999999"},
         1,
         "hw vtbl: bad count '99999999999999999999' (0 to 4294967295)\n",
         {},
         ""},
        {{"vtbl", "busy", "-1"}, 1, "hw vtbl: bad count '-1' (0 to 4294967295)\n", {}, ""},
        {{"vtbl", "stuck"},
         0,
         "",
         {"vtbl"},
         "vtbl: stuck; commands: 0 read, 0 write, 0 dropped, 0 malformed; busy polls 0\n"},
        {{"vtbl", "busy", "stuck"},
         0,
         "",
         {"vtbl"},
         "vtbl: stuck; commands: 0 read, 0 write, 0 dropped, 0 malformed; busy polls 0\n"},
        {{"vtbl", "busy", "2"},
         0,
         "",
         {"vtbl"},
         "vtbl: busy for 2 reads; commands: 0 read, 0 write, 0 dropped, 0 malformed; busy polls "
         "0\n"},
        {{"vtbl", "3"}, 2, "usage: hw vtbl [stuck|normal|busy N]\n", {}, ""},
        {{"spi", "stuck"},
         0,
         "",
         {"spi"},
         "spi: stuck, 0 transactions, 0 starts ignored, 0 without the flash selected\n"},
        {{"spi", "busy", "stuck"},
         0,
         "",
         {"spi"},
         "spi: stuck, 0 transactions, 0 starts ignored, 0 without the flash selected\n"},
        {{"spi", "normal"},
         0,
         "",
         {"spi"},
         "spi: busy for 1 reads, idle now, 0 transactions, 0 starts ignored, 0 without the flash "
         "selected\n"},
        {{"spi", "busy", "normal"},
         0,
         "",
         {"spi"},
         "spi: busy for 1 reads, idle now, 0 transactions, 0 starts ignored, 0 without the flash "
         "selected\n"},
        {{"spi", "stuck"}, 0, "", {}, ""},
        {{"spi", "busy", "4294967295"},
         0,
         "",
         {"spi"},
         "spi: busy for 4294967295 reads, idle now, 0 transactions, 0 starts ignored, 0 without "
         "the flash selected\n"},
        {{"spi", "busy", "4294967296"},
         1,
         "hw spi: bad count '4294967296' (0 to 4294967295)\n",
         {},
         ""},
        {{"spi", "busy", "99999999999999999999"},
         1,
         "hw spi: bad count '99999999999999999999' (0 to 4294967295)\n",
         {},
         ""},
        {{"spi", "3"}, 2, "usage: hw spi [stuck|normal|busy N]\n", {}, ""},
        {{"spi", "busy"}, 2, "usage: hw spi [stuck|normal|busy N]\n", {}, ""},
        // The flash's JEDEC id is three bytes.
        {{"flash", "id", "0xffffff"}, 0, "", {"flash"}, "flash: id 0xffffff, 0 transactions\n"},
        {{"flash", "id", "0x1000000"}, 1, "hw flash: bad id '0x1000000' (0 to 0xffffff)\n", {}, ""},
        {{"flash", "id", "99999999999999999999"},
         1,
         "hw flash: bad id '99999999999999999999' (0 to 0xffffff)\n",
         {},
         ""},
        {{"flash", "id"}, 2, "usage: hw flash [id 0xXXXXXX]\n", {}, ""},
        {{"flash", "ident", "1"}, 2, "usage: hw flash [id 0xXXXXXX]\n", {}, ""},
        // The board's network interfaces are eth0 to eth5, as the kernel's
        // board model has them; any other name is refused, shown or set.
        {{"netdev", "eth5"}, 0, "", {}, ""},
        {{"netdev", "eth0", "absent"}, 0, "", {"netdev", "eth0"}, "eth0: absent\n"},
        {{"netdev", "eht5"}, 1, "hw netdev: bad interface 'eht5' (eth0 to eth5)\n", {}, ""},
        {{"netdev", "eht5", "up"}, 1, "hw netdev: bad interface 'eht5' (eth0 to eth5)\n", {}, ""},
        {{"netdev", "eth6", "absent"},
         1,
         "hw netdev: bad interface 'eth6' (eth0 to eth5)\n",
         {},
         ""},
        {{"netdev", "eth5x", "up"}, 1, "hw netdev: bad interface 'eth5x' (eth0 to eth5)\n", {}, ""},
        {{"netdev", "eth", "up"}, 1, "hw netdev: bad interface 'eth' (eth0 to eth5)\n", {}, ""},
        // An SFP module's bytes and fields.
        {{"sfp", "insert", "eth5", "rate=255"},
         0,
         "",
         {"sfp", "eth5"},
         "eth5: module seated, rate byte 255, fibre disconnected, link down\n"},
        {{"sfp", "insert", "eth5", "rate=256"},
         1,
         "hw sfp insert: bad rate '256' (the nominal-rate byte, 0 to 255)\n",
         {},
         ""},
        {{"sfp", "insert", "eth5", "oui=fF-0a-9B"}, 0, "", {"i2c", "0x50", "37"}, "0xff\n"},
        {{"sfp", "insert", "eth5", "oui=fF-0a-9B"}, 0, "", {"i2c", "0x50", "39"}, "0x9b\n"},
        {{"sfp", "insert", "eth5", "oui=fg-00-00"},
         1,
         "hw sfp insert: bad oui 'fg-00-00' (XX-XX-XX)\n",
         {},
         ""},
        {{"sfp", "insert", "eth5", "connector=255"}, 0, "", {"i2c", "0x50", "2"}, "0xff\n"},
        {{"sfp", "insert", "eth5", "connector=256"},
         1,
         "hw sfp insert: bad connector '256' (SC, LC or a code 0 to 255)\n",
         {},
         ""},
        // A text field longer than its 16 bytes is cut to them.
        {{"sfp", "insert", "eth5", "vendor=ABCDEFGHIJKLMNOPQ"},
         0,
         "",
         {"i2c", "0x50", "35"},
         "0x50\n"},
        // Traffic: frame counts are 32 bits, octet counts 64.
        {{"traffic", "eth1", "rx_frames=4294967295", "tx_octets=18446744073709551615"},
         0,
         "",
         {},
         ""},
        {{"traffic", "eth1", "rx_frames=4294967296"},
         1,
         "hw traffic: bad count 'rx_frames=4294967296' (rx_frames= rx_octets= tx_frames= "
         "tx_octets=)\n",
         {},
         ""},
        {{"traffic", "eth1", "tx_octets=18446744073709551616"},
         1,
         "hw traffic: bad count 'tx_octets=18446744073709551616' (rx_frames= rx_octets= "
         "tx_frames= tx_octets=)\n",
         {},
         ""},
        // Ports: eth0 to eth5 on this board (k71), eth5 the fibre one.
        {{"partner", "eth4", "all"}, 0, "", {}, ""},
        {{"partner", "eth5", "all"},
         1,
         "hw partner: eth5 is the fibre port (see hw sfp and hw fibre)\n",
         {},
         ""},
        {{"partner", "eth6", "all"}, 1, "hw partner: eth6: no such port on this board\n", {}, ""},
        {{"partner", "eth01", "all"}, 1, "hw partner: eth01: no such port on this board\n", {}, ""},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const char *w : c.words) line += std::string(" ") + w;
        Answer a = run(c.words);
        EXPECT_EQ(a.status, c.status) << "hw" << line;
        EXPECT_EQ(a.err, c.err) << "hw" << line;
        if (c.status != 0) {
            EXPECT_EQ(a.out, "") << "hw" << line;
        }
        if (c.then.empty()) continue;
        Answer shown = run(c.then);
        EXPECT_EQ(shown.out, c.shows) << "hw" << line;
    }
}

TEST_F(CommandShellTest, HostErrorsAndHiddenDelaysAreReported) {
    RefusingHost refusing(*board);
    hw::CommandShell s(refusing);
    char out[1024], err[256];
    hw::TextBuffer o(out, sizeof out), e(err, sizeof err);
    const char *netdev[] = {"netdev", "eth2", "up"};
    EXPECT_EQ(s.run(3, netdev, o, e), 1);
    EXPECT_STREQ(e.text(), "hw netdev: eth2: Input/output error\n");
    const char *bus[] = {"bus"};
    EXPECT_EQ(s.run(1, bus, o, e), 0);
    EXPECT_NE(std::string(o.text()).find("busy delay: not seen by the board\n"), std::string::npos);
}

// SFF-8472: CC_BASE is the low byte of the sum of bytes 0 to 62, CC_EXT of
// bytes 64 to 94.
unsigned sum(const hw::u8 *m, int from, int to) {
    unsigned s = 0;
    for (int i = from; i <= to; ++i) s += m[i];
    return s & 0xFF;
}

std::string text_at(const hw::u8 *m, int at, int len) {
    return std::string(reinterpret_cast<const char *>(m) + at, len);
}

TEST_F(CommandShellTest, AModuleWithoutIdentityIsTheStockOneWithValidChecksums) {
    ASSERT_EQ(run({"sfp", "insert", "eth5"}).status, 0);
    const hw::u8 *m = board->cage.memory();
    EXPECT_EQ(m[hw::kSfpCcBase], sum(m, 0, 62));
    EXPECT_EQ(m[hw::kSfpCcExt], sum(m, 64, 94));
    EXPECT_EQ(text_at(m, hw::kSfpVendorName, 16), "NORTHLIGHT      ");
    EXPECT_EQ(text_at(m, hw::kSfpVendorPart, 16), "NL-SX1G-LC      ");
    EXPECT_EQ(text_at(m, hw::kSfpVendorSerial, 16), "NL24081700321   ");
    EXPECT_EQ(text_at(m, hw::kSfpDateCode, 8), "240817  ");
    EXPECT_EQ(m[hw::kSfpEthCompliance], 0x01);  // 1000BASE-SX
    EXPECT_EQ(m[hw::kSfpNominalRate], hw::kSfpRate1G);
    EXPECT_EQ(m[hw::kSfpConnector], hw::kSfpConnectorLc);

    // rate= and connector= keep the stock identity; any identity field
    // describes a module of the user's own, blank where not given.
    ASSERT_EQ(run({"sfp", "insert", "eth5", "connector=SC"}).status, 0);
    EXPECT_EQ(text_at(m, hw::kSfpVendorName, 16), "NORTHLIGHT      ");
    EXPECT_EQ(m[hw::kSfpCcBase], sum(m, 0, 62));
    ASSERT_EQ(run({"sfp", "insert", "eth5", "vendor=ACME"}).status, 0);
    EXPECT_EQ(text_at(m, hw::kSfpVendorName, 16), "ACME            ");
    EXPECT_EQ(text_at(m, hw::kSfpVendorSerial, 16), std::string(16, ' '));
    EXPECT_EQ(m[hw::kSfpCcExt], sum(m, 64, 94));
}

}  // namespace
