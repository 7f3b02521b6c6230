// SPDX-License-Identifier: LicenseRef-Proprietary
// The built-in switch's registers, block by block: each register and its
// fields are named here once. Offsets are in the switch's 32-bit register
// space (MDIO address 31). Per-port registers of one kind sit a port stride
// apart.
#pragma once

#include "platform/bits.h"
#include "platform/types.h"

namespace zorv {

constexpr u32 kPortRegStride = 0x100;

static constexpr u32 port_reg(u32 port0_reg, u32 port) { return port0_reg + kPortRegStride * port; }

// ---- VLAN table ----

// Command register.
constexpr u32 kVtcr = 0x90;
constexpr u32 kVtcrStart = 1u << 31;  // written 1 to start; reads 1 while busy
constexpr u32 kVtcrFuncShift = 12;
constexpr u32 kVtcrFuncRead = 0u << kVtcrFuncShift;
constexpr u32 kVtcrFuncWrite = 1u << kVtcrFuncShift;
constexpr u32 kVtcrVidMask = 0xFFF;

// A command on entry `vid`: only the id's low twelve bits name the entry.
static constexpr u32 vtcr_command(u32 func, u32 vid) {
    return kVtcrStart | func | zk_field_prep(kVtcrVidMask, vid);
}

// Entry word 1: valid, member map, per-VLAN egress tag control.
constexpr u32 kVawd1 = 0x94;
constexpr u32 kVawd1Valid = 1u << 0;
constexpr u32 kVawd1MembersShift = 16;
constexpr u32 kVawd1MembersMask = 0xFFu << kVawd1MembersShift;
constexpr u32 kVawd1EgressCtrl = 1u << 28;

// Entry word 2: two egress bits per port 0 to 6.
constexpr u32 kVawd2 = 0x98;
constexpr u32 kVawd2EgressMask = 0x3FFF;
constexpr u32 kEgressFieldBits = 2;
constexpr u32 kEgressFieldMask = 3;
constexpr u32 kEgressTagged = 2;
constexpr u32 kEgressPorts = 7;  // ports with an egress field

constexpr u32 kVlanIds = kVtcrVidMask + 1;  // ids 0 to 4095

// ---- Port VLAN registers ----

// Port VLAN control of port p: the VLAN attribute in bits 6-7.
constexpr u32 kPvcPort0 = 0x2010;
constexpr u32 kPvcAttrMask = 3u << 6;
constexpr u32 kVlanAttrUser = 0;
constexpr u32 kVlanAttrTransparent = 3;

// Port PVID of port p.
constexpr u32 kPpbvPort0 = 0x2014;
constexpr u32 kPpbvPvidMask = 0xFFF;

static constexpr u32 pvc_reg(u32 port) { return port_reg(kPvcPort0, port); }
static constexpr u32 ppbv_reg(u32 port) { return port_reg(kPpbvPort0, port); }

// ---- Port MAC control ----

// Port p's MAC: with force mode on, the link, speed and duplex come from
// this register instead of the port's PHY.
constexpr u32 kPmcrPort0 = 0x3000;
constexpr u32 kPmcrForceLinkUp = 1u << 0;
constexpr u32 kPmcrFullDuplex = 1u << 1;
constexpr u32 kPmcrSpeed100 = 1u << 2;
constexpr u32 kPmcrSpeed1000 = 1u << 3;
constexpr u32 kPmcrForceMode = 1u << 15;
// MAC enables, flow control, back-off and frame-gap settings, the same in
// every link-up value: bits 4, 5, 8, 9, 13, 14, 16, 17 and 18.
constexpr u32 kPmcrLinkUpCommon = 0x00076330;

static constexpr u32 pmcr_reg(u32 port) { return port_reg(kPmcrPort0, port); }

// ---- MIB counters ----

// Counters of switch port p, 32 bits each (octets: the low half).
constexpr u32 kMibPort0 = 0x4000;
constexpr u32 kMibTxUnicast = 0x08;
constexpr u32 kMibTxMulticast = 0x0C;
constexpr u32 kMibTxBroadcast = 0x10;
constexpr u32 kMibTxOctets = 0x48;
constexpr u32 kMibRxUnicast = 0x68;
constexpr u32 kMibRxMulticast = 0x6C;
constexpr u32 kMibRxBroadcast = 0x70;
constexpr u32 kMibRxOctets = 0xA8;

static constexpr u32 mib_reg(u32 port, u32 counter) { return port_reg(kMibPort0, port) + counter; }

// Control of every port's counters.
constexpr u32 kMibCtrl = 0x4FE0;
constexpr u32 kMibCtrlFlush = 0;  // clears the counters and stops them
constexpr u32 kMibCtrlEnable = 1u << 31;  // counting on
constexpr u32 kMibCtrlOctetSelect = 0xFu << 4;  // octet counters on, bits 4-7
constexpr u32 kMibCtrlActivate = kMibCtrlEnable | kMibCtrlOctetSelect;
static_assert(kMibCtrlActivate == 0x800000F0, "MIB activation value");

// ---- LED controller ----

// Port p owns bits 4p to 4p+3 of each register; its first LED is bit 4p.
constexpr u32 kLedMode = 0x7d04;  // 1: driven by the PHY, 0: general-purpose output
constexpr u32 kLedDir = 0x7d10;  // 1: output
constexpr u32 kLedOutEn = 0x7d14;  // 1: output enabled
constexpr u32 kLedLevel = 0x7d18;  // 1: high
constexpr u32 kLedBitsPerPort = 4;

static constexpr u32 first_led_bit(u32 port) { return 1u << (kLedBitsPerPort * port); }

}  // namespace zorv
