// SPDX-License-Identifier: LicenseRef-Proprietary
// The SoC's built-in switch as its 32-bit register space at MDIO address 31.
//
// The VLAN table engine (0x90, 0x94, 0x98) and the MIB block (0x4000 to
// 0x4FFF) are their own models; every other offset is plain register
// storage. The bridge carries register offsets in 4-byte steps, so the low
// two bits of an offset are not decoded. Offsets at or past 0x8000 reach
// nothing: they read 0 and writes are lost.
#pragma once

#include "hw/mib_counters.h"
#include "hw/types.h"
#include "hw/vlan_table.h"

namespace hw {

class SwitchModel {
public:
    static constexpr u32 kSpace = 0x8000;
    static constexpr u32 kPorts = 7;  // 0 to 5 front ports, 6 the CPU port

    // Routed ranges.
    static constexpr u32 kVtcr = 0x90;  // VLAN table command
    static constexpr u32 kVawd1 = 0x94;  // entry word 1
    static constexpr u32 kVawd2 = 0x98;  // entry word 2
    static constexpr u32 kMibFirst = 0x4000;
    static constexpr u32 kMibLast = 0x4FFF;

    // Plain registers with power-on values the module must carry through
    // its read-modify-writes.
    static constexpr u32 kPvcBase = 0x2010;  // port VLAN control, + 0x100 * p
    static constexpr u32 kPpbvBase = 0x2014;  // port PVID, + 0x100 * p
    static constexpr u32 kPortStride = 0x100;
    static constexpr u32 kPmcrP5 = 0x3500;  // MAC control of port 5
    static constexpr u32 kLedMode = 0x7D04;
    static constexpr u32 kLedDir = 0x7D10;
    static constexpr u32 kLedOutEn = 0x7D14;
    static constexpr u32 kLedLevel = 0x7D18;

    // Port VLAN control: the stack-tag TPID 0x8100 in bits 16-31, the
    // VLAN attribute (bits 6-7) user port.
    static constexpr u32 kPvcPowerOn = 0x81000000;
    // PVID: VLAN 1 in bits 0-11, port priority 1 in bits 16-18.
    static constexpr u32 kPpbvPowerOn = 0x00010001;
    // Port 5 MAC: enabled (TX, RX, back-off, back-pressure, IPG), link
    // not forced: bits 8, 9, 13, 14, 16 and 18.
    static constexpr u32 kPmcrP5PowerOn = 0x00056300;
    // LEDs: each port p owns bits 4p to 4p+3. The first LED of every port
    // (bit 4p) runs under its PHY; the second (bit 4p+1) is a
    // general-purpose output the boot loader leaves enabled and high.
    static constexpr u32 kLedModePowerOn = 0x01111111;
    static constexpr u32 kLedDirPowerOn = 0x02222222;
    static constexpr u32 kLedOutEnPowerOn = 0x02222222;
    static constexpr u32 kLedLevelPowerOn = 0x02222222;

    void power_on();
    u32 read(u32 offset);
    void write(u32 offset, u32 value);

    VlanTable vlan;
    MibCounters mib;

private:
    static bool is_vlan(u32 offset) { return VlanTable::owns(offset); }
    static bool is_mib(u32 offset) { return offset >= kMibFirst && offset <= kMibLast; }

    u32 regs_[kSpace / 4];
};

}  // namespace hw
