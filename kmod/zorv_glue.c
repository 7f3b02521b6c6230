// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * The kernel side of the module's platform interface.
 *
 * This is the only file of zorv_platform.ko that sees kernel headers. Every
 * zk_* call of the module lands here and becomes the kernel call it is named
 * after. The module's own records (platform/records.h: attributes, object
 * types, proc and device operations) are plain data; the kernel wants its
 * own structures, so this file keeps small fixed pools of kernel structures
 * that stand for them, and hands the module back exactly the pointers it
 * registered.
 *
 * Written for 6.1 and kept buildable on 3.10 (the board's kernel): where the
 * two differ (kobject default attributes, proc operations, seq_vprintf) a
 * version check keeps both forms.
 */

#define pr_fmt(fmt) KBUILD_MODNAME ": " fmt

#include <linux/version.h>
#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/kobject.h>
#include <linux/sysfs.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <linux/fs.h>
#include <linux/kthread.h>
#include <linux/sched.h>
#include <linux/delay.h>
#include <linux/spinlock.h>
#include <linux/completion.h>
#include <linux/jiffies.h>
#include <linux/netdevice.h>
#include <linux/uaccess.h>
#include <linux/string.h>
#include <net/net_namespace.h>

#define ZK_LAYOUT_HEADER "zk_layout.h"
#include "platform/kernel.h"
#include "platform/module_record.h"
#include "kmod/module_entry.h"
#include "kmod/sw_lock.h"
/* READ_ONCE and WRITE_ONCE on 3.10 too: only macros, no board-model code. */
#include "kmod/board/read_once.h"
#ifdef ZK_SCRIPT_CLOCK
#include "kmod/board/script_clock.h"
#endif
#ifndef ZK_MMIO_DIRECT
#include "kmod/board/object_holder.h"
#endif

/*
 * The module's critical sections are written for a lock that keeps local
 * interrupts off and cannot sleep: bus sequences that must not be broken up,
 * busy waits timed in microseconds. A PREEMPT_RT spinlock_t sleeps and
 * leaves interrupts on.
 */
#ifdef CONFIG_PREEMPT_RT
#error "PREEMPT_RT is not supported: zorv_platform needs a spinlock_t that spins, irqs off"
#endif

#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 2, 0)
#define ZK_HAVE_DEFAULT_GROUPS 1
#endif
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
#define ZK_HAVE_PROC_OPS 1
#endif
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 17, 0)
#define zk_pde_data(inode) pde_data(inode)
#else
#define zk_pde_data(inode) PDE_DATA(inode)
#endif

/*
 * The module's handles are the kernel's objects: its storage (a kobject, a
 * spinlock_t: same size and alignment, checked at init) or pointers the
 * kernel handed out.
 */
static struct kobject *zk_kernel_kobject(struct zk_kobject *kobj)
{
	return (struct kobject *)kobj;
}

static spinlock_t *zk_kernel_lock(struct zk_spinlock *lock)
{
	return (spinlock_t *)lock;
}

static struct task_struct *zk_kernel_task(struct zk_task *task)
{
	return (struct task_struct *)task;
}

static struct net_device *zk_kernel_netdev(struct zk_net_device *dev)
{
	return (struct net_device *)dev;
}

/* ---- kernel objects and sysfs ---- */

/* Files the whole tree can have, and directories it can hold at once. */
#define ZK_MAX_ATTRS 64
#define ZK_MAX_OBJS 16
#define ZK_MAX_ATTRS_PER_OBJ 24
#define ZK_MAX_NAME 32

/*
 * One kernel attribute per module attribute: the module's dispatchers find
 * their record from the zk_attribute pointer, so that is what they get back.
 */
struct zk_attr_map {
	struct attribute kattr;
	struct zk_attribute *zattr;
};

/*
 * One kernel object type per object: the module may install a different
 * default list in a shared type before each add, and the kernel keeps
 * reading the type until the object is gone.
 */
