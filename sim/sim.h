// SPDX-License-Identifier: LicenseRef-Proprietary
// The userspace kernel: a simulated board with the module loaded into a
// simulated 3.10 kernel. Tests and the board console drive the module only
// through what a user or another driver has on the real board: files, the
// device node, the clock, the log, network devices, and the hardware side.
//
// One Sim is live per process at a time (the module's storage is static).
//
// The clock starts where the kernel starts its jiffies: 300 seconds before
// the low 32 bits wrap. Environment: ZORV_SIM_PRINTK=1 echoes every log
// record to stderr; ZORV_SIM_ABORT_ON_ATOMIC_SLEEP=1 aborts at the first
// sleep made with a spinlock held or interrupts off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/command_host.h"

namespace sim {

struct BoardConfig {
    hw::Variant variant = hw::Variant::K71;
    std::string board_code;  // empty: the variant's own code ("k70", "k71", "k72")
    std::string serial = "ZV71A0001234";
    uint8_t mac[6] = {0x00, 0x1c, 0x7e, 0x10, 0x20, 0x30};
    uint16_t rev = 3;
    uint8_t kern_idx = 1;
    uint32_t cpu_id = 0x0001992f;
    unsigned hz = 100;
    bool raw_serial = false;  // store `serial` without a terminating NUL when it fills its field
    // The whole 256-byte board-data record, byte for byte, as a board's
    // support code might hold it; when given, the record fields above
    // (code, serial, MAC, revision, kernel index) are not used.
    std::vector<uint8_t> record;
};

struct LogLine {
    int level;  // printk level 0..7, or -1 when the line carried none
    std::string text;
};

struct DirEntry {
    std::string name;
    bool is_dir;
    unsigned mode;  // permission bits of a file, 0755 for a directory
    bool is_device = false;  // a node made with mknod
    unsigned major = 0, minor = 0;
};

struct ModuleInfo {
    std::string name, license, vermagic, depends;
    std::vector<std::string> parameters;
};

// What a failed or finished module life left behind in the kernel.
struct Leftovers {
    int kobjects = 0;  // objects still in the tree under the module
    int proc_entries = 0;  // /proc files of the module
    int chrdevs = 0;  // registered majors of the module
    int threads = 0;  // kthreads not yet stopped/ended
    bool hooks_set = false;
    int netdev_refs = 0;  // references taken with dev_get_by_name and not dropped
    bool any() const {
        return kobjects || proc_entries || chrdevs || threads || hooks_set || netdev_refs;
    }
};

// The second holder of one of the module's objects (Sim::hold_object_reference).
struct ObjectHold {
    using Outcome = hw::CommandHost::HoldOutcome;  // what the console's hw object shows
    int hold_nth = 0;
    Outcome last = Outcome::NotReached;  // of the last load that reached the Nth object
    bool held = false;  // the reference is still ours
    uint64_t waited = 0;  // let go of while the module waited for a release
    uint64_t outlived = 0;  // module objects not released when its storage went
};

class UserMemory;

class Sim {
public:
    explicit Sim(const BoardConfig &config = BoardConfig());
    ~Sim();
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    const BoardConfig &config() const;

    // ---- module loader (3.10 rules: negative init fails the load, positive
    // warns and keeps the module loaded) ----
    int load();  // init's result; also the result the loader reports
    int unload();  // 0, -ENOENT when not loaded, -EBUSY while the device is open
    bool loaded() const;
    ModuleInfo modinfo() const;
    // The loader with a stand-in module: `init` runs in module context as
    // the module's start-up would, `exit` at unload. For exercising the
    // kernel itself without the module's code.
    int load_with(std::function<int()> init, std::function<void()> exit = nullptr);

    // ---- files: sysfs and procfs (results are byte counts or -errno) ----
    long read(const std::string &path, std::string &out, size_t count = 4096, long offset = 0);
    // Whole file as `cat` reads it; -errno in *rc when given.
    std::string cat(const std::string &path, long *rc = nullptr);
    // One write(2): a sysfs store sees at most a page less one byte.
    long write(const std::string &path, const std::string &data);
    long lseek(const std::string &path, long offset);  // position a fresh open; -errno on error
    bool exists(const std::string &path) const;
    bool is_dir(const std::string &path) const;
    std::vector<DirEntry> ls(const std::string &dir) const;  // in creation order

