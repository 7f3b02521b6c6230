// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * The kernel facilities the module uses, as one narrow interface.
 *
 * The module is written against these declarations only. Two worlds
 * implement them: the C glue of the real-kernel build (kmod/zorv_glue.c),
 * on top of the kernel's own calls, and the userspace kernel of the
 * simulation (sim/). Both compile this one list, the glue as C, so a
 * definition that strays from it on either side does not build. Every
 * function keeps the semantics of the kernel call it is named after;
 * where the kernel has a macro or a type the module cannot see, the form
 * here is the nearest plain function, and the kernel's objects are the
 * module's storage or opaque handles the glue casts to the kernel's own.
 * The records passed through it are in platform/records.h.
 */
#ifndef ZORV_PLATFORM_KERNEL_H
#define ZORV_PLATFORM_KERNEL_H

#include "platform/records.h"
#include "platform/types.h"

#define ZK_PAGE_SIZE 4096

/* printk level prefixes: the kernel's SOH byte followed by the level digit. */
#define ZK_KERN_SOH "\001"
#define ZK_KERN_WARNING ZK_KERN_SOH "4"
#define ZK_KERN_INFO ZK_KERN_SOH "6"

/* The kernel's own spelling of the format check; outside it, the attribute it stands for. */
#ifndef __printf
#define __printf(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#endif

/* Kernel objects the module only points at. */
struct zk_proc_dir_entry;
struct zk_task;
struct zk_net_device;

#ifdef __cplusplus
extern "C" {
#endif

// ---- kernel objects and sysfs -------------------------------------------

// The kernel object of this module: /sys/module/<name>/.
struct zk_kobject *zk_this_module_kobject(void);
void zk_kobject_init(struct zk_kobject *kobj, struct zk_kobj_type *ktype);
int zk_kobject_add(struct zk_kobject *kobj, struct zk_kobject *parent, const char *fmt, ...)
    __printf(3, 4);
void zk_kobject_put(struct zk_kobject *kobj);

// ---- procfs single-record sequence files -----------------------------------

struct zk_proc_dir_entry *zk_proc_create_data(const char *name, u16 mode,
                                              struct zk_proc_dir_entry *parent,
                                              const struct zk_proc_ops *ops, void *data);
void zk_remove_proc_entry(const char *name, struct zk_proc_dir_entry *parent);
int zk_single_open(struct zk_file *file, int (*show)(struct zk_seq_file *m, void *v), void *data);
void zk_seq_printf(struct zk_seq_file *m, const char *fmt, ...) __printf(2, 3);

// ---- character devices ------------------------------------------------------

int zk_register_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
                       const char *name, const struct zk_file_operations *fops);
void zk_unregister_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
                          const char *name);

// ---- kernel threads and sleeping -----------------------------------------

// Creates the thread stopped. Returns null when it cannot be created.
struct zk_task *zk_kthread_create_on_node(int (*fn)(void *data), void *data, int node,
                                          const char *name);
int zk_wake_up_process(struct zk_task *task);
// Asks the thread to stop and waits until its function has returned.
int zk_kthread_stop(struct zk_task *task);
int zk_kthread_should_stop(void);
void zk_msleep(unsigned int msecs);

// ---- completions ------------------------------------------------------------

// init_completion, complete, wait_for_completion. A complete() that came
// before the wait lets the wait return at once. The wait sleeps: never with
// a spinlock held.
void zk_init_completion(struct zk_completion *done);
void zk_complete(struct zk_completion *done);
void zk_wait_for_completion(struct zk_completion *done);

// ---- spinlocks ------------------------------------------------------------

// spin_lock_init: an unlocked lock, which lock debugging reports by `name`
// (a string that lives as long as the lock). Every lock goes through it
// before anything can take it.
void zk_spin_lock_init(struct zk_spinlock *lock, const char *name);
// spin_lock_irqsave: returns the saved interrupt state.
unsigned long zk_spin_lock_irqsave(struct zk_spinlock *lock);
void zk_spin_unlock_irqrestore(struct zk_spinlock *lock, unsigned long flags);

// ---- time -------------------------------------------------------------------

u64 zk_get_jiffies_64(void);
void zk_udelay(unsigned long usecs);
void zk_mdelay(unsigned long msecs);

// ---- log and text ----------------------------------------------------------

int zk_printk(const char *fmt, ...) __printf(1, 2);
int zk_snprintf(char *buf, zk_size_t size, const char *fmt, ...) __printf(3, 4);
int zk_scnprintf(char *buf, zk_size_t size, const char *fmt, ...) __printf(3, 4);
long zk_simple_strtol(const char *cp, char **endp, unsigned int base);

// ---- network devices (initial namespace) ---------------------------------

// dev_get_by_name(&init_net, name): a referenced device, or null.
struct zk_net_device *zk_dev_get_by_name(const char *name);
int zk_netif_running(const struct zk_net_device *dev);
void zk_netif_carrier_on(struct zk_net_device *dev);
void zk_netif_carrier_off(struct zk_net_device *dev);
void zk_dev_put(struct zk_net_device *dev);
// synchronize_net: returns once every CPU that was in the network stack's
// receive path (softirq) when it was called has left it; later entries do
// not hold it up. Sleeps: process context only.
void zk_synchronize_net(void);

// ---- user memory ------------------------------------------------------------

// Both return the number of bytes that could NOT be copied (0 on success).
unsigned long zk_copy_from_user(void *to, zk_uptr from, unsigned long n);
unsigned long zk_copy_to_user(zk_uptr to, const void *from, unsigned long n);

/* Either language passes a user address as it passes an unsigned long. */
ZK_RECORD_CHECK(sizeof(zk_uptr) == sizeof(unsigned long), "user address size");

#ifdef __cplusplus
}  // extern "C"

#include "platform/atomic.h"
#endif

#endif
