// SPDX-License-Identifier: LicenseRef-Proprietary
// The board-data record that the platform's board-support code exports.
// Its byte offsets are an interface with that code; the module only reads it.
#pragma once

#include "platform/types.h"

#define ZK_BOARD_SERIAL_LEN 32  // offsets 10 to 41
#define ZK_BOARD_CODE_LEN 86  // offsets 42 to 127

struct board_data {
    u8 reserved0[2];
    u8 mac_addr_base[6];
    u16 board_rev;  // CPU byte order
    char board_serial_number[ZK_BOARD_SERIAL_LEN];
    char board_code[ZK_BOARD_CODE_LEN];
    u8 curr_kern_idx;
    u8 reserved129[127];
};

static_assert(ZK_OFFSETOF(board_data, mac_addr_base) == 2, "board-data layout");
static_assert(ZK_OFFSETOF(board_data, board_rev) == 8, "board-data layout");
static_assert(ZK_OFFSETOF(board_data, board_serial_number) == 10, "board-data layout");
static_assert(ZK_OFFSETOF(board_data, board_code) == 42, "board-data layout");
static_assert(ZK_OFFSETOF(board_data, curr_kern_idx) == 128, "board-data layout");
static_assert(sizeof(board_data) == 256, "board-data layout");
