// SPDX-License-Identifier: LicenseRef-Proprietary
// A powered board on the heap: the models hold several hundred KiB of
// register storage. support/bus_recorder.h records what it shows its
// observer.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "hw/board.h"
#include "support/bus_recorder.h"

namespace hwtest {

inline std::unique_ptr<hw::Board> powered(hw::Variant v) {
    auto b = std::make_unique<hw::Board>();
    b->power_on(v);
    return b;
}

inline const char *name_of(hw::Variant v) { return hw::variant_code(v); }

}  // namespace hwtest
