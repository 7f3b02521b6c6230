// SPDX-License-Identifier: LicenseRef-Proprietary
// /proc/octeon_info: the board's identity as seven lines of text, built
// afresh on every open.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

// The processor identification word, read by start-up; 0 before that.
extern u32 cpu_id;

extern const zk_proc_ops board_info_operations;

int board_info_open(zk_inode *inode, zk_file *file);
int board_info_show(zk_seq_file *m, void *v);

}  // namespace zorv
