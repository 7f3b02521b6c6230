// SPDX-License-Identifier: LicenseRef-Proprietary
// The files of each directory, in the order the kernel creates them.
#include "sysfs/attributes.h"

namespace zorv {

zk_attribute *const _intf_def_attrs_k70[] = {
    &_attr_on_switch.attr,
    &_attr_carrier.attr,
    &_attr_autoneg.attr,
    &_attr_speed.attr,
    &_attr_duplex.attr,
    &_attr_change_sda.attr,
    &_attr_power.attr,
    &_attr_led.attr,
    &_attr_poe.attr,
    &_attr_poe_cap.attr,
    nullptr,
};

zk_attribute *const _intf_def_attrs_copper_k71[] = {
    &_attr_on_switch.attr,
    &_attr_carrier.attr,
    &_attr_autoneg.attr,
    &_attr_speed.attr,
    &_attr_duplex.attr,
    &_attr_change_sda.attr,
    &_attr_power.attr,
    &_attr_led.attr,
    &_attr_poe.attr,
    &_attr_poe_cap.attr,
    nullptr,
};

// The copper files, then the SFP cage's two. The name is the one the
// board's port tables give the list.
zk_attribute *const _intf_def_attrs_fiber_k71[] = {
    &_attr_on_switch.attr,
    &_attr_carrier.attr,
    &_attr_autoneg.attr,
    &_attr_speed.attr,
    &_attr_duplex.attr,
    &_attr_change_sda.attr,
    &_attr_power.attr,
    &_attr_led.attr,
    &_attr_poe.attr,
    &_attr_poe_cap.attr,
    &_attr_sfp_present.attr,
    &_attr_sfp_data.attr,
    nullptr,
};

zk_attribute *const _sw_def_attrs[] = {
    &_sw_attr_port_vlans.attr,
    &_sw_attr_switched_ports.attr,
    &_spi_attr_lock.attr,
    nullptr,
};

zk_attribute *const _glb_def_attrs[] = {
    &_freset_attr.attr,
    &_last_led_attr.attr,
    nullptr,
};

}  // namespace zorv
