// SPDX-License-Identifier: LicenseRef-Proprietary
// The two constant port tables. "k70" boards have five copper ports and PoE
// on eth4 through a SoC GPIO; "k71" and "k72" boards add a fibre port in an
// SFP cage and drive PoE of eth0 to eth4 through the I/O expander.
#include "core/port_table.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {

// Per-port own VLANs: 4088 + port; switch0 uses the last one.
constexpr u16 kOwnVlanBase = 4088;
constexpr u16 kSwitch0Pvid = 4094;
constexpr u8 kCpuPort = 6;
constexpr u8 kFresetGpio = 12;
constexpr u8 kMaxGpio = 73;
constexpr u8 kLedPort = 4;

// PoE mode masks: bit m set means mode m may be written.
constexpr u8 kPoeCapNone = 0x00;
constexpr u8 kPoeCapK70 = 0x11;  // modes 0 and 4
constexpr u8 kPoeCapK71 = 0x05;  // modes 0 and 2

// The k71 fibre port's cage wiring.
constexpr u8 kSfpEepromAddr = 0x50;
constexpr u8 kSfpCageGpio = 7;
constexpr u8 kSfpPresentBit = 5;
constexpr u8 kFibrePhyAddr = 7;

}  // namespace

const plat_attr_tbl plat_attr_k70 = {
    5,
    {PORT_COPPER, PORT_COPPER, PORT_COPPER, PORT_COPPER, PORT_COPPER, PORT_COPPER},
    {"eth0", "eth1", "eth2", "eth3", "eth4", ""},
    {0, 1, 2, 3, 4, 0},
    {1, 1, 1, 1, 1, 0},
    {kOwnVlanBase + 0, kOwnVlanBase + 1, kOwnVlanBase + 2, kOwnVlanBase + 3, kOwnVlanBase + 4, 0},
    {kPoeCapNone, kPoeCapNone, kPoeCapNone, kPoeCapNone, kPoeCapK70, kPoeCapNone},
    {kNoPoePin, kNoPoePin, kNoPoePin, kNoPoePin, 0, kNoPoePin},
    {_intf_def_attrs_k70, nullptr, nullptr},
    kSwitch0Pvid,
    kCpuPort,
    kFresetGpio,
    kMaxGpio,
    kLedPort,
    0,
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};

const plat_attr_tbl plat_attr_k71 = {
    6,
    {PORT_COPPER, PORT_COPPER, PORT_COPPER, PORT_COPPER, PORT_COPPER, PORT_FIBRE},
    {"eth0", "eth1", "eth2", "eth3", "eth4", "eth5"},
    {0, 1, 2, 3, 4, kFibrePhyAddr},
    {1, 1, 1, 1, 1, 1},
    {kOwnVlanBase + 0, kOwnVlanBase + 1, kOwnVlanBase + 2, kOwnVlanBase + 3, kOwnVlanBase + 4,
     kOwnVlanBase + 5},
    {kPoeCapK71, kPoeCapK71, kPoeCapK71, kPoeCapK71, kPoeCapK71, kPoeCapNone},
    {0, 1, 2, 3, 4, kNoPoePin},
    {_intf_def_attrs_copper_k71, _intf_def_attrs_fiber_k71, nullptr},
    kSwitch0Pvid,
    kCpuPort,
    kFresetGpio,
    kMaxGpio,
    kLedPort,
    1,
    {{0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {kSfpEepromAddr, kSfpCageGpio, kSfpPresentBit}},
};

const plat_attr_tbl *plat_attr = nullptr;

}  // namespace zorv
