#include "sysfs/attributes.h"

namespace zorv {

plat_sysfs_attr _attr_led = {{"led", 0220}, nullptr, nullptr};
plat_sysfs_attr _last_led_attr = {{"last_led", 0220}, nullptr, nullptr};

}  // namespace zorv
