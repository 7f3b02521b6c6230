// SPDX-License-Identifier: LicenseRef-Proprietary
// The monitor's statistics pass: every second cycle, counted from the
// first, the switched ports' MIB counters go to the Ethernet driver, then
// the counters are cleared and restarted.
#include <gtest/gtest.h>

#include <vector>

#include "support/board.h"
#include "support/bus_recorder.h"

namespace {

using namespace zorv_test;
using hw::MibCounter;

uint64_t eth_calls(sim::Sim &s) {
    uint64_t n = 0;
    s.with_board([&](hw::Board &b) { n = b.eth.total(); });
    return n;
}

std::vector<hw::EthStatsCall> eth_log(sim::Sim &s) {
    std::vector<hw::EthStatsCall> out;
    s.with_board([&](hw::Board &b) {
        for (uint32_t i = 0; i < b.eth.held(); ++i) out.push_back(b.eth.at(i));
    });
    return out;
}

// A report's port and its four counts, the rest of the call aside.
struct Report {
    uint32_t port, rx_frames, rx_octets, tx_frames, tx_octets;
    bool operator==(const Report &o) const {
        return port == o.port && rx_frames == o.rx_frames && rx_octets == o.rx_octets &&
               tx_frames == o.tx_frames && tx_octets == o.tx_octets;
    }
};

void PrintTo(const Report &r, std::ostream *os) {
    *os << "port " << r.port << " rx " << r.rx_frames << "/" << r.rx_octets << " tx " << r.tx_frames
        << "/" << r.tx_octets;
}

std::vector<Report> reports(sim::Sim &s) {
    std::vector<Report> out;
    for (const hw::EthStatsCall &c : eth_log(s))
        out.push_back({c.port, c.rx_frames, c.rx_octets, c.tx_frames, c.tx_octets});
    return out;
}

void set_counter(sim::Sim &s, uint32_t port, MibCounter c, uint64_t v) {
    s.with_board([&](hw::Board &b) { b.sw.mib.set_counter(port, c, v); });
}

// Frames with 100 octets each, both ways.
void traffic(sim::Sim &s, uint32_t port, uint32_t rx, uint32_t tx) {
    s.with_board([&](hw::Board &b) { b.sw.mib.add_traffic(port, rx, rx * 100u, tx, tx * 100u); });
}

class Stats : public ::testing::TestWithParam<hw::Variant> {
protected:
    void SetUp() override {
        ASSERT_EQ(s.load(), 0);
        settle(s);
        rec.clear();  // start-up programs the switch
    }
    // Cycle 0 has run by now; the store lands before cycle 1.
    void switch_ports(const char *mask) {
        ASSERT_EQ(s.write(kRoot + "switch0/switched_ports", mask), 1);
        rec.clear();  // the store restarts the counters itself
        s.with_board([](hw::Board &b) { b.eth.clear(); });
    }
    sim::Sim s{board(GetParam())};
    BusRecorder rec{s};
};

TEST_P(Stats, NoSwitchedPortsNoReportAndNoCounterControl) {
    cycles(s, 4);
    EXPECT_EQ(eth_calls(s), 0u);
    EXPECT_TRUE(rec.writes_to(kSwitch, kMibCtrl).empty());
    EXPECT_TRUE(rec.mdio(kSwitch).empty());
}

// Cycle 0 ran with nothing switched. Cycles 1 and 3 are odd and report
// nothing; cycles 2 and 4 report each switched port once.
TEST_P(Stats, EvenCyclesOnlyCountedFromTheFirst) {
    switch_ports("6");
    const uint64_t want[] = {0, 2, 2, 4};  // after cycles 1, 2, 3, 4
    for (uint64_t w : want) {
        cycles(s, 1);
        EXPECT_EQ(eth_calls(s), w);
    }
    EXPECT_EQ(rec.writes_to(kSwitch, kMibCtrl).size(), 4u);
}

// Eight counter reads per switched port in register order, ports in
// increasing order, then the clear and the restart.
TEST_P(Stats, ExactSwitchSequence) {
    switch_ports("5");  // ports 0 and 2
    cycles(s, 2);
    std::vector<uint32_t> want_regs;
    for (uint32_t port : {0u, 2u})
        for (uint32_t off : {0x08u, 0x0Cu, 0x10u, 0x48u, 0x68u, 0x6Cu, 0x70u, 0xA8u})
            want_regs.push_back(0x4000 + 0x100 * port + off);
    const std::vector<Access> got = rec.mdio(kSwitch);
    ASSERT_EQ(got.size(), want_regs.size() + 2);
    for (size_t i = 0; i < want_regs.size(); ++i) {
        EXPECT_FALSE(got[i].write) << i;
        EXPECT_EQ(got[i].reg, want_regs[i]) << i;
    }
    EXPECT_EQ(got[want_regs.size()], mdio_w(kSwitch, kMibCtrl, 0));
    EXPECT_EQ(got[want_regs.size() + 1], mdio_w(kSwitch, kMibCtrl, 0x800000F0));
}

// Distinct values in every slot catch a swapped argument; the sent frames
// wrap at 32 bits and only the low word of each octet counter counts.
TEST_P(Stats, ArgumentOrderAndWrappingSums) {
    switch_ports("2");
    set_counter(s, 1, MibCounter::TxUnicast, 0xFFFFFFF0u);
    set_counter(s, 1, MibCounter::TxMulticast, 0x20);
    set_counter(s, 1, MibCounter::TxBroadcast, 0x5);
    set_counter(s, 1, MibCounter::TxOctets, 0x100000123ull);
    set_counter(s, 1, MibCounter::RxUnicast, 1);
    set_counter(s, 1, MibCounter::RxMulticast, 2);
    set_counter(s, 1, MibCounter::RxBroadcast, 3);
    set_counter(s, 1, MibCounter::RxOctets, 0x200000456ull);
    cycles(s, 2);
    const std::vector<hw::EthStatsCall> calls = eth_log(s);
    ASSERT_EQ(calls.size(), 1u);
    const hw::EthStatsCall &c = calls[0];
    EXPECT_EQ(c.port, 1u);
    EXPECT_EQ(c.rx_frames, 6u);
    EXPECT_EQ(c.rx_octets, 0x456u);
    EXPECT_EQ(c.rx_zero0, 0u);
    EXPECT_EQ(c.rx_zero1, 0u);
    EXPECT_EQ(c.tx_frames, 0x15u);
    EXPECT_EQ(c.tx_octets, 0x123u);
    EXPECT_EQ(c.tx_zero0, 0u);
    EXPECT_EQ(c.tx_zero1, 0u);
}

// After a report the counters start from zero, so each report holds only
// the traffic since the previous one.
TEST_P(Stats, EachReportCoversTheTrafficSinceThePrevious) {
    switch_ports("2");
    s.with_board([](hw::Board &b) { b.sw.mib.add_traffic(1, 100, 6400, 50, 3200); });
    cycles(s, 2);
    s.with_board([](hw::Board &b) {
        EXPECT_EQ(b.sw.mib.counter(1, MibCounter::RxUnicast), 0u);
        EXPECT_TRUE(b.sw.mib.counting());
        b.sw.mib.add_traffic(1, 7, 700, 3, 300);
    });
    cycles(s, 2);
    EXPECT_EQ(reports(s), (std::vector<Report>{{1, 100, 6400, 50, 3200}, {1, 7, 700, 3, 300}}));
}

// The store restarts the counters, so traffic from before it is never
// reported. Each report covers every switched port in increasing order, one
// without traffic included, and no port outside the mask.
TEST_P(Stats, ReportsHoldTheSwitchedPortsTrafficSinceTheStore) {
    traffic(s, 1, 10, 20);  // before the change: dropped by the restart
    switch_ports("6");
    traffic(s, 1, 5, 7);
    traffic(s, 2, 3, 4);
    traffic(s, 0, 9, 9);  // not switched: never reported

    cycles(s, 1);
    EXPECT_TRUE(eth_log(s).empty());

    cycles(s, 1);
    EXPECT_EQ(reports(s), (std::vector<Report>{{1, 5, 500, 7, 700}, {2, 3, 300, 4, 400}}));

    traffic(s, 2, 1, 1);
    cycles(s, 1);
    EXPECT_EQ(2u, eth_log(s).size());
    cycles(s, 1);  // only what came since the last report
    EXPECT_EQ(reports(s),
              (std::vector<Report>{
                  {1, 5, 500, 7, 700}, {2, 3, 300, 4, 400}, {1, 0, 0, 0, 0}, {2, 1, 100, 1, 100}}));
}

INSTANTIATE_TEST_SUITE_P(Boards, Stats, ::testing::Values(hw::Variant::K70, hw::Variant::K71),
                         [](const ::testing::TestParamInfo<hw::Variant> &i) {
                             return std::string(hw::variant_code(i.param));
                         });

}  // namespace
