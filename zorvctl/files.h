// SPDX-License-Identifier: LicenseRef-Proprietary
// The one interface through which zorvctl reaches the board: whole-file
// reads, single writes and the flash0 ioctl, on paths. The board and the VMs
// implement it with system calls, the board console over the simulated
// kernel's files; every command is written against this alone.
#pragma once

namespace zorvctl {

using usize = decltype(sizeof 0);
using u8 = unsigned char;
using u32 = unsigned int;

// What the flash0 ioctl's record points at, as the caller sees it. The back
// end lays the record out for 32-bit user space (id_buf, data_buf,
// reserved, status) in memory it owns, with these contents as the presets,
// and copies back what the driver left.
struct FlashArg {
    u8 id[3];
    u8 data[64];
    u32 reserved;
    u32 status;
};

class Files {
public:
    // The whole file, read until end of file, into buf (at most cap bytes):
    // the byte count, or -errno.
    virtual long read_file(const char *path, char *buf, usize cap) = 0;
    // One write(2) of len bytes, as `echo` makes it: the count the kernel
    // reported, or -errno.
    virtual long write_file(const char *path, const char *data, usize len) = 0;
    // Opens path and runs ioctl cmd on a record built from arg: the ioctl's
    // result, or -errno from the open.
    virtual long ioctl(const char *path, unsigned cmd, FlashArg &arg) = 0;

protected:
    ~Files() = default;
};

// Where a command's text goes: stream 1 results, stream 2 errors.
class Output {
public:
    virtual void write(int stream, const char *text, usize len) = 0;

protected:
    ~Output() = default;
};

}  // namespace zorvctl
