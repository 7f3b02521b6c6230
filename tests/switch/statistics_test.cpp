// From a switched_ports write to the Ethernet driver: the store restarts
// the switch's counters, and the monitor reports the switched ports every
// second cycle from then on.
#include "hw/mib_counters.h"
#include "switch_fixture.h"

namespace switch_test {
namespace {

using hw::Variant;

class Statistics : public SwitchSim {
protected:
    std::vector<hw::EthStatsCall> reports() {
        std::vector<hw::EthStatsCall> out;
        sim().with_board([&](hw::Board &b) {
            for (uint32_t i = 0; i < b.eth.held(); ++i) out.push_back(b.eth.at(i));
        });
        return out;
    }
    void traffic(uint32_t port, uint32_t rx, uint32_t tx) {
        sim().with_board([&](hw::Board &b) { b.sw.mib.add_traffic(port, rx, rx * 100u, tx, tx * 100u); });
    }
};

TEST_F(Statistics, SwitchedPortsReportedEverySecondCycle) {
    start(Variant::K70);
    traffic(1, 10, 20);  // before the change: dropped by the restart
    write(kSwitchedPorts, "6");
    traffic(1, 5, 7);
    traffic(2, 3, 4);
    traffic(0, 9, 9);  // not switched: never reported

    sim().sleep_ms(1000);  // cycle 1
    EXPECT_TRUE(reports().empty());

    sim().sleep_ms(1000);  // cycle 2
    auto r = reports();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(1u, r[0].port);
    EXPECT_EQ(5u, r[0].rx_frames);
    EXPECT_EQ(500u, r[0].rx_octets);
    EXPECT_EQ(7u, r[0].tx_frames);
    EXPECT_EQ(700u, r[0].tx_octets);
    EXPECT_EQ(2u, r[1].port);
    EXPECT_EQ(3u, r[1].rx_frames);
    EXPECT_EQ(4u, r[1].tx_frames);

    traffic(2, 1, 1);
    sim().sleep_ms(1000);  // cycle 3
    EXPECT_EQ(2u, reports().size());
    sim().sleep_ms(1000);  // cycle 4: only what came since cycle 2
    r = reports();
    ASSERT_EQ(4u, r.size());
    EXPECT_EQ(1u, r[2].port);
    EXPECT_EQ(0u, r[2].rx_frames);
    EXPECT_EQ(2u, r[3].port);
    EXPECT_EQ(1u, r[3].rx_frames);
    EXPECT_EQ(1u, r[3].tx_frames);
}

}  // namespace
}  // namespace switch_test
