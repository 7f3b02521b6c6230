// SPDX-License-Identifier: LicenseRef-Proprietary
// The PHY/switch ownership word: a cooperative marker other kernel code and
// user space agree on. 0 is free; any other value names the owner. Nothing
// in this module consults it.
#pragma once

#include "platform/types.h"

namespace zorv {

extern volatile s32 _sw_lock;

// Back to free; start-up does this whatever the word held.
void sw_lock_reset();

}  // namespace zorv

extern "C" {

// Takes the word for `owner` when it is free; returns what it held before
// (0: the caller owns it now). Never waits.
s32 ath_phy_sw_lock(s32 owner);

// Frees the word, whoever holds it.
void ath_phy_sw_unlock(void);
}
