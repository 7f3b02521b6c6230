// SPDX-License-Identifier: LicenseRef-Proprietary
// The console's kernel in zorv-sim: a simulated board with the module
// loaded into the simulated kernel (sim/sim.h).
#include "tools/backend.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "hw/access_line.h"
#include "hw/command_shell.h"

namespace console {
namespace {

// Accesses the console makes itself are neither traced nor counted.
thread_local bool t_console_access = false;

// The simulated kernel around the console's board, for the hw commands.
class ConsoleHost final : public hw::CommandHost {
public:
    explicit ConsoleHost(sim::Sim &sim) : CommandHost(sim.board_unlocked()), sim_(sim) {}

    // The flag is up only while fn runs, and the lambda in SimBackend::set_trace tests it to drop
    // fn's own accesses. Being thread_local, it hides nothing that another thread does to the
    // board at the same time.
    void with_board(BoardFn fn, void *ctx) override {
        sim_.with_board([&](hw::Board &b) {
            t_console_access = true;
            fn(b, ctx);
            t_console_access = false;
        });
    }
    hw::u64 busy_delay_ns() override { return sim_.busy_delay_ns(); }
    hw::u64 longest_irq_off_ns() override { return sim_.longest_irq_off_ns(); }
    void reset_time_stats() override { sim_.reset_time_stats(); }

    bool netdev_exists(const char *name) override { return sim_.netdev_exists(name); }
    bool netdev_carrier(const char *name) override { return sim_.netdev_carrier(name); }
    long netdev_add(const char *name, bool running) override {
        // The simulator's call gives no result to pass on, so this reports success.
        sim_.netdev_add(name, running);
        return 0;
    }
    void netdev_remove(const char *name) override { sim_.netdev_remove(name); }
    long netdev_set_running(const char *name, bool running) override {
        sim_.netdev_set_running(name, running);
        return 0;
    }

    bool hooks_installed() override { return sim_.hooks_installed(); }
    int call_is_switch0_member(hw::u32 port) override { return sim_.call_is_switch0_member(port); }
    int call_get_switch0_pvid() override { return sim_.call_get_switch0_pvid(); }

    bool holds_objects() override { return true; }
    void object_hold(hw::u32 nth) override { sim_.hold_object_reference(static_cast<int>(nth)); }
    ObjectHold object_hold_status() override {
        const sim::ObjectHold h = sim_.object_hold();
        return ObjectHold{static_cast<hw::u32>(h.hold_nth), h.last};
    }

    long read_file(const char *path, hw::u8 *buf, hw::size_t cap) override {
        // Opening a stream need not set errno. Clearing it first keeps an older error from being
        // reported as this one, and a failure that leaves it at 0 becomes -EIO.
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) return errno ? -errno : -EIO;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // At most cap bytes are copied, but the full file size is returned. A 10-byte file read
        // with cap 4 copies 4 bytes and returns 10, so a result above cap tells the caller the
        // buffer holds only the beginning.
        memcpy(buf, bytes.data(), bytes.size() < cap ? bytes.size() : cap);
        return static_cast<long>(bytes.size());
    }
    const char *error_text(long negative_errno) override {
        return std::strerror(static_cast<int>(-negative_errno));
    }

private:
    sim::Sim &sim_;
};

class SimUserMemory final : public UserMemory {
public:
    explicit SimUserMemory(sim::UserMemory &m) : m_(m) {}
    uint32_t map(uint32_t size) override { return m_.map(size); }
    void unmap(uint32_t addr) override { m_.unmap(addr); }
    bool poke(uint32_t addr, const void *src, uint32_t n) override { return m_.poke(addr, src, n); }
    bool peek(uint32_t addr, void *dst, uint32_t n) const override { return m_.peek(addr, dst, n); }

private:
    sim::UserMemory &m_;
};

class SimBackend final : public Backend {
public:
    explicit SimBackend(const sim::BoardConfig &config)
        : sim_(config), host_(sim_), shell_(host_), user_(sim_.user()) {}
    ~SimBackend() override {
        // The sink goes first: unloading may still touch the board, and the caller's sink may
        // refer to things that are already gone.
        sim_.set_trace(nullptr);
        // Stop the module's thread before the board goes away.
        if (sim_.loaded()) sim_.unload();
    }