struct zk_obj_slot {
	struct kobject *kobj;
	struct zk_kobj_type *ztype;
	struct kobj_type ktype;
	struct attribute *attrs[ZK_MAX_ATTRS_PER_OBJ + 1];
#ifdef ZK_HAVE_DEFAULT_GROUPS
	struct attribute_group group;
	const struct attribute_group *groups[2];
#endif
};

static struct zk_attr_map zk_attr_maps[ZK_MAX_ATTRS];
static struct zk_obj_slot zk_obj_slots[ZK_MAX_OBJS];
static DEFINE_SPINLOCK(zk_pool_lock);

/*
 * Without zk_pool_lock: a show or store of one object looks its slot up
 * while another object's slot is taken or released (at load and unload,
 * or from a delayed release). Those change a slot's kobj under the lock
 * with WRITE_ONCE; the other fields matter only to the slot's own object,
 * which is live while its files are used.
 */
static struct zk_obj_slot *zk_slot_of(const struct kobject *kobj)
{
	int i;

	for (i = 0; i < ZK_MAX_OBJS; i++)
		if (READ_ONCE(zk_obj_slots[i].kobj) == kobj)
			return &zk_obj_slots[i];
	return NULL;
}

static struct attribute *zk_kattr_of(struct zk_attribute *zattr)
{
	struct zk_attr_map *free_map = NULL;
	unsigned long flags;
	int i;

	spin_lock_irqsave(&zk_pool_lock, flags);
	for (i = 0; i < ZK_MAX_ATTRS; i++) {
		if (zk_attr_maps[i].zattr == zattr) {
			spin_unlock_irqrestore(&zk_pool_lock, flags);
			return &zk_attr_maps[i].kattr;
		}
		if (!zk_attr_maps[i].zattr && !free_map)
			free_map = &zk_attr_maps[i];
	}
	if (free_map) {
		free_map->zattr = zattr;
		free_map->kattr.name = zattr->name;
		free_map->kattr.mode = zattr->mode;
		sysfs_attr_init(&free_map->kattr);
	}
	spin_unlock_irqrestore(&zk_pool_lock, flags);
	return free_map ? &free_map->kattr : NULL;
}

static ssize_t zk_sysfs_show(struct kobject *kobj, struct attribute *kattr, char *page)
{
	struct zk_attr_map *map = container_of(kattr, struct zk_attr_map, kattr);
	struct zk_obj_slot *slot = zk_slot_of(kobj);

	if (!slot || !slot->ztype->sysfs_ops || !slot->ztype->sysfs_ops->show)
		return -EIO;
	return slot->ztype->sysfs_ops->show((struct zk_kobject *)kobj, map->zattr, page);
}

static ssize_t zk_sysfs_store(struct kobject *kobj, struct attribute *kattr, const char *buf,
			      size_t count)
{
	struct zk_attr_map *map = container_of(kattr, struct zk_attr_map, kattr);
	struct zk_obj_slot *slot = zk_slot_of(kobj);

	if (!slot || !slot->ztype->sysfs_ops || !slot->ztype->sysfs_ops->store)
		return -EIO;
	return slot->ztype->sysfs_ops->store((struct zk_kobject *)kobj, map->zattr, buf, count);
}

static const struct sysfs_ops zk_sysfs_ops = {
	.show = zk_sysfs_show,
	.store = zk_sysfs_store,
};

static void zk_kobj_release(struct kobject *kobj)
{
	struct zk_obj_slot *slot = zk_slot_of(kobj);
	struct zk_kobj_type *ztype;
	unsigned long flags;

	if (!slot)
		return;
	ztype = slot->ztype;
	spin_lock_irqsave(&zk_pool_lock, flags);
	WRITE_ONCE(slot->kobj, NULL);
	memset((char *)slot + offsetof(struct zk_obj_slot, ztype), 0,
	       sizeof(*slot) - offsetof(struct zk_obj_slot, ztype));
	spin_unlock_irqrestore(&zk_pool_lock, flags);
	if (ztype->release)
		ztype->release((struct zk_kobject *)kobj);
}

