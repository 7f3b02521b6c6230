// SPDX-License-Identifier: LicenseRef-Proprietary
// The Ethernet driver's statistics sink.
#include <gtest/gtest.h>

#include <memory>

#include "hw/eth_driver.h"

namespace {

// Calls the statistics sink directly and reads its record back: upd_eth_stats() appends one call,
// held() counts those still stored, total() counts those made since power-on or clear(), and at(0)
// is the oldest one held.
TEST(EthDriver, KeepsEveryCallInOrderWithAllNineWords) {
    auto eth = std::make_unique<hw::EthDriver>();
    eth->power_on();
    EXPECT_EQ(eth->total(), 0u);
    EXPECT_EQ(eth->held(), 0u);
    EXPECT_EQ(eth->upd_eth_stats(1, 10, 1000, 0, 0, 20, 2000, 0, 0), 0);
    // Nine different nonzero words, so two swapped arguments would show in the fields checked
    // below.
    eth->upd_eth_stats(2, 11, 1100, 7, 8, 21, 2100, 9, 6);
    ASSERT_EQ(eth->held(), 2u);
    const hw::EthStatsCall &a = eth->at(0);
    EXPECT_EQ(a.port, 1u);
    EXPECT_EQ(a.rx_frames, 10u);
    EXPECT_EQ(a.rx_octets, 1000u);
    EXPECT_EQ(a.tx_frames, 20u);
    EXPECT_EQ(a.tx_octets, 2000u);
    const hw::EthStatsCall &c = eth->at(1);
    // The four words the module passes as zero arrive where they were put.
    EXPECT_EQ(c.rx_zero0, 7u);
    EXPECT_EQ(c.rx_zero1, 8u);
    EXPECT_EQ(c.tx_zero0, 9u);
    EXPECT_EQ(c.tx_zero1, 6u);
}

TEST(EthDriver, FullRingDropsTheOldestAndKeepsCounting) {
    auto eth = std::make_unique<hw::EthDriver>();
    eth->power_on();
    // Each call carries its own index as port: calls 0 to 4 are overwritten, leaving 5 at the
    // front and n - 1 at the back.
    const hw::u32 n = hw::EthDriver::kRing + 5;
    for (hw::u32 i = 0; i < n; ++i) eth->upd_eth_stats(i, i, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(eth->total(), n);
    EXPECT_EQ(eth->held(), hw::EthDriver::kRing);
    EXPECT_EQ(eth->at(0).port, 5u);
    EXPECT_EQ(eth->at(hw::EthDriver::kRing - 1).port, n - 1);

    eth->clear();
    EXPECT_EQ(eth->total(), 0u);
    EXPECT_EQ(eth->held(), 0u);
    // Must land at index 0 although the ring had wrapped before clear().
    eth->upd_eth_stats(42, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(eth->at(0).port, 42u);
}

}  // namespace
