// SPDX-License-Identifier: LicenseRef-Proprietary
// The SPI controller operations at the register level: what they leave in
// the registers, what the flash sees on the wire, and what they log.
#include <cstring>

#include "support/loaded_board.h"
#include "flash/spi_controller.h"

namespace zorv_test {
namespace {

using hw::Variant;

constexpr uint8_t kCanary = 0xEE;
constexpr uint32_t kPinFieldGivenBack = 2u << hw::kPinSpiShift;

class Spi : public Loaded {
protected:
    void SetUp() override { boot(Variant::K71); }

    uint32_t reg(uint32_t offset) {
        uint32_t v = 0;
        board([&](hw::Board &b) { v = b.spi.peek(offset); });
        return v;
    }
    // Every byte on MOSI in the last transaction: what was sent, then the
    // zeros the controller clocks out while it receives.
    std::vector<uint8_t> mosi() {
        std::vector<uint8_t> out;
        board([&](hw::Board &b) {
            out.assign(b.flash.last_mosi(), b.flash.last_mosi() + b.flash.last_mosi_len());
        });
        return out;
    }
    uint32_t flash_transactions() {
        uint32_t n = 0;
        board([&](hw::Board &b) { n = b.flash.transactions(); });
        return n;
    }
    uint32_t starts() {
        uint32_t n = 0;
        board([&](hw::Board &b) { n = b.spi.starts(); });
        return n;
    }

    // What every exit must leave: pins back at field 2 (other bits kept),
    // more-buffer mode off, master bit 29 on, the controller idle.
    void expect_left_idle(uint32_t pin_function_before = hw::kPinFunctionPowerOn) {
        board([&](hw::Board &b) {
            EXPECT_EQ(b.pin_function,
                      (pin_function_before & ~hw::kPinSpiMask) | kPinFieldGivenBack);
            EXPECT_EQ(b.spi.peek(hw::kSpiMaster) & hw::kSpiMasterMoreBuf, 0u);
            EXPECT_NE(b.spi.peek(hw::kSpiMaster) & hw::kSpiMasterCsEnable, 0u);
            EXPECT_FALSE(b.spi.busy());
        });
    }

