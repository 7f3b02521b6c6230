// The SoC's SPI master controller at 0xBE000B00.
#pragma once

#include "hw/types.h"

namespace hw {

class SpiController {
public:
    void power_on() {}
};

}  // namespace hw