struct zk_kobject *zk_this_module_kobject(void)
{
	return (struct zk_kobject *)&THIS_MODULE->mkobj.kobj;
}

void zk_kobject_init(struct zk_kobject *zkobj, struct zk_kobj_type *ztype)
{
	struct kobject *kobj = zk_kernel_kobject(zkobj);
	struct zk_obj_slot *slot = NULL;
	unsigned long flags;
	int i;

	spin_lock_irqsave(&zk_pool_lock, flags);
	for (i = 0; i < ZK_MAX_OBJS && !slot; i++)
		if (!zk_obj_slots[i].kobj)
			slot = &zk_obj_slots[i];
	if (slot) {
		WRITE_ONCE(slot->kobj, kobj);
		slot->ztype = ztype;
		slot->ktype.release = zk_kobj_release;
		slot->ktype.sysfs_ops = &zk_sysfs_ops;
	}
	spin_unlock_irqrestore(&zk_pool_lock, flags);
	/*
	 * Module storage is reused across the objects' lives; the kernel wants
	 * a zeroed kobject for every init.
	 */
	memset(kobj, 0, sizeof(*kobj));
	if (!slot) {
		pr_err("no room for another kernel object\n");
		return;
	}
	kobject_init(kobj, &slot->ktype);
#ifndef ZK_MMIO_DIRECT
	/* The board model may take a reference of its own, as any holder can. */
	zb_object_initialised(kobj);
#endif
}

int zk_kobject_add(struct zk_kobject *zkobj, struct zk_kobject *parent, const char *fmt, ...)
{
	struct kobject *kobj = zk_kernel_kobject(zkobj);
	struct zk_obj_slot *slot = zk_slot_of(kobj);
	struct zk_attribute *const *list;
	char name[ZK_MAX_NAME];
	va_list args;
	int n = 0;

	if (!slot)
		return -ENOMEM;
	/*
	 * The kernel creates the default files at add time, from the list the
	 * type holds now.
	 */
	list = slot->ztype->default_attrs;
	for (; list && *list; list++) {
		struct attribute *kattr = zk_kattr_of(*list);

		if (!kattr || n == ZK_MAX_ATTRS_PER_OBJ)
			return -ENOMEM;
		slot->attrs[n++] = kattr;
	}
	slot->attrs[n] = NULL;
#ifdef ZK_HAVE_DEFAULT_GROUPS
	slot->group.attrs = slot->attrs;
	slot->groups[0] = &slot->group;
	slot->groups[1] = NULL;
	slot->ktype.default_groups = slot->groups;
#else
	slot->ktype.default_attrs = slot->attrs;
#endif
	va_start(args, fmt);
	vsnprintf(name, sizeof(name), fmt, args);
	va_end(args);
	return kobject_add(kobj, zk_kernel_kobject(parent), "%s", name);
}

void zk_kobject_put(struct zk_kobject *kobj)
{
	kobject_put(zk_kernel_kobject(kobj));
}

/* ---- procfs single-record sequence files ---- */

#define ZK_MAX_PROC 4

/* A file's slot is its proc entry's data; the operations are the same for all. */
struct zk_proc_slot {
	const struct zk_proc_ops *zops;
};

struct zk_show_slot {
	int (*show)(struct zk_seq_file *m, void *v);
	void *data;
};

static struct zk_proc_slot zk_proc_slots[ZK_MAX_PROC];
static struct zk_show_slot zk_show_slots[ZK_MAX_PROC];

static int zk_proc_open(struct inode *inode, struct file *file)
{
	struct zk_proc_slot *slot = zk_pde_data(inode);

	return slot->zops->open((struct zk_inode *)inode, (struct zk_file *)file);
}

