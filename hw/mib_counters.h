// The switch's per-port MIB counters and their control register 0x4FE0.
#pragma once

#include "hw/types.h"

namespace hw {

class MibCounters {
public:
    void power_on() {}
};

}  // namespace hw