    int load() override { return sim_.load(); }
    int unload() override { return sim_.unload(); }
    bool loaded() override { return sim_.loaded(); }
    ModuleInfo modinfo() override {
        sim::ModuleInfo i = sim_.modinfo();
        // Filled by position, so this order must match the field order of the console's
        // ModuleInfo.
        return {i.name, i.license, i.vermagic, i.depends, i.parameters};
    }

    std::string cat(const std::string &path, long *rc) override { return sim_.cat(path, rc); }
    long write(const std::string &path, const std::string &data) override {
        return sim_.write(path, data);
    }
    bool exists(const std::string &path) override { return sim_.exists(path); }
    bool is_dir(const std::string &path) override { return sim_.is_dir(path); }
    std::vector<DirEntry> ls(const std::string &dir) override {
        std::vector<DirEntry> out;
        for (const sim::DirEntry &e : sim_.ls(dir)) out.push_back({e.name, e.is_dir, e.mode});
        return out;
    }

    int mknod(const std::string &path, unsigned major, unsigned minor) override {
        return sim_.mknod(path, major, minor);
    }
    int open(const std::string &path) override { return sim_.open(path); }
    long ioctl(int fd, unsigned cmd, uint32_t arg) override { return sim_.ioctl(fd, cmd, arg); }
    int close(int fd) override { return sim_.close(fd); }
    UserMemory &user() override { return user_; }

    void sleep_ms(uint64_t ms) override { sim_.sleep_ms(ms); }
    void tick(uint64_t jiffies) override { sim_.tick(jiffies); }

    std::vector<LogLine> dmesg() override {
        std::vector<LogLine> out;
        for (const sim::LogLine &l : sim_.dmesg()) out.push_back({l.level, l.text});
        return out;
    }
    void dmesg_clear() override { sim_.dmesg_clear(); }

    // The same shell_ serves each call, and it reaches the simulated board through host_, so what
    // a hw command does inside with_board stays out of the trace.
    HwAnswer run_hw(const std::vector<std::string> &words) override {
        return run_hw_line(shell_, words);
    }
    // Runs in whichever thread made the access: the console's or the monitor's.
    void set_trace(std::function<void(const std::string &line)> sink) override {
        // Calling an empty std::function throws, so an empty sink is turned into no trace at all
        // instead of being wrapped in the lambda below.
        if (!sink) {
            sim_.set_trace(nullptr);
            return;
        }
        // The sink is captured by value, so the lambda keeps its own copy after this call returns.
        // Whatever the sink itself refers to must live until the trace is replaced or cleared.
        sim_.set_trace([sink](const hw::Access &a) {
            // This runs in the accessing thread, so it reads the flag that the same thread set in
            // with_board.
            if (t_console_access) return;
            char line[128];
            hw::TextBuffer text(line, sizeof line);
            hw::put_access_line(text, a);
            sink(std::string(text.text(), text.length()));
        });
    }

    // Not part of the Backend interface, so it has to be called while the object is still held as
    // a SimBackend. Only "kobject-add" uses nth, and a name that matches none of the branches arms
    // nothing.
    void arm(const Fault &f) {
        if (f.what == "kobject-add")
            sim_.fail_kobject_add(f.nth);
        else if (f.what == "proc")
            sim_.fail_proc_create();
        else if (f.what == "chrdev")
            sim_.take_chrdev_major(200);
        else if (f.what == "kthread")
            sim_.fail_kthread_create();
    }

private:
    // The order of these members matters: host_ and user_ are built from sim_, and shell_ from
    // host_. Members are constructed in declaration order and destroyed in reverse, so sim_
    // outlives those that refer to it.
    sim::Sim sim_;
    ConsoleHost host_;
    hw::CommandShell shell_;
    SimUserMemory user_;
};

}  // namespace

// The faults are armed before the caller gets the backend, and nothing here calls load(), so they
// are in place for the first load. The error string is left untouched and the result is never
// null.
std::unique_ptr<Backend> make_world_backend(const WorldOptions &options, std::string *) {
    std::unique_ptr<SimBackend> b(new SimBackend(options.config));
    for (const Fault &f : options.faults) b->arm(f);
    return b;
}

}  // namespace console
