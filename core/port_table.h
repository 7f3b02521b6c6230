// SPDX-License-Identifier: LicenseRef-Proprietary
// The board's shape: the constant platform port tables and the pointer to
// the one selected at start-up. Every other subsystem learns the board only
// from here.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

constexpr int kMaxPorts = 6;
constexpr int kPortNameLen = 8;
constexpr int kNumPortTypes = 3;

enum port_kind : u8 {
    PORT_COPPER = 0,
    PORT_FIBRE = 1,
    PORT_THIRD = 2,  // has its own attribute-list slot; no table uses it
};

// A PoE pin number at or above this means the port has no PoE output line.
constexpr u8 kNoPoePin = 74;

struct sfp_cfg_rec {
    u8 eeprom_addr;  // 7-bit I2C address of the module's ID EEPROM
    u8 gpio;  // SoC GPIO driven low at start-up
    u8 present_bit;  // expander input-0 bit that reads 0 while a module is seated
};

struct plat_attr_tbl {
    u8 num_ports;
    u8 port_type[kMaxPorts];
    char port_name[kMaxPorts][kPortNameLen];
    u8 phy_addr[kMaxPorts];
    u8 on_switch[kMaxPorts];
    u16 def_pvid[kMaxPorts];
    u8 poe_cap[kMaxPorts];
    u8 poe_pin[kMaxPorts];
    zk_attribute *const *def_attrs[kNumPortTypes];
    u16 switch0_pvid;
    u8 cpu_port;
    u8 freset_gpio;
    u8 max_gpio;
    u8 led_port;
    u8 has_sfp;
    sfp_cfg_rec sfp_cfg[kMaxPorts];
};

extern const plat_attr_tbl plat_attr_k70;
extern const plat_attr_tbl plat_attr_k71;

// The selected table; null until identification succeeds.
extern const plat_attr_tbl *plat_attr;

// True when `port` indexes a port of the selected table.
static inline bool port_in_table(s32 port) {
    return plat_attr != nullptr && port >= 0 && port < plat_attr->num_ports;
}

}  // namespace zorv
