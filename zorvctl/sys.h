// SPDX-License-Identifier: LicenseRef-Proprietary
// The few system calls the POSIX back end makes, through the C library:
// the system's on the host, musl in the static board and VM builds.
#pragma once

#include "zorvctl/files.h"

namespace zorvctl {
namespace sys {

long open_read(const char *path);  // fd or -errno
long open_write(const char *path);  // an existing file only
long read(int fd, void *buf, usize n);
long write(int fd, const void *buf, usize n);
void close(int fd);
long ioctl(int fd, unsigned long cmd, void *arg);
// n bytes below 4 GiB, where a 32-bit record can point; nullptr if none.
u8 *low_memory(usize n);

}  // namespace sys
}  // namespace zorvctl
