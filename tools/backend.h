// SPDX-License-Identifier: LicenseRef-Proprietary
// What the console's commands reach: a kernel with the module, its files
// and device, its log and clock, and the board's hardware side. The
// commands are written once against this; each world supplies its own
// kernel (the simulation, or the real one the console runs on).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim.h"
#include "tools/hw_line.h"

namespace console {

struct DirEntry {
    std::string name;
    bool is_dir;
    unsigned mode;  // permission bits of a file, 0755 for a directory
};

struct LogLine {
    int level;  // printk level 0..7, or -1 when the line carried none
    std::string text;
};

struct ModuleInfo {
    std::string name, license, vermagic, depends;
    std::vector<std::string> parameters;
};

// A 32-bit user address space for ioctl records and buffers.
class UserMemory {
public:
    virtual ~UserMemory() = default;
    virtual uint32_t map(uint32_t size) = 0;  // page-aligned, never at 0
    virtual void unmap(uint32_t addr) = 0;
    virtual bool poke(uint32_t addr, const void *src, uint32_t n) = 0;
    virtual bool peek(uint32_t addr, void *dst, uint32_t n) const = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // ---- the module loader: 0, or -errno as insmod and rmmod report it ----
    virtual int load() = 0;
    virtual int unload() = 0;
    virtual bool loaded() = 0;
    virtual ModuleInfo modinfo() = 0;

    // ---- files (results are byte counts or -errno) ----
    // The whole file as `cat` reads it; -errno in *rc.
    virtual std::string cat(const std::string &path, long *rc) = 0;
    // One write(2).
    virtual long write(const std::string &path, const std::string &data) = 0;
    virtual bool exists(const std::string &path) = 0;
    virtual bool is_dir(const std::string &path) = 0;
    virtual std::vector<DirEntry> ls(const std::string &dir) = 0;

    // ---- character devices ----
    virtual int mknod(const std::string &path, unsigned major, unsigned minor) = 0;
    virtual int open(const std::string &path) = 0;  // fd, or -errno
    virtual long ioctl(int fd, unsigned cmd, uint32_t arg) = 0;
    virtual int close(int fd) = 0;
    virtual UserMemory &user() = 0;

    // ---- time: the module's thread runs its cycles as it passes ----
    virtual void sleep_ms(uint64_t ms) = 0;
    virtual void tick(uint64_t jiffies) = 0;

    // ---- kernel log ----
    virtual std::vector<LogLine> dmesg() = 0;
    virtual void dmesg_clear() = 0;

    // ---- the hardware side ----
    // One `hw` line: words[0] is "hw".
    virtual HwAnswer run_hw(const std::vector<std::string> &words) = 0;
    // Every bus access the module makes, one line each, as it happens;
    // null switches the trace off.
    virtual void set_trace(std::function<void(const std::string &line)> sink) = 0;
    // Hands the sink the accesses made so far: a kernel that keeps them
    // for the reader to take gives them here, before the console prints
    // anything, so they come out where they would as they happen.
    virtual void flush_trace() {}
};

// A kernel service made to fail at the first load.
struct Fault {
    std::string what;  // kobject-add (the nth add), proc, chrdev, kthread
    int nth = 1;
};

struct WorldOptions {
    sim::BoardConfig config;
    bool hz_given = false;  // --hz was given: a real kernel cannot take another rate
    std::vector<Fault> faults;
};

// The console's kernel in this program's world: the simulation for
// zorv-sim, the running kernel for the VM's console. Null, with *refusal
// saying why, when the world cannot honour an option.
std::unique_ptr<Backend> make_world_backend(const WorldOptions &options, std::string *refusal);

}  // namespace console
