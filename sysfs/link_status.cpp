#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _attr_carrier = {{"carrier", 0444}, nullptr, nullptr};
plat_sysfs_attr _attr_autoneg = {{"autoneg", 0444}, nullptr, nullptr};
plat_sysfs_attr _attr_speed = {{"speed", 0444}, nullptr, nullptr};
plat_sysfs_attr _attr_duplex = {{"duplex", 0444}, nullptr, nullptr};
plat_sysfs_attr _attr_sfp_present = {{"sfp_present", 0444}, nullptr, nullptr};

}  // namespace zorv
