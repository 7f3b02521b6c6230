// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/eth_driver.h"

namespace hw {

static_assert((EthDriver::kRing & (EthDriver::kRing - 1)) == 0, "the ring wraps by mask");

void EthDriver::clear() { total_ = 0; }

int EthDriver::upd_eth_stats(u32 port, u32 rx_frames, u32 rx_octets, u32 rx_zero0, u32 rx_zero1,
                             u32 tx_frames, u32 tx_octets, u32 tx_zero0, u32 tx_zero1) {
    const u32 slot = static_cast<u32>(total_) & (kRing - 1);
    ring_[slot] = EthStatsCall{port,      rx_frames, rx_octets, rx_zero0, rx_zero1,
                               tx_frames, tx_octets, tx_zero0,  tx_zero1};
    total_++;
    return 0;
}

const EthStatsCall &EthDriver::at(u32 i) const {
    const u32 n = held();
    if (n == 0) return ring_[0];
    if (i >= n) i = n - 1;
    // The oldest held call sits just past the newest once the ring has wrapped.
    const u32 first = static_cast<u32>(total_ - n) & (kRing - 1);
    return ring_[(first + i) & (kRing - 1)];
}

}  // namespace hw