    // Values written to one register, in order.
    static std::vector<uint32_t> writes_to(const std::vector<Access> &seen, uint32_t addr) {
        std::vector<uint32_t> out;
        for (const auto &a : seen)
            if (a.bus == hw::BusKind::Mmio && a.write && a.reg == addr) out.push_back(a.value);
        return out;
    }
};

TEST_F(Spi, WritePacksDataZeroAndSendsCommandAddressData) {
    const struct {
        uint32_t tx;
        uint32_t data0;
        std::vector<uint8_t> wire;
    } cases[] = {
        {2, 0x00000011, {0x02, 0x11}},
        {5, 0x00000011, {0x02, 0x12, 0x34, 0x56, 0x11}},
        {6, 0x00002211, {0x02, 0x12, 0x34, 0x56, 0x11, 0x22}},
        {7, 0x00332211, {0x02, 0x12, 0x34, 0x56, 0x11, 0x22, 0x33}},
        {8, 0x44332211, {0x02, 0x12, 0x34, 0x56, 0x11, 0x22, 0x33, 0x44}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("tx_count " + std::to_string(c.tx));
        uint8_t buf[4] = {0x11, 0x22, 0x33, 0x44};
        record();
        EXPECT_EQ(zorv::bbu_spic_trans(0x02, 0x00123456, buf, c.tx, 0, zorv::kSpiFlagWrite), 0);
        const auto seen = recorded();
        EXPECT_EQ(reg(hw::kSpiData0), c.data0);
        EXPECT_EQ(mosi(), c.wire);
        // The counts are in place before the start bit is written on its own.
        const auto trans = writes_to(seen, hw::kSpiBase + hw::kSpiTrans);
        ASSERT_GE(trans.size(), 2u);
        EXPECT_EQ(trans.back() & hw::kSpiTransStart, hw::kSpiTransStart);
        EXPECT_EQ(trans[trans.size() - 2] & 0x1FF, c.tx);
        EXPECT_EQ(writes_to(seen, hw::kSpiBase + hw::kSpiOpcode).back(), 0x12345602u);
        expect_left_idle();
        EXPECT_TRUE(log().empty());
    }
}

TEST_F(Spi, CountsGoIntoTheirFieldsBeforeTheStart) {
    uint8_t buf[4] = {1, 2, 3, 4};
    record();
    EXPECT_EQ(zorv::bbu_spic_trans(0x02, 0, buf, 8, 3, zorv::kSpiFlagWrite), 0);
    const auto trans = writes_to(recorded(), hw::kSpiBase + hw::kSpiTrans);
    ASSERT_GE(trans.size(), 2u);
    EXPECT_EQ(trans[trans.size() - 2] & 0x1FF, (3u << 4) | 8u);
    EXPECT_EQ(trans.back() & 0x1FF, hw::kSpiTransStart | (3u << 4) | 8u);
}

TEST_F(Spi, RefusedWritesSendNothing) {
    for (uint32_t tx : {0u, 1u, 3u, 4u, 9u, 15u}) {
        SCOPED_TRACE("tx_count " + std::to_string(tx));
        sim().dmesg_clear();
        uint8_t buf[4] = {1, 2, 3, 4};
        const uint32_t before = starts();
        EXPECT_EQ(zorv::bbu_spic_trans(0x02, 0, buf, tx, 0,
                                       zorv::kSpiFlagWrite | zorv::kSpiFlagRead),
                  -1);
        EXPECT_EQ(starts(), before);
        EXPECT_EQ(log(), std::vector<std::string>{"bbu_spic_trans: fixme, write of length " +
                                                  std::to_string(tx)});
        expect_left_idle();
    }
}

// A null buffer: a write is refused before anything is sent, a read after
// the transaction ran, and a transaction without data for the caller
// never looks at the buffer.
TEST_F(Spi, NullBuffer) {
    const struct {
        const char *what;
        int (*run)();
        int result;
        uint32_t started;
        const char *line;  // or null
    } cases[] = {
        {"write", [] { return zorv::bbu_spic_trans(0x02, 0, nullptr, 8, 0, zorv::kSpiFlagWrite); },
         -1, 0, "bbu_spic_trans: write null buf"},
        {"read", [] { return zorv::bbu_spic_trans(0x9F, 0, nullptr, 1, 3, zorv::kSpiFlagRead); },
         -1, 1, "bbu_spic_trans: read null buf"},
        {"no data", [] { return zorv::bbu_spic_trans(0x06, 0, nullptr, 1, 0, 0); }, 0, 1, nullptr},
        {"more-buffer read", [] { return zorv::bbu_mb_spic_trans(0x5A, 0, nullptr, 8); }, -1, 1,
         "bbu_mb_spic_trans: read null buf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().dmesg_clear();
        const uint32_t before = starts();
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(starts() - before, c.started);
        EXPECT_EQ(log(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        expect_left_idle();
    }
}

TEST_F(Spi, ReadLengths) {
    board([](hw::Board &b) { b.flash.set_id(0xA1B2C3); });
    const struct {
        uint32_t rx;
        int result;
        std::vector<uint8_t> buf;  // after the call
    } cases[] = {
        {1, 0, {0xA1, kCanary, kCanary, kCanary, kCanary}},
        {2, 0, {0xA1, 0xB2, kCanary, kCanary, kCanary}},
        {3, 0, {0xA1, 0xB2, 0xC3, kCanary, kCanary}},
        {4, 0, {0xA1, 0xB2, 0xC3, 0x00, kCanary}},
        {0, -1, {kCanary, kCanary, kCanary, kCanary, kCanary}},
        {5, -1, {kCanary, kCanary, kCanary, kCanary, kCanary}},
        {15, -1, {kCanary, kCanary, kCanary, kCanary, kCanary}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("rx_count " + std::to_string(c.rx));
        sim().dmesg_clear();
        std::vector<uint8_t> buf(5, kCanary);
        const uint32_t before = starts();
        EXPECT_EQ(zorv::bbu_spic_trans(0x9F, 0, buf.data(), 1, c.rx, zorv::kSpiFlagRead), c.result);
        EXPECT_EQ(starts() - before, 1u);  // the transaction runs either way
        EXPECT_EQ(buf, c.buf);
        std::vector<uint8_t> wire{0x9F};
        wire.resize(1 + c.rx, 0x00);
        EXPECT_EQ(mosi(), wire);
        if (c.result == 0)
            EXPECT_TRUE(log().empty());
        else
            EXPECT_EQ(log(), std::vector<std::string>{"bbu_spic_trans: fixme, read of length " +
                                                      std::to_string(c.rx)});
        expect_left_idle();
    }
}

TEST_F(Spi, ReadSendsTheAddressHighByteFirst) {
    const uint8_t content[] = {0x10, 0x20, 0x30, 0x40};
    board([&](hw::Board &b) { b.flash.set_array(0x0123, content, sizeof content); });
    uint8_t buf[4] = {};
    EXPECT_EQ(zorv::bbu_spic_trans(0x03, 0x000123, buf, 4, 4, zorv::kSpiFlagRead), 0);
    EXPECT_EQ(mosi(), (std::vector<uint8_t>{0x03, 0x00, 0x01, 0x23, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
}

TEST_F(Spi, AddressExtensionByte) {
    const struct {
        uint32_t tx;
        int flags;
        uint32_t addr;
        uint32_t ext_after;
    } cases[] = {
        {1, zorv::kSpiFlagRead, 0xAB123456, 0x5A},  {4, zorv::kSpiFlagRead, 0xAB123456, 0x5A},
        {2, zorv::kSpiFlagWrite, 0xAB123456, 0x5A}, {4, zorv::kSpiFlagWrite, 0xAB123456, 0x5A},
        {5, zorv::kSpiFlagWrite, 0xAB123456, 0xAB}, {8, zorv::kSpiFlagWrite, 0xCD000000, 0xCD},
        {8, zorv::kSpiFlagWrite, 0x00FFFFFF, 0x00}, {5, zorv::kSpiFlagRead, 0x01000000, 0x01},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tx " << c.tx << " flags " << c.flags);
        board([](hw::Board &b) { b.spi.poke(hw::kSpiTrans, 0x5Au << hw::kSpiTransAddrExtShift); });
        uint8_t buf[4] = {};
        zorv::bbu_spic_trans(0x02, c.addr, buf, c.tx, 1, c.flags);
        EXPECT_EQ(reg(hw::kSpiTrans) >> hw::kSpiTransAddrExtShift, c.ext_after);
    }
}

TEST_F(Spi, PinFunctionOtherBitsKept) {
    const uint32_t before = 0xC0031234;  // field 3 and unrelated bits
    board([&](hw::Board &b) { b.pin_function = before; });
    uint8_t id[3];
    EXPECT_EQ(zorv::bbu_spic_trans(0x9F, 0, id, 1, 3, zorv::kSpiFlagRead), 0);
    EXPECT_EQ(flash_transactions(), 1u);  // the pins were on SPI while it ran
    expect_left_idle(before);
    board([&](hw::Board &b) { b.pin_function = before; });
    EXPECT_EQ(zorv::bbu_mb_spic_trans(0x5A, 0, id, 3), 0);
    EXPECT_EQ(flash_transactions(), 2u);
    expect_left_idle(before);
}

TEST_F(Spi, MoreBufferRead) {
    uint8_t table[64];
    for (int i = 0; i < 64; ++i) table[i] = static_cast<uint8_t>(0x80 + i);
    board([&](hw::Board &b) { b.flash.set_sfdp(0, table, sizeof table); });
    const uint32_t addr = 0x10;
    for (uint32_t count : {0u, 1u, 3u, 4u, 5u, 8u, 31u, 32u}) {
        SCOPED_TRACE("count " + std::to_string(count));
        std::vector<uint8_t> buf(40, kCanary);
        record();
        EXPECT_EQ(zorv::bbu_mb_spic_trans(0x5A, addr, buf.data(), count), 0);
        const auto seen = recorded();
        for (uint32_t i = 0; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], i < count ? table[addr + i] : kCanary) << "byte " << i;
        // Command phase 32 bits, the zero byte, then count * 8 bits in.
        std::vector<uint8_t> wire{0x5A, 0x00, 0x00, 0x10, 0x00};
        wire.resize(wire.size() + count, 0x00);
        EXPECT_EQ(mosi(), wire);
        const uint32_t mb = reg(hw::kSpiMoreBuf);
        EXPECT_EQ((mb & hw::kSpiMbCmdBitsMask) >> hw::kSpiMbCmdBitsShift, 32u);
        EXPECT_EQ(mb & hw::kSpiMbTxBitsMask, 8u);
        EXPECT_EQ((mb & hw::kSpiMbRxBitsMask) >> hw::kSpiMbRxBitsShift, count * 8);
        // Only the data registers that hold a wanted byte are read.
        for (uint32_t r = 0; r < hw::kSpiDataRegs; ++r) {
            uint64_t reads = 0;
            for (const auto &a : seen)
                reads += a.bus == hw::BusKind::Mmio && !a.write &&
                         a.reg == hw::kSpiBase + hw::kSpiData0 + 4 * r;
            EXPECT_EQ(reads, r < (count + 3) / 4 ? 1u : 0u) << "data " << r;
        }
        expect_left_idle();
        EXPECT_TRUE(log().empty());
    }
}

// The register writes of each transaction shape, in order, from a known
// controller state: every change a read-modify-write of the one register,
// the opcode and data 0 written outright, the counts in place before the
// start, the pins taken before the controller is used and given back last.
TEST_F(Spi, WriteSequences) {
    auto names = [](const std::vector<Access> &seen) {
        std::vector<std::string> out;
        for (const auto &a : seen) {
            if (a.bus != hw::BusKind::Mmio || !a.write) continue;
            const char *name = "?";
            if (a.reg == hw::kPinFunctionAddr)
                name = "pin";
            else if (a.reg == hw::kSpiBase + hw::kSpiTrans)
                name = "trans";
            else if (a.reg == hw::kSpiBase + hw::kSpiOpcode)
                name = "opcode";
            else if (a.reg == hw::kSpiBase + hw::kSpiData0)
                name = "data0";
            else if (a.reg == hw::kSpiBase + hw::kSpiMaster)
                name = "master";
            else if (a.reg == hw::kSpiBase + hw::kSpiMoreBuf)
                name = "mb";
            char buf[40];
            std::snprintf(buf, sizeof buf, "%s=%08x", name, a.value);
            out.push_back(buf);
        }
        return out;
    };
    // Bits the module does not name, set in every register it changes.
    constexpr uint32_t kPinOther = 0x00C01234;
    constexpr uint32_t kTransOther = 0x00A00000;
    constexpr uint32_t kMasterOther = 0x00000100;
    constexpr uint32_t kMbOther = 0x80000000;
    auto preset_controller = [&] {
        board([&](hw::Board &b) {
            b.pin_function = kPinOther | (2u << hw::kPinSpiShift);
            b.spi.poke(hw::kSpiTrans, kTransOther | (0x5Au << hw::kSpiTransAddrExtShift) | 0xFF);
            b.spi.poke(hw::kSpiMaster, kMasterOther);
            b.spi.poke(hw::kSpiMoreBuf, kMbOther | 0x3FFFFFFF);
        });
    };
    const struct {
        const char *what;
        int (*run)();
        std::vector<std::string> writes;
    } cases[] = {
        {"write of 8 with an address above 16 MiB",
         [] {
             uint8_t d[4] = {0x11, 0x22, 0x33, 0x44};
             return zorv::bbu_spic_trans(0x02, 0x01ABCDEF, d, 8, 0, zorv::kSpiFlagWrite);
         },
         {"master=20000100", "pin=00c01234", "trans=01a000ff", "opcode=abcdef00", "opcode=abcdef02",
          "data0=00000000", "data0=44000000", "data0=44330000", "data0=44332200", "data0=44332211",
          "trans=01a00000", "trans=01a00000", "trans=01a00008", "trans=01a00108", "pin=00c21234"}},
        {"read of 3",
         [] {
             uint8_t id[3];
             return zorv::bbu_spic_trans(0x9F, 0, id, 1, 3, zorv::kSpiFlagRead);
         },
         {"master=20000100", "pin=00c01234", "opcode=00000000", "opcode=0000009f", "trans=5aa00000",
          "trans=5aa00030", "trans=5aa00031", "trans=5aa00131", "pin=00c21234"}},
        {"more-buffer read of 8",
         [] {
             uint8_t d[8];
             return zorv::bbu_mb_spic_trans(0x5A, 0x123456, d, 8);
         },
         {"master=00000104", "master=20000104", "pin=00c01234", "master=20000104",
          "opcode=5a000000", "opcode=5a123456", "mb=80ffffff", "mb=a0ffffff", "data0=00000000",
          "mb=a0e00e00", "mb=a0e40e00", "mb=a0e40e08", "trans=5aa001ff", "master=20000100",
          "pin=00c21234"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        preset_controller();
        record();
        EXPECT_EQ(c.run(), 0);
        EXPECT_EQ(names(recorded()), c.writes);
    }
}

// A controller stuck busy: each wait polls 100000 times, 1 us apart, then
// logs; a transaction that started waits twice, one refused before its
// start once. The transaction's own result stands.
TEST_F(Spi, StuckControllerFailsEachWait) {
    const struct {
        const char *what;
        int (*run)();
        int result;
        int fails;
    } cases[] = {
        {"read",
         [] {
             uint8_t id[3];
             return zorv::bbu_spic_trans(0x9F, 0, id, 1, 3, zorv::kSpiFlagRead);
         },
         0, 2},
        {"write",
         [] {
             uint8_t d[4] = {};
             return zorv::bbu_spic_trans(0x02, 0, d, 8, 0, zorv::kSpiFlagWrite);
         },
         0, 2},
        {"more-buffer read",
         [] {
             uint8_t d[32];
             return zorv::bbu_mb_spic_trans(0x5A, 0, d, 32);
         },
         0, 2},
        {"refused write",
         [] {
             uint8_t d[4] = {};
             return zorv::bbu_spic_trans(0x02, 0, d, 4, 0, zorv::kSpiFlagWrite);
         },
         -1, 1},
    };
    board([](hw::Board &b) { b.spi.set_stuck(true); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim().dmesg_clear();
        sim().reset_time_stats();
        board([](hw::Board &b) { b.reset_counters(); });
        EXPECT_EQ(c.run(), c.result);
        std::vector<std::string> want(c.fails, "bbu_spic_busy_wait: fail ");
        if (c.result != 0) want.push_back("bbu_spic_trans: fixme, write of length 4");
        EXPECT_EQ(log(), want);
        EXPECT_EQ(sim().busy_delay_ns(), uint64_t(c.fails) * zorv::kSpiBusyPolls * 1000);
        board([&](hw::Board &b) {
            EXPECT_GE(b.count_of(hw::BusKind::Mmio, false, 0, hw::kSpiBase + hw::kSpiTrans),
                      uint64_t(c.fails) * zorv::kSpiBusyPolls);
            EXPECT_EQ(b.flash.transactions(), 0u);
            EXPECT_EQ(b.pin_function & hw::kPinSpiMask, kPinFieldGivenBack);
            EXPECT_EQ(b.spi.peek(hw::kSpiMaster) & hw::kSpiMasterMoreBuf, 0u);
        });
    }
}

TEST_F(Spi, BusyWaitPollsUntilIdle) {
    const struct {
        uint32_t busy_reads;
        int result;
    } cases[] = {{0, 0}, {1, 0}, {3, 0}, {99999, 0}, {100000, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE("busy for " + std::to_string(c.busy_reads) + " reads");
        sim().dmesg_clear();
        sim().reset_time_stats();
        board([&](hw::Board &b) {
            b.spi.set_busy_reads(c.busy_reads);
            b.spi.write(hw::kSpiTrans, hw::kSpiTransStart);
            b.reset_counters();
        });
        EXPECT_EQ(zorv::bbu_spic_busy_wait(), c.result);
        EXPECT_EQ(sim().busy_delay_ns(), uint64_t(c.busy_reads) * 1000);
        const uint64_t polls = c.result == 0 ? c.busy_reads + 1 : c.busy_reads;
        board([&](hw::Board &b) {
            EXPECT_EQ(b.count_of(hw::BusKind::Mmio, false, 0, hw::kSpiBase + hw::kSpiTrans), polls);
        });
        EXPECT_EQ(log(), c.result == 0 ? std::vector<std::string>{}
                                       : std::vector<std::string>{"bbu_spic_busy_wait: fail "});
        board([](hw::Board &b) { b.spi.set_stuck(false); });
    }
}

}  // namespace
}  // namespace zorv_test
