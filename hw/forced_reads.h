// SPDX-License-Identifier: LicenseRef-Proprietary
// Registers of a clause-22 PHY made to read a fixed value, whatever the
// chip's own state would give: a part that reports what it likes, for
// tests that feed the driver arbitrary register contents. Writes still
// reach the chip's state underneath; a forced register keeps reading its
// forced value until released.
#pragma once

#include "hw/types.h"

namespace hw {

class ForcedReads {
public:
    static constexpr u32 kRegs = 32;

    void clear() { forced_ = 0; }
    void force(u32 reg, u16 value) {
        if (reg >= kRegs) return;
        forced_ |= 1u << reg;
        values_[reg] = value;
    }
    void release(u32 reg) {
        if (reg < kRegs) forced_ &= ~(1u << reg);
    }
    // True, with the value in *value, when reg is forced.
    bool get(u32 reg, u16 *value) const {
        if (reg >= kRegs || !((forced_ >> reg) & 1u)) return false;
        *value = values_[reg];
        return true;
    }

private:
    u32 forced_;  // bit r: register r is forced
    u16 values_[kRegs];
};

}  // namespace hw
