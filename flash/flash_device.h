// SPDX-License-Identifier: LicenseRef-Proprietary
// The flash0 character device: its ioctl answers the SPI flash's
// identification value and identification record.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

constexpr s32 kFlashCmdMajor = 200;
constexpr unsigned int kFlashMinors = 256;

// ioctl commands: plain numbers, no direction or size encoding.
constexpr unsigned int FLASH_CMD_GET_ID = 1;
constexpr unsigned int FLASH_CMD_GET_DATA = 2;

// Status written back by both commands.
constexpr s32 kFlashStatusOk = 0;
constexpr s32 kFlashStatusFailed = 1;

// The ioctl's argument, in the caller's memory, as 32-bit user space lays
// it out: buffer addresses are 32 bits, fields little-endian.
struct flash_cmd_arg {
    u32 id_buf;  // 3 bytes: the id, most significant byte first
    u32 data_buf;  // 64 bytes: the record
    u32 reserved;  // never read, never written
    s32 status;  // 0 success, 1 failure
};

static_assert(ZK_OFFSETOF(flash_cmd_arg, id_buf) == 0, "flash_cmd_arg layout");
static_assert(ZK_OFFSETOF(flash_cmd_arg, data_buf) == 4, "flash_cmd_arg layout");
static_assert(ZK_OFFSETOF(flash_cmd_arg, reserved) == 8, "flash_cmd_arg layout");
static_assert(ZK_OFFSETOF(flash_cmd_arg, status) == 12, "flash_cmd_arg layout");
static_assert(sizeof(flash_cmd_arg) == 16, "flash_cmd_arg layout");

extern s32 flash_cmd_major;
extern const zk_file_operations flash_cmd_fops;

// Always 0 for a command it does not know; -EFAULT when a copy from or to
// the caller's memory fails (nothing further is written then).
long flash_cmd_ioctl(zk_file *file, unsigned int cmd, unsigned long arg);

}  // namespace zorv
