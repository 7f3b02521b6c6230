// SPDX-License-Identifier: LicenseRef-Proprietary
// The decimal number at the start of a written text, as the target's kernel
// parses it. Its parse yields a long, which is 32 bits on the target, so
// the result is taken as 32 bits at once: a number past that range wraps
// here just as it does there.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

static inline s32 parse_s32(const char *text) {
    constexpr unsigned int kDecimal = 10;
    return static_cast<s32>(zk_simple_strtol(text, nullptr, kDecimal));
}

}  // namespace zorv
