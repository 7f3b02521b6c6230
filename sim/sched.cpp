// SPDX-License-Identifier: LicenseRef-Proprietary
// Kernel threads on a virtual clock, spinlocks, interrupt state and busy
// delays.
//
// A kthread is a real thread, so a thread sanitizer sees it race with
// handler calls from other threads, but it only runs between points where
// the clock lets it: it starts at wake_up_process, and msleep blocks it until
// the virtual jiffies counter reaches its deadline. Advancing the clock
// releases the sleepers that are due at each jiffy and waits until every
// kthread is blocked again, so a run of N seconds is exactly N cycles of a
// once-a-second thread.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "sim/kernel_state.h"

struct zk_task {
    enum class State { Created, Running, Sleeping, Ended };
    std::string name;
    int (*fn)(void *) = nullptr;
    void *data = nullptr;
    State state = State::Created;
    bool stop = false;
    u64 deadline = 0;
    int result = 0;
    std::thread thread;
};

namespace sim {
namespace detail {
namespace {

// A kthread_stop or destructor gives up on a thread that will not end after
// this much virtual time (a hung module, reported loudly).
constexpr u64 kStopLimitJiffies = 10000000;

struct Sched {
    std::mutex mu;
    std::condition_variable cv;
    std::atomic<u64> jiffies{0};
    unsigned hz = 100;
    int running = 0;  // kthreads in State::Running
    std::vector<std::unique_ptr<zk_task>> tasks;
};

Sched &sched() {
    static Sched s;
    return s;
}

thread_local zk_task *t_current = nullptr;

struct CpuState {
    bool irq_off = false;
    int locks_held = 0;
    u64 modeled_ns = 0;
    u64 irq_off_since = 0;
    u64 deferred_sleep = 0;  // jiffies a kthread owes from a sleep made while atomic
};
thread_local CpuState t_cpu;

bool time_reached(u64 now, u64 deadline) { return static_cast<int64_t>(now - deadline) >= 0; }

// Caller holds the scheduler lock. The calling kthread itself, when it is
// the one advancing the clock, does not count.
void wait_idle_locked(std::unique_lock<std::mutex> &lk) {
    Sched &s = sched();
    s.cv.wait(lk, [&] {
        int self = (t_current && t_current->state == zk_task::State::Running) ? 1 : 0;
        return s.running == self;
    });
}

void advance_one_locked(std::unique_lock<std::mutex> &lk) {
    Sched &s = sched();
    u64 now = s.jiffies.load() + 1;
    s.jiffies.store(now);
    bool released = false;
    for (auto &t : s.tasks) {
        if (t->state == zk_task::State::Sleeping && time_reached(now, t->deadline)) {
            t->state = zk_task::State::Running;
            ++s.running;
            released = true;
        }
    }
    if (released) s.cv.notify_all();
    wait_idle_locked(lk);
}

void thread_main(zk_task *t) {
    Sched &s = sched();
    t_current = t;
    pthread_setname_np(pthread_self(), t->name.substr(0, 15).c_str());
    {
        std::unique_lock<std::mutex> lk(s.mu);
        s.cv.wait(lk, [&] { return t->state != zk_task::State::Created || t->stop; });
        if (t->state == zk_task::State::Created) {
            // Stopped before it was ever woken: the function never runs.
            t->result = -ZK_EINTR;
            t->state = zk_task::State::Ended;
            s.cv.notify_all();
            return;
        }
    }
    int r = t->fn(t->data);
    std::lock_guard<std::mutex> g(s.mu);
    t->result = r;
    t->state = zk_task::State::Ended;
    --s.running;
    s.cv.notify_all();
}

[[noreturn]] void hung(const zk_task *t) {
    std::fprintf(stderr, "sim: kthread \"%s\" did not end after %llu jiffies of kthread_stop\n",
                 t->name.c_str(), static_cast<unsigned long long>(kStopLimitJiffies));
    std::abort();
}

int stop_locked(std::unique_lock<std::mutex> &lk, zk_task *t) {
    Sched &s = sched();
    t->stop = true;
    s.cv.notify_all();
    u64 spent = 0;
    while (t->state != zk_task::State::Ended) {
        if (t->state == zk_task::State::Sleeping) {
            // msleep cannot be cut short: time has to pass.
            if (++spent > kStopLimitJiffies) hung(t);
            advance_one_locked(lk);
        } else {
            s.cv.wait(lk);
        }
    }
    return t->result;
}

// ---- spinlocks: a real lock recorded in the lock's own storage -----------

struct LockRec {
    std::mutex m;
    std::atomic<std::thread::id> owner{};
    std::string name;
};

struct LockRegistry {
    std::mutex mu;
    std::vector<std::unique_ptr<LockRec>> all;  // never freed: module storage may point here
};

LockRegistry &lock_registry() {
    static LockRegistry r;
    return r;
}

static_assert(sizeof(zk_spinlock) >= sizeof(LockRec *), "spinlock storage holds a pointer");

LockRec **lock_slot(zk_spinlock *lock) { return reinterpret_cast<LockRec **>(lock->opaque); }

// Storage that spin_lock_init never saw holds no record. A debugging kernel
// stops at such a lock ("bad magic"); here it is a certain fault.
LockRec *lock_rec(zk_spinlock *lock) {
    LockRec *p = __atomic_load_n(lock_slot(lock), __ATOMIC_ACQUIRE);
    if (p) return p;
    zk_printk("\0010BUG: spinlock bad magic on CPU#0\n");
    std::fprintf(stderr, "sim: spinlock %p taken before spin_lock_init\n",
                 static_cast<void *>(lock));
    std::abort();
}

void irq_disable() {
    if (!t_cpu.irq_off) {
        t_cpu.irq_off = true;
        t_cpu.irq_off_since = t_cpu.modeled_ns;
    }
}

void irq_enable() {
    if (!t_cpu.irq_off) return;
    t_cpu.irq_off = false;
    u64 span = t_cpu.modeled_ns - t_cpu.irq_off_since;
    std::atomic<u64> &longest = time_stats().longest_irq_off_ns;
    u64 cur = longest.load();
    while (span > cur && !longest.compare_exchange_weak(cur, span)) {}
}

bool abort_on_atomic_sleep() {
    static const bool on = [] {
        const char *v = std::getenv("ZORV_SIM_ABORT_ON_ATOMIC_SLEEP");
        return v && v[0] == '1';
    }();
    return on;
}

}  // namespace

bool might_sleep_violated() {
    if (!t_cpu.irq_off && t_cpu.locks_held == 0) return false;
    time_stats().sleep_violations.fetch_add(1);
    zk_printk("\0013BUG: sleeping function called from invalid context\n");
    if (abort_on_atomic_sleep()) std::abort();
    return true;
}

TimeStats &time_stats() {
    static TimeStats s;
    return s;
}

void cpu_add_time(u64 ns) { t_cpu.modeled_ns += ns; }

u64 initial_jiffies(unsigned hz) {
    // As the kernel starts its counter: 300 seconds before the low 32 bits wrap.
    return static_cast<u64>(static_cast<uint32_t>(-300 * static_cast<int32_t>(hz)));
}

u64 msecs_to_jiffies(u64 ms, unsigned hz) { return (ms * hz + 999) / 1000; }

void sched_reset(unsigned hz, u64 jiffies) {
    Sched &s = sched();
    std::lock_guard<std::mutex> g(s.mu);
    s.hz = hz ? hz : 100;
    s.jiffies.store(jiffies);
    s.running = 0;
    s.tasks.clear();
}

void sched_set_jiffies(u64 value) {
    Sched &s = sched();
    std::lock_guard<std::mutex> g(s.mu);
    for (auto &t : s.tasks)
        if (t->state != zk_task::State::Ended) return;  // only before threads exist
    s.jiffies.store(value);
}

u64 sched_jiffies() { return sched().jiffies.load(); }
unsigned sched_hz() { return sched().hz; }

void sched_tick(u64 n) {
    Sched &s = sched();
    std::unique_lock<std::mutex> lk(s.mu);
    wait_idle_locked(lk);
    for (u64 i = 0; i < n; ++i) advance_one_locked(lk);
}

void sched_wait_idle() {
    Sched &s = sched();
    std::unique_lock<std::mutex> lk(s.mu);
    wait_idle_locked(lk);
}

void sched_stop_all() {
    Sched &s = sched();
    std::unique_lock<std::mutex> lk(s.mu);
    for (size_t i = 0; i < s.tasks.size(); ++i) {
        zk_task *t = s.tasks[i].get();
        if (t->state != zk_task::State::Ended) stop_locked(lk, t);
    }
}

void sched_join_all() {
    Sched &s = sched();
    std::vector<zk_task *> all;
    {
        std::lock_guard<std::mutex> g(s.mu);
        for (auto &t : s.tasks) all.push_back(t.get());
    }
    for (zk_task *t : all)
        if (t->thread.joinable()) t->thread.join();
}

int sched_live_threads() {
    Sched &s = sched();
    std::lock_guard<std::mutex> g(s.mu);
    int n = 0;
    for (auto &t : s.tasks)
        if (t->state != zk_task::State::Ended) ++n;
    return n;
}

std::vector<std::string> sched_live_thread_names() {
    Sched &s = sched();
    std::lock_guard<std::mutex> g(s.mu);
    std::vector<std::string> names;
    for (auto &t : s.tasks)
        if (t->state != zk_task::State::Ended) names.push_back(t->name);
    return names;
}

void spinlock_reset_global(zk_spinlock *lock) {
    for (auto &b : lock->opaque) b = 0;
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

zk_task *zk_kthread_create_on_node(int (*fn)(void *data), void *data, int node, const char *name) {
    (void)node;
    might_sleep_violated();
    {
        Faults &f = faults();
        std::lock_guard<std::mutex> g(f.mu);
        if (f.kthread_create) {
            f.kthread_create = false;
            return nullptr;
        }
    }
    Sched &s = sched();
    auto task = std::make_unique<zk_task>();
    zk_task *t = task.get();
    t->name = name ? name : "";
    t->fn = fn;
    t->data = data;
    {
        std::lock_guard<std::mutex> g(s.mu);
        s.tasks.push_back(std::move(task));
    }
    t->thread = std::thread(thread_main, t);
    return t;
}

int zk_wake_up_process(zk_task *t) {
    Sched &s = sched();
    std::lock_guard<std::mutex> g(s.mu);
    if (t->state != zk_task::State::Created || t->stop) return 0;
    t->state = zk_task::State::Running;
    ++s.running;
    s.cv.notify_all();
    return 1;
}

int zk_kthread_stop(zk_task *t) {
    might_sleep_violated();
    Sched &s = sched();
    std::unique_lock<std::mutex> lk(s.mu);
    return stop_locked(lk, t);
}

int zk_kthread_should_stop(void) {
    if (!t_current) return 0;
    Sched &s = sched();
    std::lock_guard<std::mutex> g(s.mu);
    return t_current->stop ? 1 : 0;
}

namespace sim {
namespace detail {
namespace {

void sleep_jiffies(u64 n) {
    Sched &s = sched();
    std::unique_lock<std::mutex> lk(s.mu);
    if (t_current) {
        t_current->deadline = s.jiffies.load() + n;
        t_current->state = zk_task::State::Sleeping;
        --s.running;
        s.cv.notify_all();
        s.cv.wait(lk, [&] { return t_current->state == zk_task::State::Running; });
    } else {
        // Process context (the loader, a test thread): the time passes and
        // the kthreads run meanwhile.
        u64 target = s.jiffies.load() + n;
        wait_idle_locked(lk);
        while (!time_reached(s.jiffies.load(), target)) advance_one_locked(lk);
    }
}

}  // namespace
}  // namespace detail
}  // namespace sim

void zk_msleep(unsigned int msecs) {
    u64 n = msecs_to_jiffies(msecs, sched_hz());
    if (n == 0) n = 1;  // the kernel sleeps at least one tick
    if (might_sleep_violated()) {
        // Blocking here would hang every other user of the held lock. A
        // kthread takes the sleep it owes once it leaves atomic context, so
        // a loop that sleeps under a lock still lets the clock run.
        if (t_current) t_cpu.deferred_sleep += n;
        return;
    }
    sleep_jiffies(n);
}

// A fresh record every time: the storage of a module loaded again may still
// point at the record of its previous load.
void zk_spin_lock_init(zk_spinlock *lock, const char *name) {
    LockRec *fresh;
    {
        LockRegistry &r = lock_registry();
        std::lock_guard<std::mutex> g(r.mu);
        r.all.push_back(std::make_unique<LockRec>());
        fresh = r.all.back().get();
    }
    fresh->name = name ? name : "";
    __atomic_store_n(lock_slot(lock), fresh, __ATOMIC_RELEASE);
}

unsigned long zk_spin_lock_irqsave(zk_spinlock *lock) {
    LockRec *r = lock_rec(lock);
    if (r->owner.load() == std::this_thread::get_id()) {
        zk_printk("\0010BUG: spinlock recursion on CPU#0\n");
        std::fprintf(stderr, "sim: spinlock %s taken twice by one thread: a certain deadlock\n",
                     r->name.c_str());
        std::abort();
    }
    unsigned long flags = t_cpu.irq_off ? 1 : 0;
    irq_disable();
    r->m.lock();
    r->owner.store(std::this_thread::get_id());
    ++t_cpu.locks_held;
    return flags;
}

void zk_spin_unlock_irqrestore(zk_spinlock *lock, unsigned long flags) {
    LockRec *r = lock_rec(lock);
    if (r->owner.load() != std::this_thread::get_id()) {
        zk_printk("\0010BUG: spinlock wrong owner on CPU#0\n");
        return;
    }
    r->owner.store(std::thread::id());
    --t_cpu.locks_held;
    r->m.unlock();
    if (!flags) irq_enable();
    if (t_cpu.deferred_sleep && !t_cpu.irq_off && t_cpu.locks_held == 0) {
        u64 n = t_cpu.deferred_sleep;
        t_cpu.deferred_sleep = 0;
        sleep_jiffies(n);
    }
}

// Relaxed: reading the counter orders nothing, as on the board, so it hides
// no race from a thread sanitizer.
u64 zk_get_jiffies_64(void) { return sched().jiffies.load(std::memory_order_relaxed); }

void zk_udelay(unsigned long usecs) {
    u64 ns = static_cast<u64>(usecs) * 1000u;
    cpu_add_time(ns);
    time_stats().busy_delay_ns.fetch_add(ns);
}

void zk_mdelay(unsigned long msecs) {
    u64 ns = static_cast<u64>(msecs) * 1000000u;
    cpu_add_time(ns);
    time_stats().busy_delay_ns.fetch_add(ns);
}

}  // extern "C"
