#include "flash/flash_device.h"

namespace zorv {

s32 flash_cmd_major = kFlashCmdMajor;

static long flash_cmd_ioctl(zk_file *, unsigned int, unsigned long) { return 0; }

const zk_file_operations flash_cmd_fops = {flash_cmd_ioctl};

}  // namespace zorv
