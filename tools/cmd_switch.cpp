// The switch VLAN table and the Ethernet driver's hooks.
#include "tools/console.h"

namespace console {

void register_switch_commands(Console &) {}

}  // namespace console
