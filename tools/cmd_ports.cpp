// Port hardware: copper link partners, the SFP cage and its module, the
// fibre, network interfaces, switch traffic and what the Ethernet driver got.
#include "tools/console.h"

namespace console {

void register_port_commands(Console &) {}

}  // namespace console
