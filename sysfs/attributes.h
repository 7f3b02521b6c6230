// SPDX-License-Identifier: LicenseRef-Proprietary
// Every attribute record of the control tree, and the attribute lists.
// Each record is defined beside its handlers, in the file that owns them.
#pragma once

#include "sysfs/objects.h"

namespace zorv {

// Port directories.
extern plat_sysfs_attr _attr_on_switch;  // sysfs/on_switch.cpp
extern plat_sysfs_attr _attr_carrier;  // sysfs/link_status.cpp
extern plat_sysfs_attr _attr_autoneg;  // sysfs/link_status.cpp
extern plat_sysfs_attr _attr_speed;  // sysfs/link_status.cpp
extern plat_sysfs_attr _attr_duplex;  // sysfs/link_status.cpp
extern plat_sysfs_attr _attr_sfp_present;  // sysfs/link_status.cpp
extern plat_sysfs_attr _attr_change_sda;  // sysfs/phy_control.cpp
extern plat_sysfs_attr _attr_power;  // sysfs/phy_control.cpp
extern plat_sysfs_attr _attr_led;  // sysfs/led.cpp
extern plat_sysfs_attr _attr_poe;  // boardio/poe.cpp
extern plat_sysfs_attr _attr_poe_cap;  // boardio/poe.cpp
extern plat_sysfs_attr _attr_sfp_data;  // sysfs/sfp_data.cpp

// switch0.
extern plat_sysfs_attr _sw_attr_port_vlans;  // switch/switch0_files.cpp
extern plat_sysfs_attr _sw_attr_switched_ports;  // switch/switch0_files.cpp
extern plat_sysfs_attr _spi_attr_lock;  // flash/sw_lock.cpp

// global.
extern plat_sysfs_attr _freset_attr;  // boardio/freset.cpp
extern plat_sysfs_attr _last_led_attr;  // sysfs/led.cpp

// Attribute lists (null-terminated, in file-creation order).
extern zk_attribute *const _intf_def_attrs_k70[];
extern zk_attribute *const _intf_def_attrs_copper_k71[];
extern zk_attribute *const _intf_def_attrs_fiber_k71[];
extern zk_attribute *const _sw_def_attrs[];
extern zk_attribute *const _glb_def_attrs[];

}  // namespace zorv
