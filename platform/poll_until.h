// SPDX-License-Identifier: LicenseRef-Proprietary
// The busy wait of a polled device: read a status word until a bit clears,
// a bounded number of times, with a busy delay after every read that still
// finds it set (the last one included). Each wait keeps its own count,
// delay and report of a time-out.
#pragma once

#include "platform/types.h"

namespace zorv {

// True once a read finds `bit` clear; false after `polls` reads that all
// found it set. `*last` is the last word read (left alone when `polls` is 0).
template <typename Read, typename Delay>
static inline bool poll_until_clear(Read read, u32 bit, u32 polls, Delay delay, u32 *last) {
    for (u32 poll = 0; poll < polls; ++poll) {
        *last = read();
        if ((*last & bit) == 0) return true;
        delay();
    }
    return false;
}

}  // namespace zorv