#ifdef ZK_HAVE_PROC_OPS
static const struct proc_ops zk_proc_fops = {
	.proc_open = zk_proc_open,
	.proc_read = seq_read,
	.proc_lseek = seq_lseek,
	.proc_release = single_release,
};
#else
static const struct file_operations zk_proc_fops = {
	.owner = THIS_MODULE,
	.open = zk_proc_open,
	.read = seq_read,
	.llseek = seq_lseek,
	.release = single_release,
};
#endif

struct zk_proc_dir_entry *zk_proc_create_data(const char *name, u16 mode,
					      struct zk_proc_dir_entry *parent,
					      const struct zk_proc_ops *zops, void *data)
{
	struct proc_dir_entry *kparent = (struct proc_dir_entry *)parent;
	struct zk_proc_slot *slot = NULL;
	int i;

	(void)data; /* the module's open finds its data without it */
	for (i = 0; i < ZK_MAX_PROC && !slot; i++)
		if (!zk_proc_slots[i].zops || zk_proc_slots[i].zops == zops)
			slot = &zk_proc_slots[i];
	if (!slot)
		return NULL;
	slot->zops = zops;
	return (struct zk_proc_dir_entry *)proc_create_data(name, mode, kparent, &zk_proc_fops,
							    slot);
}

void zk_remove_proc_entry(const char *name, struct zk_proc_dir_entry *parent)
{
	remove_proc_entry(name, (struct proc_dir_entry *)parent);
}

static int zk_seq_show(struct seq_file *m, void *v)
{
	struct zk_show_slot *slot = m->private;

	return slot->show((struct zk_seq_file *)m, v);
}

/*
 * Files are opened by any number of readers at once, and each open's reads
 * use the slot: a slot is taken once, under the lock, and never written
 * again while the module is loaded.
 */
int zk_single_open(struct zk_file *file, int (*show)(struct zk_seq_file *m, void *v), void *data)
{
	struct zk_show_slot *slot = NULL;
	unsigned long flags;
	int i;

	spin_lock_irqsave(&zk_pool_lock, flags);
	for (i = 0; i < ZK_MAX_PROC && !slot; i++)
		if (!zk_show_slots[i].show ||
		    (zk_show_slots[i].show == show && zk_show_slots[i].data == data))
			slot = &zk_show_slots[i];
	if (slot && !slot->show) {
		slot->data = data;
		slot->show = show;
	}
	spin_unlock_irqrestore(&zk_pool_lock, flags);
	if (!slot)
		return -ENOMEM;
	return single_open((struct file *)file, zk_seq_show, slot);
}

void zk_seq_printf(struct zk_seq_file *zm, const char *fmt, ...)
{
	struct seq_file *m = (struct seq_file *)zm;
	va_list args;

	va_start(args, fmt);
#if LINUX_VERSION_CODE >= KERNEL_VERSION(3, 19, 0)
	seq_vprintf(m, fmt, args);
#else
	{
		char line[256];

		vscnprintf(line, sizeof(line), fmt, args);
		seq_puts(m, line);
	}
#endif
	va_end(args);
}

/* ---- character devices ---- */

#define ZK_MAX_CHRDEV 2

struct zk_chrdev_slot {
	unsigned int major;
	const struct zk_file_operations *zfops;
};

static struct zk_chrdev_slot zk_chrdev_slots[ZK_MAX_CHRDEV];

static long zk_chrdev_ioctl(struct file *file, unsigned int cmd, unsigned long arg)
{
	unsigned int major = imajor(file_inode(file));
	int i;

	for (i = 0; i < ZK_MAX_CHRDEV; i++)
		if (zk_chrdev_slots[i].zfops && zk_chrdev_slots[i].major == major)
			return zk_chrdev_slots[i].zfops->unlocked_ioctl((struct zk_file *)file, cmd,
									arg);
	return -ENOTTY;
}

static const struct file_operations zk_chrdev_fops = {
	.owner = THIS_MODULE,
	.unlocked_ioctl = zk_chrdev_ioctl,
};

