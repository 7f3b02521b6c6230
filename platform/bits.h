// SPDX-License-Identifier: LicenseRef-Proprietary
// Register fields named by their mask: the field's value goes in and comes
// out shifted to the mask's lowest set bit, and is cut to the mask's width.
#pragma once

#include "platform/types.h"

static constexpr u32 zk_field_shift(u32 mask) { return static_cast<u32>(__builtin_ctz(mask)); }

// `value` placed in the field; bits that do not fit are dropped.
static constexpr u32 zk_field_prep(u32 mask, u32 value) {
    return (value << zk_field_shift(mask)) & mask;
}

// The field's value in `reg`.
static constexpr u32 zk_field_get(u32 mask, u32 reg) {
    return (reg & mask) >> zk_field_shift(mask);
}

static_assert(zk_field_prep(0xF0u, 0x1Bu) == 0xB0u, "a field drops what does not fit");
static_assert(zk_field_get(0xFF0000u, 0x12345678u) == 0x34u, "a field reads shifted down");
