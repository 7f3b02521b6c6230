// The flash0 character device: its ioctl answers the SPI flash's
// identification value and identification record.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

namespace zorv {

constexpr s32 kFlashCmdMajor = 200;
constexpr unsigned int kFlashMinors = 256;

extern s32 flash_cmd_major;
extern const zk_file_operations flash_cmd_fops;

}  // namespace zorv
