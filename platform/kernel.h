// SPDX-License-Identifier: LicenseRef-Proprietary
// The kernel facilities the module uses, as one narrow interface.
//
// The module is written against these declarations only. Two worlds
// implement them: the C glue of the real-kernel build (kmod/), on top of the
// kernel's own calls, and the userspace kernel of the simulation (sim/).
// Every function keeps the semantics of the kernel call it is named after;
// where the kernel has a macro or a type the module cannot see, the form
// here is the nearest plain function. The records passed through it are
// in platform/records.h, which the C glue includes as well.
#pragma once

#include "platform/records.h"
#include "platform/types.h"

#define ZK_PAGE_SIZE 4096

// printk level prefixes: the kernel's SOH byte followed by the level digit.
#define ZK_KERN_SOH "\001"
#define ZK_KERN_WARNING ZK_KERN_SOH "4"
#define ZK_KERN_INFO ZK_KERN_SOH "6"

extern "C" {

// ---- kernel objects and sysfs -------------------------------------------

// The kernel object of this module: /sys/module/<name>/.
zk_kobject *zk_this_module_kobject(void);
void zk_kobject_init(zk_kobject *kobj, zk_kobj_type *ktype);
int zk_kobject_add(zk_kobject *kobj, zk_kobject *parent, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
void zk_kobject_put(zk_kobject *kobj);

// ---- procfs single-record sequence files -----------------------------------

struct zk_proc_dir_entry;

zk_proc_dir_entry *zk_proc_create_data(const char *name, u16 mode, zk_proc_dir_entry *parent,
                                       const zk_proc_ops *ops, void *data);
void zk_remove_proc_entry(const char *name, zk_proc_dir_entry *parent);
int zk_single_open(zk_file *file, int (*show)(zk_seq_file *m, void *v), void *data);
void zk_seq_printf(zk_seq_file *m, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// ---- character devices ------------------------------------------------------

int zk_register_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
                       const char *name, const zk_file_operations *fops);
void zk_unregister_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
                          const char *name);

// ---- kernel threads and sleeping -----------------------------------------

struct zk_task;

// Creates the thread stopped. Returns null when it cannot be created.
zk_task *zk_kthread_create_on_node(int (*fn)(void *data), void *data, int node, const char *name);
int zk_wake_up_process(zk_task *task);
// Asks the thread to stop and waits until its function has returned.
int zk_kthread_stop(zk_task *task);
int zk_kthread_should_stop(void);
void zk_msleep(unsigned int msecs);

// ---- completions ------------------------------------------------------------

// init_completion, complete, wait_for_completion. A complete() that came
// before the wait lets the wait return at once. The wait sleeps: never with
// a spinlock held.
void zk_init_completion(zk_completion *done);
void zk_complete(zk_completion *done);
void zk_wait_for_completion(zk_completion *done);

// ---- spinlocks ------------------------------------------------------------

// spin_lock_init: an unlocked lock, which lock debugging reports by `name`
// (a string that lives as long as the lock). Every lock goes through it
// before anything can take it.
void zk_spin_lock_init(zk_spinlock *lock, const char *name);
// spin_lock_irqsave: returns the saved interrupt state.
unsigned long zk_spin_lock_irqsave(zk_spinlock *lock);
void zk_spin_unlock_irqrestore(zk_spinlock *lock, unsigned long flags);

// ---- time -------------------------------------------------------------------

u64 zk_get_jiffies_64(void);
void zk_udelay(unsigned long usecs);
void zk_mdelay(unsigned long msecs);

// ---- log and text ----------------------------------------------------------

int zk_printk(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int zk_snprintf(char *buf, zk_size_t size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
int zk_scnprintf(char *buf, zk_size_t size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
long zk_simple_strtol(const char *cp, char **endp, unsigned int base);

// ---- network devices (initial namespace) ---------------------------------

struct zk_net_device;

// dev_get_by_name(&init_net, name): a referenced device, or null.
zk_net_device *zk_dev_get_by_name(const char *name);
int zk_netif_running(const zk_net_device *dev);
void zk_netif_carrier_on(zk_net_device *dev);
void zk_netif_carrier_off(zk_net_device *dev);
void zk_dev_put(zk_net_device *dev);
// synchronize_net: returns once every CPU that was in the network stack's
// receive path (softirq) when it was called has left it; later entries do
// not hold it up. Sleeps: process context only.
void zk_synchronize_net(void);

// ---- user memory ------------------------------------------------------------

// Both return the number of bytes that could NOT be copied (0 on success).
unsigned long zk_copy_from_user(void *to, zk_uptr from, unsigned long n);
unsigned long zk_copy_to_user(zk_uptr to, const void *from, unsigned long n);

}  // extern "C"

// ---- atomics ------------------------------------------------------------------
// The compiler's builtins are the kernel's primitives on every target we
// build for (ll/sc on MIPS32r2, locked cmpxchg on x86) and are understood by
// the thread sanitizer; a full barrier, as the kernel's cmpxchg implies.

static inline s32 zk_cmpxchg(volatile s32 *ptr, s32 old, s32 replacement) {
    __atomic_compare_exchange_n(ptr, &old, replacement, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return old;
}

static inline void zk_store_release(volatile s32 *ptr, s32 value) {
    __atomic_store_n(ptr, value, __ATOMIC_SEQ_CST);
}

template <typename T>
static inline T zk_read_once(const volatile T &v) {
    return __atomic_load_n(&v, __ATOMIC_RELAXED);
}

// The type of `value` follows from the variable alone, so a null pointer
// or a literal can be stored in a variable of any pointer or integer type.
template <typename T>
struct zk_type_of {
    typedef T type;
};

template <typename T>
static inline void zk_write_once(volatile T &v, typename zk_type_of<T>::type value) {
    __atomic_store_n(&v, value, __ATOMIC_RELAXED);
}

// rcu_assign_pointer: a reader that loads the new value sees everything
// written before the store.
template <typename T>
static inline void zk_publish(volatile T &v, typename zk_type_of<T>::type value) {
    __atomic_store_n(&v, value, __ATOMIC_RELEASE);
}
