// SPDX-License-Identifier: LicenseRef-Proprietary
// The switch's per-port MIB counters (0x4000 + 0x100 x port) and their
// control register 0x4FE0.
//
// Frame counters are 32-bit and wrap; octet counters are 64-bit, read as a
// low and a high word. Traffic fed through add_traffic() counts only while
// the control register's enable bit is set.
//
// The control register: a write of 0 clears every counter and stops them; a
// write with bit 31 set (the driver writes 0x800000F0) starts them again. A
// nonzero write with bit 31 clear stops the counters without clearing them.
// The other bits (the octet-counting selections) are stored and read back
// but have no further effect in the model: it carries only good frames.
#pragma once

#include "hw/types.h"

namespace hw {

constexpr u32 kMibBase = 0x4000;
constexpr u32 kMibPortStride = 0x100;
constexpr u32 kMibPorts = 7;  // switch ports 0 to 6
constexpr u32 kMibBlockEnd = 0x5000;

// Offsets within a port's block.
constexpr u32 kMibTxUnicast = 0x08;
constexpr u32 kMibTxMulticast = 0x0C;
constexpr u32 kMibTxBroadcast = 0x10;
constexpr u32 kMibTxOctetsLo = 0x48;
constexpr u32 kMibTxOctetsHi = 0x4C;
constexpr u32 kMibRxUnicast = 0x68;
constexpr u32 kMibRxMulticast = 0x6C;
constexpr u32 kMibRxBroadcast = 0x70;
constexpr u32 kMibRxOctetsLo = 0xA8;
constexpr u32 kMibRxOctetsHi = 0xAC;

constexpr u32 kMibCtrl = 0x4FE0;
constexpr u32 kMibCtrlEnable = 1u << 31;
constexpr u32 kMibCtrlOctetSelect = 0x000000F0;
constexpr u32 kMibCtrlFlush = 0;
constexpr u32 kMibCtrlPowerOn = kMibCtrlEnable | kMibCtrlOctetSelect;

enum class MibCounter : u8 {
    TxUnicast,
    TxMulticast,
    TxBroadcast,
    TxOctets,
    RxUnicast,
    RxMulticast,
    RxBroadcast,
    RxOctets,
};
constexpr int kMibCounters = 8;

class MibCounters {
public:
    void power_on();

    // True for the offsets this block answers: the counters and 0x4FE0.
    static bool owns(u32 offset) { return offset >= kMibBase && offset < kMibBlockEnd; }
    u32 read(u32 offset) const;
    void write(u32 offset, u32 value);  // only 0x4FE0 takes writes

    // Traffic through a switch port since the last call. Frames are spread
    // over unicast (the rest), multicast (one in eight) and broadcast (one
    // in sixteen), so all three counters move and their sum is the total.
    void add_traffic(u32 port, u32 rx_frames, u64 rx_octets, u32 tx_frames, u64 tx_octets);
    // Direct access for tests: a frame counter keeps its low 32 bits.
    void set_counter(u32 port, MibCounter which, u64 value);
    u64 counter(u32 port, MibCounter which) const;

    bool counting() const { return (control_ & kMibCtrlEnable) != 0; }
    u32 control() const { return control_; }

private:
    void add(u32 port, MibCounter which, u64 amount);

    u64 counters_[kMibPorts][kMibCounters];
    u32 control_;
};

}  // namespace hw
