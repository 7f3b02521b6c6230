// The SFP cage and the module seated in it (SFF-8472 A0h memory at I2C 0x50).
#pragma once

#include "hw/types.h"

namespace hw {

class SfpCage {
public:
    void power_on() {}
};

}  // namespace hw