    // ---- character devices ----
    int mknod(const std::string &path, unsigned major, unsigned minor);
    int open(const std::string &path);  // fd, or -errno
    long ioctl(int fd, unsigned cmd, unsigned long arg);
    int close(int fd);
    UserMemory &user();

    // ---- time: the virtual clock; kthreads run their cycles as it passes ----
    void tick(uint64_t jiffies);
    void sleep_ms(uint64_t ms);
    uint64_t jiffies() const;
    void set_jiffies(uint64_t value);  // before load only: test wrap-around
    unsigned hz() const;

    // ---- kernel log ----
    std::vector<LogLine> dmesg() const;
    void dmesg_clear();

    // ---- network devices of the initial namespace ----
    void netdev_add(const std::string &name, bool running = true);
    void netdev_remove(const std::string &name);
    void netdev_set_running(const std::string &name, bool running);
    bool netdev_exists(const std::string &name) const;
    bool netdev_carrier(const std::string &name) const;

    // ---- fault injection ----
    void fail_kobject_add(int nth, int err = -12);  // the nth add from now (1-based)
    void fail_proc_create();
    void take_chrdev_major(unsigned major);  // another driver holds it
    void fail_kthread_create();

    // ---- the hardware side, under the host drivers' bus lock ----
    void with_board(const std::function<void(hw::Board &)> &fn);
    hw::Board &board_unlocked();  // only while no module thread can run
    // Called for every bus access as it happens (the board's observer);
    // null switches it off. Do not call back into the Sim from `fn`.
    void set_trace(std::function<void(const hw::Access &)> fn);

    // ---- what the kernel noticed ----
    Leftovers leftovers() const;
    std::vector<std::string> thread_names() const;  // kthreads not yet ended, oldest first
    uint64_t atomic_sleep_violations() const;  // sleeps with a spinlock held or irqs off
    uint64_t longest_irq_off_ns() const;  // longest span with local interrupts disabled
    uint64_t busy_delay_ns() const;  // modeled time spent in udelay/mdelay
    void reset_time_stats();

    // The Ethernet driver's side: call the hooks as it would, from its
    // receive path; -1 while the hook is not set. hooks_installed: both are
    // set. `after_load` runs in the receive path between loading the hook
    // and calling it: a driver held up there (an interrupt, a slow CPU).
    bool hooks_installed() const;
    int call_is_switch0_member(unsigned port);
    int call_is_switch0_member(unsigned port, const std::function<void()> &after_load);
    int call_get_switch0_pvid();
    // Hook calls still running when the module's memory went (an unload
    // that did not wait for them): on a real kernel, a call into freed text.
    uint64_t hook_calls_outliving_module() const;
    // Another holder of one of the module's kernel objects: a reference on
    // the Nth object each later load initialises (counted from 1; 0: none),
    // let go of only once the module waits for a release. An object of the
    // module not yet released when the module's storage goes (after its
    // exit or a failed init) is counted as outlived.
    void hold_object_reference(int nth);
    ObjectHold object_hold() const;
    // The network stack's grace period (synchronize_net): `fn` runs in the
    // waiting thread as each one begins, with the number of receive-path
    // callers it waits for, where a test can look at what the module has
    // taken down so far; null switches it off.
    void on_grace_period(std::function<void(int callers)> fn);
    // `fn` runs in the waiting thread when a grace period goes to sleep on a
    // caller still in its receive-path section: from then on, until that
    // caller leaves, the thread that waits cannot go on.
    void on_grace_period_blocked(std::function<void()> fn);

    // The symbols other kernel modules can call.
    int32_t call_ath_phy_sw_lock(int32_t owner);
    void call_ath_phy_sw_unlock();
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

}  // namespace sim