int zk_register_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
		       const char *name, const struct zk_file_operations *zfops)
{
	struct zk_chrdev_slot *slot = NULL;
	int i, ret;

	for (i = 0; i < ZK_MAX_CHRDEV && !slot; i++)
		if (!zk_chrdev_slots[i].zfops)
			slot = &zk_chrdev_slots[i];
	if (!slot)
		return -ENOMEM;
	ret = __register_chrdev(major, baseminor, count, name, &zk_chrdev_fops);
	if (ret < 0)
		return ret;
	slot->major = major ? major : (unsigned int)ret;
	slot->zfops = zfops;
	return ret;
}

void zk_unregister_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
			  const char *name)
{
	int i;

	__unregister_chrdev(major, baseminor, count, name);
	for (i = 0; i < ZK_MAX_CHRDEV; i++)
		if (zk_chrdev_slots[i].zfops && zk_chrdev_slots[i].major == major)
			memset(&zk_chrdev_slots[i], 0, sizeof(zk_chrdev_slots[i]));
}

/* ---- kernel threads and sleeping ---- */

struct zk_task *zk_kthread_create_on_node(int (*fn)(void *data), void *data, int node,
					  const char *name)
{
	struct task_struct *task = kthread_create_on_node(fn, data, node, "%s", name);

	return IS_ERR(task) ? NULL : (struct zk_task *)task;
}

int zk_wake_up_process(struct zk_task *task)
{
#ifdef ZK_SCRIPT_CLOCK
	/* Counted before it can run, so a script waits for its first cycle. */
	zb_clock_woken(zk_kernel_task(task));
#endif
	return wake_up_process(zk_kernel_task(task));
}

int zk_kthread_stop(struct zk_task *task)
{
	int ret = kthread_stop(zk_kernel_task(task));

#ifdef ZK_SCRIPT_CLOCK
	zb_clock_stopped(zk_kernel_task(task));
#endif
	return ret;
}

int zk_kthread_should_stop(void)
{
	return kthread_should_stop();
}

void zk_msleep(unsigned int msecs)
{
#ifdef ZK_SCRIPT_CLOCK
	if (zb_clock_sleep(msecs))
		return;
#endif
	msleep(msecs);
}

/* ---- completions ---- */

/* The module's storage is the kernel's completion (checked at init). */
static struct completion *zk_kernel_completion(struct zk_completion *done)
{
	return (struct completion *)done;
}

void zk_init_completion(struct zk_completion *done)
{
	init_completion(zk_kernel_completion(done));
}

void zk_complete(struct zk_completion *done)
{
	complete(zk_kernel_completion(done));
}

void zk_wait_for_completion(struct zk_completion *done)
{
#ifndef ZK_MMIO_DIRECT
	/* The board model lets go of what it holds once the module waits. */
	zb_module_waits();
#endif
	wait_for_completion(zk_kernel_completion(done));
}

/* ---- spinlocks ---- */

/*
 * Lock debugging keeps one class per key, and wants the key in static
 * storage: one key per lock name here, so that lockdep tells the module's
 * locks apart and reports each by its own name. Neither public way does
 * that for this module, on 3.10 or on 6.1:
 *
 * - spin_lock_init() makes one class per call site, named by the text of
 *   its argument: every lock the body sets up through this one function
 *   would be a single class, and a lock nested in another of the module's
 *   a false "recursive locking" report;
 * - lockdep_set_class_and_name() sets a class and a name per lock, but
 *   lands in lockdep_init_map() (3.10) or lockdep_init_map_type() (6.1),
 *   both EXPORT_SYMBOL_GPL: modpost refuses them to a module of this
 *   licence.
 *
 * So the lock is set up as spin_lock_init() itself expands, through its
 * exported initialiser (EXPORT_SYMBOL on both), with the key and name of
 * its own class; from 5.7 on with the wait type spin_lock_init() gives a
 * spinlock_t outside PREEMPT_RT (refused above).
 */
