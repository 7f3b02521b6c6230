// SPDX-License-Identifier: LicenseRef-Proprietary
#include "monitor/switch_stats.h"

#include "bus/mib_control.h"
#include "bus/switch_bus.h"
#include "bus/switch_regs.h"
#include "core/port_table.h"
#include "platform/host.h"

namespace zorv {

namespace {

constexpr u32 kUnused = 0;

u32 read_counter(u32 port, u32 counter) { return sw_reg_read(mib_reg(port, counter)); }

// Transmit counters are read first, but upd_eth_stats takes the receive totals first, so the two
// orders must not be confused.
void report_port(u32 port) {
    // Read in register order; the sums wrap at 32 bits like the counters.
    const u32 tx_unicast = read_counter(port, kMibTxUnicast);
    const u32 tx_multicast = read_counter(port, kMibTxMulticast);
    const u32 tx_broadcast = read_counter(port, kMibTxBroadcast);
    const u32 tx_octets = read_counter(port, kMibTxOctets);
    const u32 rx_unicast = read_counter(port, kMibRxUnicast);
    const u32 rx_multicast = read_counter(port, kMibRxMulticast);
    const u32 rx_broadcast = read_counter(port, kMibRxBroadcast);
    const u32 rx_octets = read_counter(port, kMibRxOctets);
    // For example, 0xFFFFFFFF unicast plus 2 multicast and 0 broadcast frames gives 1.
    const u32 tx_frames = tx_unicast + tx_multicast + tx_broadcast;
    const u32 rx_frames = rx_unicast + rx_multicast + rx_broadcast;
    upd_eth_stats(port, rx_frames, rx_octets, kUnused, kUnused, tx_frames, tx_octets, kUnused,
                  kUnused);
}

}  // namespace

// Mask bits at or above num_ports are ignored: with 5 ports, 0x25 reports ports 0 and 2 only. The
// restart comes once, after the loop, so that no selected port's counts are cleared before they
// have been read.
void switch_stats_report(u32 ports) {
    for (int i = 0; i < plat_attr->num_ports; ++i)
        if (ports & (1u << i)) report_port(static_cast<u32>(i));
    // Each report covers the traffic since the previous one.
    mib_restart();
}

}  // namespace zorv
