// The switch's VLAN table engine (command register 0x90, entry words 0x94/0x98).
#pragma once

#include "hw/types.h"

namespace hw {

class VlanTable {
public:
    void power_on() {}
};

}  // namespace hw
