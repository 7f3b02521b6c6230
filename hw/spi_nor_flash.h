// A SPI NOR flash behind the SPI controller.
#pragma once

#include "hw/types.h"

namespace hw {

class SpiNorFlash {
public:
    void power_on() {}
};

}  // namespace hw
