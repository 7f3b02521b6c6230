#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _attr_change_sda = {{"change_sda", 0220}, nullptr, nullptr};
plat_sysfs_attr _attr_power = {{"power", 0220}, nullptr, nullptr};

}  // namespace zorv
