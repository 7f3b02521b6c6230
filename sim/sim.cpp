// SPDX-License-Identifier: LicenseRef-Proprietary
// The Sim: boots the simulated board and kernel, loads and unloads the
// module as the 3.10 loader does, and gives tests and the console the
// user's and the other drivers' view of it.
#include "sim/sim.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/module_record.h"
#include "sim/kernel_state.h"
#include "sim/vfs.h"

extern "C" {
// The module's exported ownership functions.
s32 ath_phy_sw_lock(s32 owner);
void ath_phy_sw_unlock(void);
}

namespace sim {
namespace detail {

ModuleState &module_state() {
    static ModuleState m;
    return m;
}

// A reference is granted only while live is set. Sim::unload tests refs and clears live under this
// same mutex, so a caller either gets its reference first and makes the unload return -EBUSY, or
// comes later and is refused. live is already set while init runs, so references can be taken
// before loaded is true.
bool module_try_get() {
    ModuleState &m = module_state();
    std::lock_guard<std::mutex> g(m.mu);
    if (!m.live) return false;
    ++m.refs;
    return true;
}

// Pairs with one successful module_try_get; nothing here checks that the count is above zero.
void module_put() {
    ModuleState &m = module_state();
    std::lock_guard<std::mutex> g(m.mu);
    --m.refs;
}

Faults &faults() {
    static Faults f;
    return f;
}

namespace {

// State of the live Sim, kept in static storage as the module's own state is. The constructor
// resets config and next_fd but not fds, and relies on the previous destructor having emptied the
// map. Numbering starts at 3 because 0 to 2 are the standard streams of a process.
struct Session {
    std::mutex mu;
    BoardConfig config;
    std::map<int, std::unique_ptr<OpenFile>> fds;
    int next_fd = 3;
};

Session &session() {
    static Session s;
    return s;
}

std::atomic<bool> g_live{false};
std::atomic<uint64_t> g_hook_calls_outliving{0};

// The driver's call of a hook, in a section of its receive path. A call
// that loaded the hook before the module's memory went, and returned after,
// ran in freed text on a real kernel.
template <typename Fn, typename... Args>
int call_hook(Fn *const &hook_slot, const std::function<void()> &after_load, Args... args) {
    ModuleState &m = module_state();
    // The section is entered before the hook is loaded, and the slot comes in by reference so that
    // the load happens here and not at the call site. A grace period can then see this caller from
    // before it holds the pointer until after the hook returns.
    const u64 ticket = rx_section_enter();
    // Sampled before the hook is loaded and compared after the call. If frees reads 4 here and 5
    // afterwards, the module's storage went while the hook was in use, and the call is counted.
    // With a null hook nothing was called, so a changed count is ignored.
    const u64 frees = m.frees.load();
    Fn *hook = __atomic_load_n(&hook_slot, __ATOMIC_ACQUIRE);
    if (after_load) after_load();
    const int result = hook ? hook(args...) : -1;
    if (hook && m.frees.load() != frees) {
        g_hook_calls_outliving.fetch_add(1);
        zk_printk("\0010BUG: a hook call was still running when the module's memory went\n");
    }
    // Leaving comes after the comparison of frees. If the section ended first, an unload that had
    // properly waited for this caller could go on and raise frees before the check, and a correct
    // wait would be reported as a bug.
    rx_section_exit(ticket);
    return result;
}

void faults_reset() {
    Faults &f = faults();
    std::lock_guard<std::mutex> g(f.mu);
    f.kobject_add_countdown = 0;
    f.kobject_add_err = 0;
    f.proc_create = false;
    f.kthread_create = false;
}

// Takes the whole map out under the mutex and closes the files after letting it go, so file_close
// does not run with the session locked. From the swap on, the old descriptors give -EBADF.
void close_all_fds() {
    Session &s = session();
    std::map<int, std::unique_ptr<OpenFile>> fds;
    {
        std::lock_guard<std::mutex> g(s.mu);
        fds.swap(s.fds);
    }
    for (auto &kv : fds) file_close(kv.second);
}

// Claims the module under the mutex, runs init without it, then sorts the result: negative undoes
// the load, zero or positive keeps the module. The mutex must be free during init because
// module_try_get locks it and std::mutex is not recursive.
int load_module(const std::function<int()> &init, std::function<void()> exit) {
    ModuleState &m = module_state();
    {
        std::lock_guard<std::mutex> g(m.mu);
        // live without loaded means a load is still under way; loaded without live means an unload
        // is running its exit. Either one refuses a second load.
        if (m.loaded || m.live) return -ZK_EEXIST;
        m.live = true;
    }
    module_dir_create(zk_this_module_record.name);
    // Restarts the count of initialised objects, so that the Nth object to hold is counted from
    // this load's init. It has to come before init runs.
    kobj_load_begins();
    int rc = init ? init() : 0;
    sched_wait_idle();
    if (rc < 0) {
        // The kernel calls no exit after a failed init: what the module left
        // is left, only its directory goes.
        module_dir_remove();
        kobj_module_storage_freed();
        // Raising frees is what tells call_hook that the storage went. live is cleared only after
        // this, which keeps a new load out until the clean-up of the failed one is complete.
        m.frees.fetch_add(1);
        std::lock_guard<std::mutex> g(m.mu);
        m.live = false;
        return rc;
    }
    // An init that returns 5 gets both warnings, leaves the module loaded, and 5 is also what the
    // caller of load sees.
    if (rc > 0) {
        zk_printk(ZK_KERN_WARNING
                  "do_init_module: '%s'->init suspiciously returned %d, it should follow 0/-E "
                  "convention\n",
                  zk_this_module_record.name, rc);
        zk_printk(ZK_KERN_WARNING "do_init_module: loading module anyway...\n");
    }
    std::lock_guard<std::mutex> g(m.mu);
    m.loaded = true;
    // The exit function is stored only once init has succeeded. After a failed init it is dropped
    // with the argument, and unload answers -ENOENT.
    m.exit = std::move(exit);
    return rc;
}

}  // namespace
}  // namespace detail

using namespace detail;

// Everything static is brought back to its starting state before host_boot, because the module
// state, tree, clock and logs outlive any one Sim object.
Sim::Sim(const BoardConfig &config) {
    // exchange returns the old value, so of two constructors racing here exactly one sees false.
    // The destructor clears the flag as its last step, when the shared state may be used again.
    if (g_live.exchange(true)) {
        std::fprintf(stderr, "sim: only one Sim may be live in a process at a time\n");
        std::abort();
    }
    Session &s = session();
    {
        std::lock_guard<std::mutex> g(s.mu);
        s.config = config;
        // A rate of 0 becomes 100. The clock and host_boot below take the session's copy for this
        // reason, not the argument, which may still hold 0.
        if (s.config.hz == 0) s.config.hz = 100;
        s.next_fd = 3;
    }
    log_reset();
    faults_reset();
    g_hook_calls_outliving.store(0);
    grace_period_set_observer(nullptr);
    grace_period_set_blocked_observer(nullptr);
    tree_reset();
    kobj_reset();
    proc_reset();
    chrdev_reset();
    {
        ModuleState &m = module_state();
        std::lock_guard<std::mutex> g(m.mu);
        m.live = m.loaded = false;
        m.refs = 0;
        m.exit = nullptr;
    }
    unsigned hz = session().config.hz;
    sched_reset(hz, initial_jiffies(hz));
    TimeStats &t = time_stats();
    t.sleep_violations = 0;
    t.longest_irq_off_ns = 0;
    t.busy_delay_ns = 0;
    netdev_reset(config.variant);
    user_memory_reset();
    host_boot(session().config);
}

// The order matters: descriptors go first because a device still open would make unload return
// -EBUSY, and the module is unloaded before the remaining threads are stopped and joined. Only
// then are the tables and the tree reset.
Sim::~Sim() {
    close_all_fds();
    if (loaded()) unload();
    sched_stop_all();
    sched_join_all();
    sched_reset(session().config.hz, 0);
    host_shutdown();
    kobj_reset();
    proc_reset();
    chrdev_reset();
    tree_reset();
    g_live.store(false);
}

const BoardConfig &Sim::config() const { return session().config; }

// ---- loader ----

int Sim::load() {
    return load_module([] { return zk_this_module_record.init ? zk_this_module_record.init() : 0; },
                       [] {
                           if (zk_this_module_record.exit) zk_this_module_record.exit();
                       });
}

int Sim::load_with(std::function<int()> init, std::function<void()> exit) {
    return load_module(init, std::move(exit));
}

// Refuses when not loaded or still referenced; otherwise it closes the door to new references,
// runs exit, and clears loaded last. As loaded stays true throughout, a load attempted meanwhile
// gets -EEXIST.
int Sim::unload() {
    ModuleState &m = module_state();
    std::function<void()> exit;
    {
        std::lock_guard<std::mutex> g(m.mu);
        if (!m.loaded) return -ZK_ENOENT;
        if (m.refs > 0) return -ZK_EBUSY;
        m.live = false;  // going: no new device opens
        exit = std::move(m.exit);
        m.exit = nullptr;
    }
    // Run from a local copy with the mutex released, so that exit or a thread it waits for can
    // still call module_put.
    if (exit) exit();
    sched_wait_idle();
    module_dir_remove();
    kobj_module_storage_freed();
    m.frees.fetch_add(1);
    std::lock_guard<std::mutex> g(m.mu);
    m.loaded = false;
    return 0;
}

bool Sim::loaded() const {
    ModuleState &m = module_state();
    std::lock_guard<std::mutex> g(m.mu);
    return m.loaded;
}

ModuleInfo Sim::modinfo() const {
    const zk_module_record &r = zk_this_module_record;
    ModuleInfo info;
    info.name = r.name ? r.name : "";
    info.license = r.license ? r.license : "";
    info.vermagic = r.vermagic ? r.vermagic : "";
    info.depends = r.depends ? r.depends : "";
    return info;
}

// ---- files ----

long Sim::read(const std::string &path, std::string &out, size_t count, long offset) {
    out.clear();
    std::unique_ptr<OpenFile> f;
    int rc = file_open(path, true, false, f);
    if (rc) return rc;
    // An offset of 0 needs no seek. A failed seek leaves its negative result in r, which skips the
    // read and is returned after the file is closed.
    long r = offset ? file_lseek(*f, offset) : 0;
    if (r >= 0) r = file_read(*f, out, count);
    file_close(f);
    return r;
}

// Reads chunk after chunk until a read gives 0 or an error. An error part of the way through
// discards what was already read and returns an empty string. *rc is 0 on success, not the byte
// count.
std::string Sim::cat(const std::string &path, long *rc) {
    constexpr size_t kChunk = 128 * 1024;
    std::string all, part;
    std::unique_ptr<OpenFile> f;
    long r = file_open(path, true, false, f);
    if (r == 0) {
        for (;;) {
            r = file_read(*f, part, kChunk);
            if (r <= 0) break;
            all += part;
        }
        file_close(f);
    }
    if (rc) *rc = r < 0 ? r : 0;
    return r < 0 ? std::string() : all;
}

long Sim::write(const std::string &path, const std::string &data) {
    std::unique_ptr<OpenFile> f;
    int rc = file_open(path, false, true, f);
    if (rc) return rc;
    long r = file_write(*f, data);
    file_close(f);
    return r;
}

long Sim::lseek(const std::string &path, long offset) {
    std::unique_ptr<OpenFile> f;
    int rc = file_open(path, true, false, f);
    if (rc) return rc;
    long r = file_lseek(*f, offset);
    file_close(f);
    return r;
}

bool Sim::exists(const std::string &path) const {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    return lookup_locked(path) != nullptr;
}

bool Sim::is_dir(const std::string &path) const {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    auto n = lookup_locked(path);
    return n && n->kind == NodeKind::Dir;
}

std::vector<DirEntry> Sim::ls(const std::string &dir) const {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    std::vector<DirEntry> out;
    auto n = lookup_locked(dir);
    // A missing path and a path that is not a directory both give an empty list, the same as an
    // empty directory.
    if (!n || n->kind != NodeKind::Dir) return out;
    for (auto &c : n->children)
        out.push_back(DirEntry{c->name, c->kind == NodeKind::Dir, c->mode,
                               c->kind == NodeKind::DevNode, c->major, c->minor});
    return out;
}

// ---- character devices ----

int Sim::mknod(const std::string &path, unsigned major, unsigned minor) {
    Tree &t = tree();
    std::lock_guard<std::mutex> g(t.mu);
    if (lookup_locked(path)) return -ZK_EEXIST;
    std::vector<std::string> parts = split_path(path);
    if (parts.empty() || path[0] != '/') return -ZK_ENOENT;
    // Rebuilds the path without its last component: "/dev/a/b" has the parts dev, a and b, and
    // gives the parent "/dev/a/". The parent must already exist, as no directories are created
    // here.
    std::string parent = "/";
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent += parts[i] + "/";
    auto dir = lookup_locked(parent);
    if (!dir) return -ZK_ENOENT;
    if (dir->kind != NodeKind::Dir) return -ZK_ENOTDIR;
    // Device nodes live on an ordinary file system, not in sysfs or procfs.
    if (parent.rfind("/sys", 0) == 0 || parent.rfind("/proc", 0) == 0) return -ZK_EACCES;
    auto node = add_child_locked(dir.get(), parts.back(), NodeKind::DevNode, 0600);
    node->major = major;
    node->minor = minor;
    return 0;
}

int Sim::open(const std::string &path) {
    std::unique_ptr<OpenFile> f;
    int rc = file_open(path, true, false, f);
    if (rc) {
        // A node without read support still opens for ioctl.
        if (rc != -ZK_EACCES) return rc;
        rc = file_open(path, false, false, f);
        if (rc) return rc;
    }
    Session &s = session();
    std::lock_guard<std::mutex> g(s.mu);
    // Numbers only go up within one Sim, so a closed descriptor is not handed out again and its
    // late use gives -EBADF.
    int fd = s.next_fd++;
    s.fds[fd] = std::move(f);
    return fd;
}

long Sim::ioctl(int fd, unsigned cmd, unsigned long arg) {
    OpenFile *f;
    {
        Session &s = session();
        std::lock_guard<std::mutex> g(s.mu);
        auto it = s.fds.find(fd);
        if (it == s.fds.end()) return -ZK_EBADF;
        f = it->second.get();
    }
    // Called with the session mutex released, so an ioctl that sleeps does not hold up open or
    // close of other descriptors.
    return file_ioctl(*f, cmd, arg);
}

int Sim::close(int fd) {
    std::unique_ptr<OpenFile> f;
    {
        Session &s = session();
        std::lock_guard<std::mutex> g(s.mu);
        auto it = s.fds.find(fd);
        if (it == s.fds.end()) return -ZK_EBADF;
        f = std::move(it->second);
        s.fds.erase(it);
    }
    file_close(f);
    return 0;
}

UserMemory &Sim::user() { return user_memory(); }

// ---- time ----

void Sim::tick(uint64_t jiffies) { sched_tick(jiffies); }
void Sim::sleep_ms(uint64_t ms) { sched_tick(msecs_to_jiffies(ms, sched_hz())); }
uint64_t Sim::jiffies() const { return sched_jiffies(); }
void Sim::set_jiffies(uint64_t value) { sched_set_jiffies(value); }
unsigned Sim::hz() const { return sched_hz(); }

// ---- log ----

std::vector<LogLine> Sim::dmesg() const { return log_snapshot(); }
void Sim::dmesg_clear() { log_reset(); }

// ---- netdevs ----

void Sim::netdev_add(const std::string &name, bool running) { detail::netdev_add(name, running); }
void Sim::netdev_remove(const std::string &name) { detail::netdev_remove(name); }
void Sim::netdev_set_running(const std::string &name, bool running) {
    detail::netdev_set_running(name, running);
}
bool Sim::netdev_exists(const std::string &name) const { return detail::netdev_exists(name); }
bool Sim::netdev_carrier(const std::string &name) const { return detail::netdev_carrier(name); }

// ---- faults ----

void Sim::fail_kobject_add(int nth, int err) {
    Faults &f = faults();
    std::lock_guard<std::mutex> g(f.mu);
    // The count is used up by zk_kobject_add: with nth 3 it goes 3, 2, 1, and the third add brings
    // it to 0 and fails. It then stays at 0, so the fault strikes once. Zero or a negative nth
    // switches it off.
    f.kobject_add_countdown = nth > 0 ? nth : 0;
    f.kobject_add_err = err;
}

void Sim::fail_proc_create() {
    Faults &f = faults();
    std::lock_guard<std::mutex> g(f.mu);
    f.proc_create = true;
}

void Sim::take_chrdev_major(unsigned major) { chrdev_take_major(major); }

void Sim::fail_kthread_create() {
    Faults &f = faults();
    std::lock_guard<std::mutex> g(f.mu);
    f.kthread_create = true;
}

// ---- hardware side ----

void Sim::with_board(const std::function<void(hw::Board &)> &fn) {
    Host &h = host();
    // The bus mutex is held for the whole of fn, so fn must not call with_board again: the mutex
    // is not recursive.
    std::lock_guard<std::mutex> g(h.bus);
    fn(*h.board);
}

hw::Board &Sim::board_unlocked() { return *host().board; }

void Sim::set_trace(std::function<void(const hw::Access &)> fn) { host_set_trace(std::move(fn)); }

// ---- what the kernel noticed ----

std::vector<std::string> Sim::thread_names() const { return sched_live_thread_names(); }

Leftovers Sim::leftovers() const {
    Leftovers l;
    l.kobjects = kobj_live_count();
    l.proc_entries = proc_live_count();
    l.chrdevs = chrdev_module_count();
    l.threads = sched_live_threads();
    // One hook left set is enough to count as a leftover, while hooks_installed wants both.
    l.hooks_set = __atomic_load_n(&is_switch0_member, __ATOMIC_ACQUIRE) != nullptr ||
                  __atomic_load_n(&get_switch0_pvid, __ATOMIC_ACQUIRE) != nullptr;
    l.netdev_refs = detail::netdev_refs();
    return l;
}

uint64_t Sim::atomic_sleep_violations() const { return time_stats().sleep_violations.load(); }
uint64_t Sim::longest_irq_off_ns() const { return time_stats().longest_irq_off_ns.load(); }
uint64_t Sim::busy_delay_ns() const { return time_stats().busy_delay_ns.load(); }

// Clears the two durations only; the count of sleep violations runs on for the life of the Sim.
void Sim::reset_time_stats() {
    time_stats().longest_irq_off_ns = 0;
    time_stats().busy_delay_ns = 0;
}

bool Sim::hooks_installed() const {
    return __atomic_load_n(&is_switch0_member, __ATOMIC_ACQUIRE) != nullptr &&
           __atomic_load_n(&get_switch0_pvid, __ATOMIC_ACQUIRE) != nullptr;
}

// The nullptr becomes an empty std::function, which call_hook skips.
int Sim::call_is_switch0_member(unsigned port) { return call_is_switch0_member(port, nullptr); }

int Sim::call_is_switch0_member(unsigned port, const std::function<void()> &after_load) {
    return call_hook(is_switch0_member, after_load, port);
}

int Sim::call_get_switch0_pvid() { return call_hook(get_switch0_pvid, nullptr); }

uint64_t Sim::hook_calls_outliving_module() const { return g_hook_calls_outliving.load(); }

void Sim::hold_object_reference(int nth) { kobj_hold_nth(nth); }

ObjectHold Sim::object_hold() const { return kobj_hold_counts(); }

void Sim::on_grace_period(std::function<void(int callers)> fn) {
    grace_period_set_observer(std::move(fn));
}

void Sim::on_grace_period_blocked(std::function<void()> fn) {
    grace_period_set_blocked_observer(std::move(fn));
}

int32_t Sim::call_ath_phy_sw_lock(int32_t owner) { return ath_phy_sw_lock(owner); }
void Sim::call_ath_phy_sw_unlock() { ath_phy_sw_unlock(); }

}  // namespace sim
