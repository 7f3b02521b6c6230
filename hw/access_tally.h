// SPDX-License-Identifier: LicenseRef-Proprietary
// Per-register access counts: how often each (bus, direction, device,
// register) was used since the last reset. A benchmark or test asks for the
// count of one register at a time without keeping a trace of its own.
//
// Open addressing over a fixed table. The module touches a few hundred
// distinct registers at most; should the table ever fill, further new keys
// are not kept and are counted in overflow() so a caller can tell its
// figures are incomplete.
#pragma once

#include "hw/bus.h"
#include "hw/types.h"

namespace hw {

class AccessTally {
public:
    static constexpr u32 kSlots = 2048;  // a power of two: the probe wraps by mask

    void clear();
    void add(BusKind bus, bool write, u32 dev, u32 reg);
    u64 count_of(BusKind bus, bool write, u32 dev, u32 reg) const;
    u32 distinct() const { return used_; }
    u64 overflow() const { return overflow_; }

private:
    struct Slot {
        u32 dev;
        u32 reg;
        u8 bus;
        u8 write;
        u8 used;
        u64 count;
    };

    static u32 hash(u8 bus, u8 write, u32 dev, u32 reg);
    static bool matches(const Slot &s, u8 bus, u8 write, u32 dev, u32 reg) {
        return s.used && s.bus == bus && s.write == write && s.dev == dev && s.reg == reg;
    }

    Slot slots_[kSlots];
    u32 used_;
    u64 overflow_;
};

}  // namespace hw
