// SPDX-License-Identifier: LicenseRef-Proprietary
// The Ethernet driver's side of the board: the sink of the traffic reports
// the module hands over with upd_eth_stats. Every call is kept, in order, in
// a fixed ring; the oldest are dropped once it is full, the total counts on.
#pragma once

#include "hw/types.h"

namespace hw {

struct EthStatsCall {
    u32 port;
    u32 rx_frames;
    u32 rx_octets;
    u32 rx_zero0;
    u32 rx_zero1;
    u32 tx_frames;
    u32 tx_octets;
    u32 tx_zero0;
    u32 tx_zero1;
};

class EthDriver {
public:
    static constexpr u32 kRing = 4096;

    void power_on() { clear(); }
    void clear();

    // The nine words in the order the driver's entry point takes them.
    int upd_eth_stats(u32 port, u32 rx_frames, u32 rx_octets, u32 rx_zero0, u32 rx_zero1,
                      u32 tx_frames, u32 tx_octets, u32 tx_zero0, u32 tx_zero1);

    u64 total() const { return total_; }  // every call since the last clear
    u32 held() const { return total_ < kRing ? static_cast<u32>(total_) : kRing; }
    // The i-th oldest call still held, 0 <= i < held().
    const EthStatsCall &at(u32 i) const;

private:
    EthStatsCall ring_[kRing];
    u64 total_;
};

}  // namespace hw