#ifdef CONFIG_DEBUG_SPINLOCK
#define ZK_MAX_LOCK_CLASSES 4

struct zk_lock_class {
	const char *name;
	struct lock_class_key key;
};

static struct zk_lock_class zk_lock_classes[ZK_MAX_LOCK_CLASSES];

static struct lock_class_key *zk_lock_key_of(const char *name)
{
	struct zk_lock_class *entry = NULL;
	unsigned long flags;
	int i;

	spin_lock_irqsave(&zk_pool_lock, flags);
	for (i = 0; i < ZK_MAX_LOCK_CLASSES && !entry; i++)
		if (!zk_lock_classes[i].name || !strcmp(zk_lock_classes[i].name, name))
			entry = &zk_lock_classes[i];
	if (entry)
		entry->name = name;
	spin_unlock_irqrestore(&zk_pool_lock, flags);
	return entry ? &entry->key : NULL;
}
#endif

void zk_spin_lock_init(struct zk_spinlock *zlock, const char *name)
{
	spinlock_t *lock = zk_kernel_lock(zlock);
#ifdef CONFIG_DEBUG_SPINLOCK
	struct lock_class_key *key = zk_lock_key_of(name);

	if (key) {
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 7, 0)
		__raw_spin_lock_init(spinlock_check(lock), name, key, LD_WAIT_CONFIG);
#else
		__raw_spin_lock_init(spinlock_check(lock), name, key);
#endif
		return;
	}
	pr_warn("no lock class left for %s\n", name);
#endif
	spin_lock_init(lock);
}

unsigned long zk_spin_lock_irqsave(struct zk_spinlock *lock) __acquires(lock)
{
	unsigned long flags;

	spin_lock_irqsave(zk_kernel_lock(lock), flags);
	return flags;
}

void zk_spin_unlock_irqrestore(struct zk_spinlock *lock, unsigned long flags) __releases(lock)
{
	spin_unlock_irqrestore(zk_kernel_lock(lock), flags);
}

/* ---- time ---- */

u64 zk_get_jiffies_64(void)
{
#ifdef ZK_SCRIPT_CLOCK
	return zb_clock_jiffies();
#else
	return get_jiffies_64();
#endif
}

void zk_udelay(unsigned long usecs)
{
	udelay(usecs);
}

void zk_mdelay(unsigned long msecs)
{
	mdelay(msecs);
}

/* ---- log and text ---- */

int zk_printk(const char *fmt, ...)
{
	va_list args;
	int n;

	/* The format carries its own level prefix, or none. */
	va_start(args, fmt);
	n = vprintk(fmt, args);
	va_end(args);
	return n;
}

int zk_snprintf(char *buf, size_t size, const char *fmt, ...)
{
	va_list args;
	int n;

	va_start(args, fmt);
	n = vsnprintf(buf, size, fmt, args);
	va_end(args);
	return n;
}

int zk_scnprintf(char *buf, size_t size, const char *fmt, ...)
{
	va_list args;
	int n;

	va_start(args, fmt);
	n = vscnprintf(buf, size, fmt, args);
	va_end(args);
	return n;
}

long zk_simple_strtol(const char *cp, char **endp, unsigned int base)
{
	return simple_strtol(cp, endp, base);
}

/* ---- network devices (initial namespace) ---- */

struct zk_net_device *zk_dev_get_by_name(const char *name)
{
	return (struct zk_net_device *)dev_get_by_name(&init_net, name);
}

int zk_netif_running(const struct zk_net_device *dev)
{
	return netif_running((const struct net_device *)dev);
}

void zk_netif_carrier_on(struct zk_net_device *dev)
{
	netif_carrier_on(zk_kernel_netdev(dev));
}

void zk_netif_carrier_off(struct zk_net_device *dev)
{
	netif_carrier_off(zk_kernel_netdev(dev));
}

void zk_dev_put(struct zk_net_device *dev)
{
	dev_put(zk_kernel_netdev(dev));
}

