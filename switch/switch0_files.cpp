#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _sw_attr_port_vlans = {{"port_vlans", 0664}, nullptr, nullptr};
plat_sysfs_attr _sw_attr_switched_ports = {{"switched_ports", 0664}, nullptr, nullptr};

}  // namespace zorv
