// SPDX-License-Identifier: LicenseRef-Proprietary
// Kernel error numbers, the one set for the module, the simulated kernel and
// the tests. These low numbers are the same on every architecture Linux
// runs on.
#pragma once

#define ZK_EPERM 1
#define ZK_ENOENT 2
#define ZK_EINTR 4
#define ZK_EIO 5
#define ZK_ENXIO 6
#define ZK_EBADF 9
#define ZK_EAGAIN 11
#define ZK_ENOMEM 12
#define ZK_EACCES 13
#define ZK_EFAULT 14
#define ZK_EBUSY 16
#define ZK_EEXIST 17
#define ZK_ENODEV 19
#define ZK_ENOTDIR 20
#define ZK_EISDIR 21
#define ZK_EINVAL 22
#define ZK_ENOTTY 25
#define ZK_ESPIPE 29
