// SPDX-License-Identifier: LicenseRef-Proprietary
// The system calls with no C library: the static binary for the board
// (mipsel, o32) and for the x86_64 VM. Also the few runtime pieces a C++
// program without a C library needs: the entry point, mem* functions the
// compiler may call, and the pure-virtual trap.
#include "zorvctl/sys.h"

int main(int argc, char **argv);

namespace zorvctl {
namespace sys {
namespace {

#if defined(__mips__)
constexpr long kRead = 4003, kWrite = 4004, kOpen = 4005, kClose = 4006, kIoctl = 4054,
               kExitGroup = 4246;

long syscall3(long n, long a, long b, long c) {
    register long v0 asm("$2") = n;
    register long a0 asm("$4") = a;
    register long a1 asm("$5") = b;
    register long a2 asm("$6") = c;
    register long a3 asm("$7");
    asm volatile("syscall"
                 : "+r"(v0), "=r"(a3)
                 : "r"(a0), "r"(a1), "r"(a2)
                 : "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                   "hi", "lo", "memory");
    // o32: a3 is set on failure and v0 holds the positive errno.
    return a3 ? -v0 : v0;
}
#elif defined(__x86_64__)
constexpr long kRead = 0, kWrite = 1, kOpen = 2, kClose = 3, kIoctl = 16, kExitGroup = 231;

long syscall3(long n, long a, long b, long c) {
    long r;
    asm volatile("syscall" : "=a"(r) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return r;
}
#else
#error "raw system calls: mipsel and x86_64 only"
#endif

constexpr long kORdOnly = 0, kOWrOnly = 1;
constexpr long kEIntr = 4;

long retry(long n, long a, long b, long c) {
    long r;
    do r = syscall3(n, a, b, c);
    while (r == -kEIntr);
    return r;
}

}  // namespace

long open_read(const char *path) { return retry(kOpen, reinterpret_cast<long>(path), kORdOnly, 0); }
long open_write(const char *path) {
    return retry(kOpen, reinterpret_cast<long>(path), kOWrOnly, 0);
}
long read(int fd, void *buf, usize n) {
    return retry(kRead, fd, reinterpret_cast<long>(buf), static_cast<long>(n));
}
long write(int fd, const void *buf, usize n) {
    return retry(kWrite, fd, reinterpret_cast<long>(buf), static_cast<long>(n));
}
void close(int fd) { syscall3(kClose, fd, 0, 0); }
long ioctl(int fd, unsigned long cmd, void *arg) {
    return retry(kIoctl, fd, static_cast<long>(cmd), reinterpret_cast<long>(arg));
}

u8 *low_memory(usize n) {
    // A static binary that is not position independent lives in the low
    // 4 GiB: its data can carry a 32-bit address.
    alignas(16) static u8 area[256];
    unsigned long long at = reinterpret_cast<unsigned long>(area);
    if (n > sizeof area || at > 0xFFFFFFFFull - n) return nullptr;
    return area;
}

[[noreturn]] void exit(int status) {
    for (;;) syscall3(kExitGroup, status, 0, 0);
}

}  // namespace sys
}  // namespace zorvctl

extern "C" {

[[noreturn]] void zorvctl_start(long *sp) {
    int argc = static_cast<int>(sp[0]);
    char **argv = reinterpret_cast<char **>(sp + 1);
    zorvctl::sys::exit(main(argc, argv));
}

void *memcpy(void *dst, const void *src, zorvctl::usize n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    while (n--) *d++ = *s++;
    return dst;
}

void *memmove(void *dst, const void *src, zorvctl::usize n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    if (d < s) {
        while (n--) *d++ = *s++;
    } else {
        while (n--) d[n] = s[n];
    }
    return dst;
}

void *memset(void *dst, int c, zorvctl::usize n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    while (n--) *d++ = static_cast<unsigned char>(c);
    return dst;
}

int memcmp(const void *a, const void *b, zorvctl::usize n) {
    const unsigned char *x = static_cast<const unsigned char *>(a);
    const unsigned char *y = static_cast<const unsigned char *>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y) return *x - *y;
    return 0;
}

void __cxa_pure_virtual() { zorvctl::sys::exit(127); }

}  // extern "C"

#if defined(__mips__)
// The kernel starts the program with argc at the stack pointer.
asm(".text\n"
    ".globl __start\n"
    ".type __start, @function\n"
    ".set push\n"
    ".set noreorder\n"
    "__start:\n"
    "  move $4, $29\n"
    "  li $8, -8\n"
    "  and $29, $29, $8\n"
    "  addiu $29, $29, -16\n"
    "  jal zorvctl_start\n"
    "  nop\n"
    ".set pop\n");
#else
asm(".text\n"
    ".globl _start\n"
    ".type _start, @function\n"
    "_start:\n"
    "  xor %ebp, %ebp\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call zorvctl_start\n"
    "  hlt\n");
#endif
