// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/mib_counters.h"

namespace hw {

namespace {

constexpr u64 kFrameCounterMask = 0xFFFFFFFFull;
constexpr u32 kMulticastShift = 3;  // one frame in eight
constexpr u32 kBroadcastShift = 4;  // one frame in sixteen
constexpr u32 kWordShift = 32;

bool is_octets(MibCounter which) {
    return which == MibCounter::TxOctets || which == MibCounter::RxOctets;
}

int index_of(MibCounter which) { return static_cast<int>(which); }

struct CounterWord {
    u32 offset;
    MibCounter which;
    bool high;
};

// Maps an offset within a port's block to a counter and the half of it to return. Octet counters
// take two rows, low and high; frame counters need one, since they never exceed 32 bits.
constexpr CounterWord kWords[] = {
    {kMibTxUnicast, MibCounter::TxUnicast, false},
    {kMibTxMulticast, MibCounter::TxMulticast, false},
    {kMibTxBroadcast, MibCounter::TxBroadcast, false},
    {kMibTxOctetsLo, MibCounter::TxOctets, false},
    {kMibTxOctetsHi, MibCounter::TxOctets, true},
    {kMibRxUnicast, MibCounter::RxUnicast, false},
    {kMibRxMulticast, MibCounter::RxMulticast, false},
    {kMibRxBroadcast, MibCounter::RxBroadcast, false},
    {kMibRxOctetsLo, MibCounter::RxOctets, false},
    {kMibRxOctetsHi, MibCounter::RxOctets, true},
};

}  // namespace

void MibCounters::power_on() {
    for (auto &port : counters_)
        for (auto &c : port) c = 0;
    // The power-on value has the enable bit set, so traffic counts without any prior write to the
    // control register.
    control_ = kMibCtrlPowerOn;
}

u32 MibCounters::read(u32 offset) const {
    if (offset == kMibCtrl) return control_;
    if (!owns(offset)) return 0;
    // Offset 0x416C is 0x16C past the base: port 1, offset 0x6C within it, the multicast receive
    // counter.
    const u32 port = (offset - kMibBase) / kMibPortStride;
    const u32 within = (offset - kMibBase) % kMibPortStride;
    // owns() accepts sixteen strides but counters_ has only seven ports, so this check keeps the
    // index inside the array.
    if (port >= kMibPorts) return 0;
    for (const auto &w : kWords) {
        if (w.offset != within) continue;
        const u64 v = counters_[port][index_of(w.which)];
        return static_cast<u32>(w.high ? v >> kWordShift : v);
    }
    return 0;  // counters the model does not keep (drops, errors, sizes)
}

void MibCounters::write(u32 offset, u32 value) {
    if (offset != kMibCtrl) return;  // the counters themselves are read-only
    control_ = value;
    // The whole word has to be zero to clear: 0xF0 stops counting, as its bit 31 is clear, yet
    // keeps the values.
    if (value == kMibCtrlFlush)
        for (auto &port : counters_)
            for (auto &c : port) c = 0;
}

// Does not check the port itself; add_traffic() has done so before calling.
void MibCounters::add(u32 port, MibCounter which, u64 amount) {
    u64 &c = counters_[port][index_of(which)];
    c += amount;
    // Frame counters live in 64-bit slots, so the wrap is made by hand: 0xFFFFFFFF plus 2 leaves
    // 1.
    if (!is_octets(which)) c &= kFrameCounterMask;
}

void MibCounters::add_traffic(u32 port, u32 rx_frames, u64 rx_octets, u32 tx_frames,
                              u64 tx_octets) {
    if (port >= kMibPorts || !counting()) return;
    // The shifts round down and unicast takes the remainder: 100 frames split into 12 multicast, 6
    // broadcast and 82 unicast. Nothing carries over between calls, so a call with 7 frames adds
    // unicast only.
    const u32 rx_mc = rx_frames >> kMulticastShift, rx_bc = rx_frames >> kBroadcastShift;
    const u32 tx_mc = tx_frames >> kMulticastShift, tx_bc = tx_frames >> kBroadcastShift;
    add(port, MibCounter::RxUnicast, rx_frames - rx_mc - rx_bc);
    add(port, MibCounter::RxMulticast, rx_mc);
    add(port, MibCounter::RxBroadcast, rx_bc);
    add(port, MibCounter::RxOctets, rx_octets);
    add(port, MibCounter::TxUnicast, tx_frames - tx_mc - tx_bc);
    add(port, MibCounter::TxMulticast, tx_mc);
    add(port, MibCounter::TxBroadcast, tx_bc);
    add(port, MibCounter::TxOctets, tx_octets);
}

void MibCounters::set_counter(u32 port, MibCounter which, u64 value) {
    if (port >= kMibPorts) return;
    // Works whether or not counting is enabled, and replaces the value instead of adding to it.
    counters_[port][index_of(which)] = is_octets(which) ? value : (value & kFrameCounterMask);
}

u64 MibCounters::counter(u32 port, MibCounter which) const {
    return port < kMibPorts ? counters_[port][index_of(which)] : 0;
}

}  // namespace hw
