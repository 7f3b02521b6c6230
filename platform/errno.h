// Kernel error numbers used across the platform interface.
#pragma once

#define ZK_EPERM 1
#define ZK_ENOENT 2
#define ZK_EIO 5
#define ZK_EBUSY 16
#define ZK_EEXIST 17
#define ZK_ENODEV 19
#define ZK_EINVAL 22
#define ZK_ENOMEM 12
#define ZK_EFAULT 14
#define ZK_EACCES 13
#define ZK_ENOTTY 25
