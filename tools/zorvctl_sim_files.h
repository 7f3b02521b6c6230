// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl's back end in the board console: the console's kernel's files
// and device, reached as the console's own commands reach them (a relative
// path is taken from the module's directory).
#pragma once

#include <cstring>
#include <string>

#include "sim/sim.h"
#include "tools/backend.h"
#include "tools/paths.h"
#include "zorvctl/files.h"

namespace console {

// Over the console's backend, or over a simulated kernel directly (the
// tool's own tests): both have the same file and device calls.
template <typename Kernel>
class KernelFiles final : public zorvctl::Files {
public:
    explicit KernelFiles(Kernel &k) : kernel_(k) {}

    long read_file(const char *path, char *buf, zorvctl::usize cap) override {
        long rc = 0;
        std::string text = kernel_.cat(resolve_path(path), &rc);
        if (rc < 0) return rc;
        zorvctl::usize n = text.size() < cap ? text.size() : cap;
        std::memcpy(buf, text.data(), n);
        return static_cast<long>(n);
    }

    long write_file(const char *path, const char *data, zorvctl::usize len) override {
        return kernel_.write(resolve_path(path), std::string(data, len));
    }

    long ioctl(const char *path, unsigned cmd, zorvctl::FlashArg &arg) override {
        int fd = kernel_.open(resolve_path(path));
        if (fd < 0) return fd;
        auto &mem = kernel_.user();
        // The record, then the two buffers, in one page of 32-bit user memory.
        constexpr uint32_t kIdAt = 16, kDataAt = 32, kPage = 4096;
        uint32_t area = mem.map(kPage);
        uint8_t rec[16];
        put_le32(rec + 0, area + kIdAt);
        put_le32(rec + 4, area + kDataAt);
        put_le32(rec + 8, arg.reserved);
        put_le32(rec + 12, arg.status);
        mem.poke(area, rec, sizeof rec);
        mem.poke(area + kIdAt, arg.id, sizeof arg.id);
        mem.poke(area + kDataAt, arg.data, sizeof arg.data);
        long rc = kernel_.ioctl(fd, cmd, area);
        kernel_.close(fd);
        mem.peek(area, rec, sizeof rec);
        mem.peek(area + kIdAt, arg.id, sizeof arg.id);
        mem.peek(area + kDataAt, arg.data, sizeof arg.data);
        arg.reserved = le32(rec + 8);
        arg.status = le32(rec + 12);
        mem.unmap(area);
        return rc;
    }

private:
    static void put_le32(uint8_t *p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    static uint32_t le32(const uint8_t *p) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }

    Kernel &kernel_;
};

using SimFiles = KernelFiles<sim::Sim>;

}  // namespace console
