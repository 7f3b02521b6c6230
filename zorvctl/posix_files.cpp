// SPDX-License-Identifier: LicenseRef-Proprietary
#include "zorvctl/posix_files.h"

#include "zorvctl/sys.h"

namespace zorvctl {
namespace {

// The flash_cmd_arg record as 32-bit user space lays it out, then the two
// buffers it points at.
constexpr usize kRecIdBuf = 0, kRecDataBuf = 4, kRecReserved = 8, kRecStatus = 12;
// The area holds the record at bytes 0 to 15, the id at 16 to 18 and the data at 32 to 95, 96
// bytes in all.
constexpr usize kIdAt = 16, kDataAt = 32, kAreaSize = kDataAt + sizeof(FlashArg{}.data);
constexpr long kENoMem = 12;

// Stores the low byte first, one byte at a time, so neither alignment nor the host's byte order
// matters.
void put_le32(u8 *p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

u32 le32(const u8 *p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// Drops the upper half of a 64-bit address, which loses nothing only for memory below 4 GiB; hence
// the call to sys::low_memory() in ioctl().
u32 addr32(const u8 *p) { return static_cast<u32>(reinterpret_cast<unsigned long>(p)); }

}  // namespace

long PosixFiles::read_file(const char *path, char *buf, usize cap) {
    long fd = sys::open_read(path);
    if (fd < 0) return fd;
    usize have = 0;
    // One read may return fewer bytes than asked, so this goes on until end of file or a full
    // buffer. A full buffer does not tell whether more followed.
    while (have < cap) {
        long n = sys::read(static_cast<int>(fd), buf + have, cap - have);
        if (n < 0) {
            sys::close(static_cast<int>(fd));
            return n;
        }
        if (n == 0) break;
        have += static_cast<usize>(n);
    }
    sys::close(static_cast<int>(fd));
    return static_cast<long>(have);
}

long PosixFiles::write_file(const char *path, const char *data, usize len) {
    long fd = sys::open_write(path);
    if (fd < 0) return fd;
    long n = sys::write(static_cast<int>(fd), data, len);
    sys::close(static_cast<int>(fd));
    return n;
}

long PosixFiles::ioctl(const char *path, unsigned cmd, FlashArg &arg) {
    u8 *area = sys::low_memory(kAreaSize);
    if (!area) return -kENoMem;
    long fd = sys::open_read(path);
    if (fd < 0) return fd;
    put_le32(area + kRecIdBuf, addr32(area + kIdAt));
    put_le32(area + kRecDataBuf, addr32(area + kDataAt));
    put_le32(area + kRecReserved, arg.reserved);
    put_le32(area + kRecStatus, arg.status);
    for (usize i = 0; i < sizeof arg.id; ++i) area[kIdAt + i] = arg.id[i];
    for (usize i = 0; i < sizeof arg.data; ++i) area[kDataAt + i] = arg.data[i];
    long rc = sys::ioctl(static_cast<int>(fd), cmd, area);
    sys::close(static_cast<int>(fd));
    // Copied back whatever rc says, so the caller sees the record's status after a failed call
    // too.
    arg.reserved = le32(area + kRecReserved);
    arg.status = le32(area + kRecStatus);
    for (usize i = 0; i < sizeof arg.id; ++i) arg.id[i] = area[kIdAt + i];
    for (usize i = 0; i < sizeof arg.data; ++i) arg.data[i] = area[kDataAt + i];
    return rc;
}

void PosixOutput::write(int stream, const char *text, usize len) {
    while (len) {
        long n = sys::write(stream, text, len);
        // A failed or zero-length write ends the output without a report. Stopping on 0 also keeps
        // the loop from running forever.
        if (n <= 0) return;
        text += n;
        len -= static_cast<usize>(n);
    }
}

}  // namespace zorvctl