/*
 * The Ethernet driver calls the module's hooks from its receive path, in
 * softirq; shutdown waits here for every caller that loaded a hook before
 * it was cleared. synchronize_net() is exported to every module from 3.10
 * on (synchronize_rcu() and synchronize_sched() are GPL-only) and is
 * synchronize_rcu() outside rtnl, which is where the module's exit runs:
 *
 * - from 5.0 (6.1 among them), as synchronize_rcu()'s own description
 *   says, a grace period also waits for every region with preemption,
 *   softirqs or interrupts disabled: every softirq and interrupt handler
 *   already running, whether or not it holds rcu_read_lock();
 * - before 5.0, without CONFIG_PREEMPT_RCU (on 3.10: any kernel without
 *   CONFIG_PREEMPT, such as the board's), synchronize_rcu() is
 *   synchronize_sched(): its grace period ends only once every CPU has
 *   switched context, run in user space or idled, none of which a CPU in
 *   a softirq handler does;
 * - before 5.0 with CONFIG_PREEMPT_RCU (on 3.10: CONFIG_PREEMPT), a clock
 *   tick in a softirq handler outside rcu_read_lock() counts as a
 *   quiescent state, so the grace period would not wait for the driver.
 *   Refused.
 *
 * Both loaders also wait before they free a module's memory (3.10's
 * free_module() through stop_machine(), 6.1's with synchronize_rcu()), but
 * only once the exit has returned: the wait here keeps the driver's calls
 * out of everything the rest of shutdown takes down, and does not lean on
 * how a loader frees.
 */
#if LINUX_VERSION_CODE < KERNEL_VERSION(5, 0, 0) && defined(CONFIG_PREEMPT_RCU)
#error "a preemptible RCU before 5.0: synchronize_net() would miss the softirq hook calls"
#endif

void zk_synchronize_net(void)
{
	synchronize_net();
}

/* ---- user memory ---- */

unsigned long zk_copy_from_user(void *to, zk_uptr from, unsigned long n)
{
	return copy_from_user(to, from, n);
}

unsigned long zk_copy_to_user(zk_uptr to, const void *from, unsigned long n)
{
	return copy_to_user(to, from, n);
}

/* ---- the module record ---- */

/*
 * A positive result (unknown board) keeps the module loaded with a warning
 * from the loader, as the board's kernel does.
 */
static int __init zk_module_init(void)
{
	/*
	 * The module's storage is the kernel's object, cast: same size and
	 * alignment, or the layout header is stale.
	 */
	BUILD_BUG_ON(sizeof(struct zk_kobject) != sizeof(struct kobject));
	BUILD_BUG_ON(__alignof__(struct zk_kobject) != __alignof__(struct kobject));
	BUILD_BUG_ON(sizeof(struct zk_spinlock) != sizeof(spinlock_t));
	BUILD_BUG_ON(__alignof__(struct zk_spinlock) != __alignof__(spinlock_t));
	BUILD_BUG_ON(sizeof(struct zk_completion) != sizeof(struct completion));
	BUILD_BUG_ON(__alignof__(struct zk_completion) != __alignof__(struct completion));
	/*
	 * The records' handlers are called where the kernel's would be, with
	 * the kernel's types; the file mode is copied into a umode_t.
	 */
	BUILD_BUG_ON(!__builtin_types_compatible_p(zk_ssize_t, ssize_t));
	BUILD_BUG_ON(!__builtin_types_compatible_p(zk_size_t, size_t));
	BUILD_BUG_ON(sizeof(((struct zk_attribute *)0)->mode) != sizeof(umode_t));
	return zorv_sysinfo_init();
}

static void __exit zk_module_exit(void)
{
	zorv_sysinfo_exit();
}

module_init(zk_module_init);
module_exit(zk_module_exit);

EXPORT_SYMBOL(ath_phy_sw_lock);
EXPORT_SYMBOL(ath_phy_sw_unlock);

MODULE_LICENSE(ZORV_MODULE_LICENSE);
