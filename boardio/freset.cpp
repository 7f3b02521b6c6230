#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _freset_attr = {{"freset", 0444}, nullptr, nullptr};

}  // namespace zorv
