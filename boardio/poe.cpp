#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _attr_poe = {{"poe", 0664}, nullptr, nullptr};
plat_sysfs_attr _attr_poe_cap = {{"poe_cap", 0444}, nullptr, nullptr};

}  // namespace zorv
