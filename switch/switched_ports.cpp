#include "switch/switched_ports.h"

namespace zorv {

int mt7621_set_switched_ports(u32) { return 0; }

extern "C" int mt7621_is_switch0_member(unsigned int) { return 0; }
extern "C" int mt7621_get_switch0_pvid(void) { return 0; }

}  // namespace zorv
