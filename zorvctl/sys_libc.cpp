// SPDX-License-Identifier: LicenseRef-Proprietary
// The system calls through the C library (the host's, or musl on the board).
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "zorvctl/sys.h"

namespace zorvctl {
namespace sys {

// Wraps the C library's calls so that a failure comes back as a negative errno instead of -1 plus
// a global. Callers need just the sign of one result to tell a count or descriptor from an error.
long open_read(const char *path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

long open_write(const char *path) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

long read(int fd, void *buf, usize n) {
    ssize_t r;
    // A signal that arrives before any byte moved gives EINTR; the call is then simply made again.
    do r = ::read(fd, buf, n);
    while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : r;
}

long write(int fd, const void *buf, usize n) {
    ssize_t r;
    do r = ::write(fd, buf, n);
    while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : r;
}

void close(int fd) { ::close(fd); }

long ioctl(int fd, unsigned long cmd, void *arg) {
    int r = ::ioctl(fd, cmd, arg);
    return r < 0 ? -errno : r;
}

u8 *low_memory(usize n) {
    // Mapped once and kept: each successful call returns the same page, so a new use overwrites
    // the last one.
    static u8 *page = nullptr;
    if (!page) {
#ifdef MAP_32BIT
        int low = MAP_32BIT;
#else
        int low = 0;
#endif
        void *p =
            mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | low, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        page = static_cast<u8 *>(p);
    }
    // Without MAP_32BIT the page may lie anywhere, so its address is checked here.
    if (n > 4096 || reinterpret_cast<uintptr_t>(page) > 0xFFFFFFFFu - n) return nullptr;
    return page;
}

}  // namespace sys
}  // namespace zorvctl
