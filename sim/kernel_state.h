// SPDX-License-Identifier: LicenseRef-Proprietary
// Internal state of the userspace kernel, shared by the files of sim/.
//
// There is one simulated kernel per process (the module's storage is
// static), so its parts are process-wide objects; a Sim resets them when it
// boots and when it goes away.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "hw/board.h"
#include "platform/errno.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace sim {
namespace detail {

constexpr size_t kPageSize = ZK_PAGE_SIZE;

// ---- printk ------------------------------------------------------------------

void log_line(int level, const std::string &text);
void log_reset();
std::vector<LogLine> log_snapshot();

// ---- the file tree (/sys, /proc, /dev) ----------------------------------------

enum class NodeKind { Dir, SysfsFile, ProcFile, DevNode };

struct Node {
    std::string name;
    NodeKind kind = NodeKind::Dir;
    unsigned mode = 0755;
    Node *parent = nullptr;
    std::vector<std::shared_ptr<Node>> children;  // creation order
    bool removed = false;  // unlinked; open files see -ENODEV
    zk_kobject *kobj = nullptr;  // directory of an object, or a file's object
    zk_attribute *attr = nullptr;  // sysfs file
    zk_proc_dir_entry *pde = nullptr;  // /proc file
    unsigned major = 0, minor = 0;  // device node
};

struct Tree {
    std::mutex mu;  // the shape of the tree and the object table
    // Handler calls hold this shared; removing files holds it exclusively,
    // so a file never goes away under a running show or store.
    std::shared_mutex active;
    std::shared_ptr<Node> root;
};
Tree &tree();

void tree_reset();
std::vector<std::string> split_path(const std::string &path);
// Caller holds tree().mu.
std::shared_ptr<Node> lookup_locked(const std::string &path);
std::shared_ptr<Node> child_locked(Node *dir, const std::string &name);
std::shared_ptr<Node> add_child_locked(Node *dir, const std::string &name, NodeKind kind,
                                       unsigned mode);
// Unlinks `node` and everything below it; objects whose directory goes with
// it stay in the object table without one.
void remove_node_locked(Node *node);

// The module's own directory.
void module_dir_create(const std::string &name);
void module_dir_remove();
bool module_dir_present();

// Kernel objects tracked by address.
struct KObj {
    zk_kobj_type *ktype = nullptr;
    int refs = 0;
    std::string name;
    Node *dir = nullptr;  // null while not in sysfs
    bool added = false;
    zk_kobject *parent = nullptr;  // a tracked object, or null
};
// Caller holds tree().mu.
KObj *kobj_find_locked(zk_kobject *kobj);
void kobj_reset();
int kobj_live_count();

// Another holder of one of the module's objects: a reference on the Nth
// object each load initialises (0: none), let go of once the module waits
// for a release (as the in-kernel board model does, from its own context).
void kobj_hold_nth(int nth);
ObjectHold kobj_hold_counts();
void kobj_load_begins();  // the count of initialised objects starts again
void kobj_module_waits();  // the module is about to wait for a release
// The module's storage goes (after its exit, or a failed init): every object
// of the module not yet released is counted, and a held one is let go of.
void kobj_module_storage_freed();

// ---- fault injection ---------------------------------------------------------

struct Faults {
    std::mutex mu;
    int kobject_add_countdown = 0;  // 0: none armed
    int kobject_add_err = 0;
    bool proc_create = false;
    bool kthread_create = false;
};
Faults &faults();

// ---- procfs ------------------------------------------------------------------

void proc_reset();
int proc_live_count();

// ---- open files -------------------------------------------------------------

struct OpenFile;
int file_open(const std::string &path, bool rd, bool wr, std::unique_ptr<OpenFile> &out);
long file_read(OpenFile &f, std::string &out, size_t count);
long file_write(OpenFile &f, const std::string &data);
long file_lseek(OpenFile &f, long offset);
long file_ioctl(OpenFile &f, unsigned cmd, unsigned long arg);
void file_close(std::unique_ptr<OpenFile> &f);

// ---- character devices --------------------------------------------------------

struct ChrdevRegion {
    unsigned major, baseminor, count;
    std::string name;
    const zk_file_operations *fops;
    bool module_owned;
};
struct Chrdevs {
    std::mutex mu;
    std::vector<ChrdevRegion> regions;
};
Chrdevs &chrdevs();
void chrdev_reset();
int chrdev_module_count();
void chrdev_take_major(unsigned major);

// ---- the module's life -----------------------------------------------------------

struct ModuleState {
    std::mutex mu;
    bool live = false;  // initialising or loaded: a device open may pin it
    bool loaded = false;
    int refs = 0;  // open device files of the module
    std::function<void()> exit;
    // Times the module's memory went: each unload, each failed init.
    std::atomic<u64> frees{0};
};
ModuleState &module_state();
bool module_try_get();
void module_put();

// ---- scheduling, the virtual clock, CPU state --------------------------------------

u64 initial_jiffies(unsigned hz);
u64 msecs_to_jiffies(u64 ms, unsigned hz);
void sched_reset(unsigned hz, u64 jiffies);
void sched_set_jiffies(u64 value);
u64 sched_jiffies();
unsigned sched_hz();
void sched_tick(u64 jiffies);
void sched_wait_idle();
// Stops every thread still alive (destructor, failed boots).
void sched_stop_all();
void sched_join_all();
int sched_live_threads();
std::vector<std::string> sched_live_thread_names();

struct TimeStats {
    std::atomic<u64> sleep_violations{0};
    std::atomic<u64> longest_irq_off_ns{0};
    std::atomic<u64> busy_delay_ns{0};
};
TimeStats &time_stats();
// The kernel's might_sleep check: true (and logged, counted) when the caller
// holds a spinlock or has interrupts off, where sleeping is a bug.
bool might_sleep_violated();
// Modeled time spent by the calling thread (busy delays and bus accesses).
void cpu_add_time(u64 ns);
// Back to storage that no spin_lock_init has seen: taking it is a fault.
void spinlock_reset_global(zk_spinlock *lock);

// ---- the receive path and its grace period (synchronize_net) --------------------

// A section of the Ethernet driver's receive path: the ticket of its entry.
u64 rx_section_enter();
void rx_section_exit(u64 ticket);
// Called, in the waiting thread, as each grace period begins to wait, with
// the number of sections it waits for; null: none.
void grace_period_set_observer(std::function<void(int callers)> fn);
// Called, in the waiting thread, when a grace period finds a section it
// waits for still running and goes to sleep on it; null: none.
void grace_period_set_blocked_observer(std::function<void()> fn);

// ---- host side ----------------------------------------------------------------

struct Host {
    std::mutex bus;  // the host drivers serialise single accesses
    std::unique_ptr<hw::Board> board;
    std::mutex trace_mu;
    std::function<void(const hw::Access &)> trace;
};
Host &host();
void host_boot(const BoardConfig &config);
void host_shutdown();
void host_set_trace(std::function<void(const hw::Access &)> fn);
void fill_board_record(const BoardConfig &config, u8 *record);

// ---- netdevs ----------------------------------------------------------------------

void netdev_reset(hw::Variant variant);
int netdev_refs();
void netdev_add(const std::string &name, bool running);
void netdev_remove(const std::string &name);
bool netdev_set_running(const std::string &name, bool running);
bool netdev_exists(const std::string &name);
bool netdev_carrier(const std::string &name);

// ---- user memory ------------------------------------------------------------------

UserMemory &user_memory();
void user_memory_reset();

}  // namespace detail
}  // namespace sim
