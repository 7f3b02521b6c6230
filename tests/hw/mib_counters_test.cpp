// SPDX-License-Identifier: LicenseRef-Proprietary
// The switch's MIB counter model: traffic, wrapping and the control
// register.
#include <gtest/gtest.h>

#include "hw/mib_counters.h"

namespace {

using namespace hw;

u32 reg(const MibCounters &m, u32 port, u32 off) {
    return m.read(kMibBase + kMibPortStride * port + off);
}

TEST(MibModel, TrafficSpreadsOverTheFrameCountersAndSums) {
    MibCounters m;
    m.power_on();
    m.add_traffic(3, 1000, 0x1'0000'0040ull, 160, 9000);
    const u32 rx =
        reg(m, 3, kMibRxUnicast) + reg(m, 3, kMibRxMulticast) + reg(m, 3, kMibRxBroadcast);
    const u32 tx =
        reg(m, 3, kMibTxUnicast) + reg(m, 3, kMibTxMulticast) + reg(m, 3, kMibTxBroadcast);
    EXPECT_EQ(rx, 1000u);
    EXPECT_EQ(tx, 160u);
    EXPECT_NE(reg(m, 3, kMibRxMulticast), 0u);
    EXPECT_NE(reg(m, 3, kMibRxBroadcast), 0u);
    EXPECT_EQ(reg(m, 3, kMibRxOctetsLo), 0x40u);
    EXPECT_EQ(reg(m, 3, kMibRxOctetsHi), 1u);
    EXPECT_EQ(reg(m, 3, kMibTxOctetsLo), 9000u);
    EXPECT_EQ(reg(m, 2, kMibRxUnicast), 0u);  // other ports untouched
}

TEST(MibModel, FrameCountersWrapAt32Bits) {
    MibCounters m;
    m.power_on();
    m.set_counter(0, MibCounter::TxUnicast, 0xFFFFFFFFull);
    m.add_traffic(0, 0, 0, 2, 0);  // both unicast
    EXPECT_EQ(reg(m, 0, kMibTxUnicast), 1u);
}

// Zero then the enable value: cleared and counting again. A nonzero value
// without the enable bit freezes the counters without clearing them.
TEST(MibModel, ControlRegister) {
    MibCounters m;
    m.power_on();
    EXPECT_EQ(m.read(kMibCtrl), 0x800000F0u);
    m.add_traffic(1, 10, 640, 0, 0);

    m.write(kMibCtrl, 0x000000F0);
    m.add_traffic(1, 10, 640, 0, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 640u);

    m.write(kMibCtrl, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 0u);
    EXPECT_EQ(reg(m, 1, kMibRxUnicast), 0u);
    m.add_traffic(1, 10, 640, 0, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 0u);  // stopped

    m.write(kMibCtrl, 0x800000F0);
    m.add_traffic(1, 10, 640, 0, 0);
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 640u);
    m.write(kMibBase + kMibRxOctetsLo + kMibPortStride, 0);  // counters are read-only
    EXPECT_EQ(m.counter(1, MibCounter::RxOctets), 640u);
}

}  // namespace
