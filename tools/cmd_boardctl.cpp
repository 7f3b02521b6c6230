// Board controls: PoE lines, button, interlock, SPI controller and flash, flash0.
#include "tools/console.h"

namespace console {

void register_boardctl_commands(Console &) {}

}  // namespace console
