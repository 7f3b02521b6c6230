// SPDX-License-Identifier: LicenseRef-Proprietary
#include "core/board_identity.h"

#include "core/port_table.h"
#include "platform/host.h"
#include "platform/string.h"

namespace zorv {

s32 board_type = kIdentityUnknown;
s32 board_rev_major = kIdentityUnknown;
s32 board_rev_minor = kIdentityUnknown;

namespace {

struct variant_code {
    const char *code;
    s32 rev_major;
};

// Compared in this order; the first exact match wins.
constexpr variant_code kVariants[] = {
    {"k70", kBoardRevK70},
    {"k71", kBoardRevK71},
    {"k72", kBoardRevK72},
};

}  // namespace

void reset_board_identity() {
    board_type = kIdentityUnknown;
    board_rev_major = kIdentityUnknown;
    board_rev_minor = kIdentityUnknown;
    plat_attr = nullptr;
}

bool identify_board() {
    // The comparison stops at the first differing byte, at the latest at the
    // known code's NUL, so it never reads past the record's code field.
    for (const variant_code &v : kVariants) {
        if (zk_strcmp(zorv_bd_g.board_code, v.code) == 0) {
            board_type = kBoardType;
            board_rev_major = v.rev_major;
            board_rev_minor = static_cast<s32>(zorv_bd_g.board_rev);
            break;
        }
    }

    // The table follows from the integers, not from the code itself.
    if (board_type != kBoardType) return false;
    if (board_rev_major == kBoardRevK70) {
        plat_attr = &plat_attr_k70;
        return true;
    }
    if (board_rev_major < kBoardRevK70 || board_rev_major > kBoardRevK72) return false;
    plat_attr = &plat_attr_k71;
    return true;
}

}  // namespace zorv
