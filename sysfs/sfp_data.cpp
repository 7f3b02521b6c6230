#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _attr_sfp_data = {{"sfp_data", 0444}, nullptr, nullptr};

}  // namespace zorv
