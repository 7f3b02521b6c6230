// A powered board on the heap (the models hold several hundred KiB of
// register storage) and a recorder that keeps every access the board shows
// its observer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hw/board.h"

namespace hwtest {

struct Recorder {
    std::vector<hw::Access> seen;
    static void observe(void *ctx, const hw::Access &a) {
        static_cast<Recorder *>(ctx)->seen.push_back(a);
    }
};

inline std::unique_ptr<hw::Board> powered(hw::Variant v) {
    auto b = std::make_unique<hw::Board>();
    b->power_on(v);
    return b;
}

inline const char *name_of(hw::Variant v) { return hw::variant_code(v); }

}  // namespace hwtest
