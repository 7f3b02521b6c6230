// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/access_tally.h"

namespace hw {

void AccessTally::clear() {
    for (auto &s : slots_) s = Slot{};
    used_ = 0;
    overflow_ = 0;
}

u32 AccessTally::hash(u8 bus, u8 write, u32 dev, u32 reg) {
    // Switch offsets and MMIO addresses differ in their middle bits, PHY and
    // I2C registers in their low bits: mix everything before masking.
    u32 h = reg * 0x9E3779B1u;
    h ^= (dev + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= (static_cast<u32>(bus) << 1 | write) * 0xC2B2AE3Du;
    h ^= h >> 15;
    return h;
}

void AccessTally::add(BusKind bus, bool write, u32 dev, u32 reg) {
    const u8 b = static_cast<u8>(bus);
    const u8 w = write ? 1 : 0;
    u32 i = hash(b, w, dev, reg) & (kSlots - 1);
    for (u32 probe = 0; probe < kSlots; ++probe, i = (i + 1) & (kSlots - 1)) {
        Slot &s = slots_[i];
        if (matches(s, b, w, dev, reg)) {
            s.count++;
            return;
        }
        if (!s.used) {
            // Keep one slot free so that a lookup of an absent key ends.
            if (used_ + 1 >= kSlots) break;
            s = Slot{dev, reg, b, w, 1, 1};
            used_++;
            return;
        }
    }
    overflow_++;
}

u64 AccessTally::count_of(BusKind bus, bool write, u32 dev, u32 reg) const {
    const u8 b = static_cast<u8>(bus);
    const u8 w = write ? 1 : 0;
    u32 i = hash(b, w, dev, reg) & (kSlots - 1);
    for (u32 probe = 0; probe < kSlots; ++probe, i = (i + 1) & (kSlots - 1)) {
        const Slot &s = slots_[i];
        if (!s.used) return 0;
        if (matches(s, b, w, dev, reg)) return s.count;
    }
    return 0;
}

}  // namespace hw
