// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * zorv_checker_probe.ko: makes one report of a kernel checker on purpose,
 * so the VM runner's log scan and its kmemleak scan are shown to catch
 * what they look for. Loaded only by the case that expects the report.
 *
 * fault=warn      a WARN_ON
 * fault=lockdep   two locks taken in both orders (a circular dependency)
 * fault=sleep     a might-sleep point with a spinlock held
 * fault=leak      allocations kept only in the module's data: once the
 *                 module is gone nothing refers to them (several, so that a
 *                 stale copy of one pointer somewhere cannot hide them all)
 * fault=kasan     a read one byte past a slab object
 * fault=ubsan     a shift by more than the type's width
 * fault=list      an add to a list whose next node does not point back
 * fault=odebug    a timer initialised again while it is pending
 * fault=spin      the CPU kept busy in the kernel, preemption off, for
 *                 spin_s seconds (a soft lockup, an RCU stall: the case
 *                 shortens the detector's threshold first)
 * fault=hang      an uninterruptible sleep of hang_s seconds (a hung task)
 * fault=race      two threads on two CPUs for race_ms milliseconds, one
 *                 writing a plain variable, the other reading it plainly:
 *                 a data race (KCSAN watches a sample of the accesses, so
 *                 the race runs long enough to be seen many times over)
 * fault=usercopy  no report at load: a read of the character device
 *                 (major in the log) copies 16 bytes more than a 16-byte
 *                 object's slab object holds to the reader, which the
 *                 usercopy check refuses (the reader is killed)
 * fault=none      nothing: the same load with no report
 */

#define pr_fmt(fmt) KBUILD_MODNAME ": " fmt

#include <linux/cred.h>
#include <linux/delay.h>
#include <linux/fs.h>
#include <linux/jiffies.h>
#include <linux/kernel.h>
#include <linux/kthread.h>
#include <linux/list.h>
#include <linux/module.h>
#include <linux/netdevice.h>
#include <linux/preempt.h>
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/string.h>
#include <linux/timer.h>
#include <linux/uaccess.h>
#include <linux/version.h>

#include "kmod/board/read_once.h"
#include "kmod/module_entry.h"

static char *fault = "none";
module_param(fault, charp, 0444);
static int spin_s = 5;
module_param(spin_s, int, 0444);
static int hang_s = 5;
module_param(hang_s, int, 0444);
static int race_ms = 2000;
module_param(race_ms, int, 0444);

static DEFINE_SPINLOCK(cp_lock_a);
static DEFINE_SPINLOCK(cp_lock_b);
#define CP_LEAKS 16
static void *cp_kept[CP_LEAKS];
static struct timer_list cp_timer;
static int cp_major;
/* Sizes the compiler cannot see through (read with READ_ONCE), so the checks run at run time. */
static size_t cp_object_size = 16;
static int cp_shift = 33;
static int cp_one = 1;

/*
 * Out of line and outside .init.text, so the allocation's frame is in the
 * module's core text, the part kmemleak's backtrace keeps the longest; and
 * the caller cannot see the object's size.
 */
static noinline void *cp_allocate(size_t size)
{
	return kmalloc(size, GFP_KERNEL);
}

#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 15, 0)
static void cp_timer_fn(struct timer_list *t)
{
}

#define cp_timer_init() timer_setup(&cp_timer, cp_timer_fn, 0)
#else
static void cp_timer_fn(unsigned long data)
{
}

#define cp_timer_init() setup_timer(&cp_timer, cp_timer_fn, 0)
#endif

static void cp_list_corruption(void)
{
	static struct list_head head, a, b, stray;

	INIT_LIST_HEAD(&head);
	list_add(&a, &head);
	a.prev = &stray;
	/* The kernel refuses the add and reports; the list stays as it was. */
	list_add(&b, &head);
}

static void cp_spin(int seconds)
{
	unsigned long end;

	/*
	 * A grace period keeps the stall timeout it started with. One already
	 * under way when the case shortened the timeout (on a loaded host a
	 * grace period can outlast the write and the load) would time this
	 * spin by the kernel's own timeout (21 s in the distribution's
	 * kernel) and report nothing: wait it out, so that every grace
	 * period from here on started after the write. (The networking
	 * core's wait for a grace period is the one exported to every
	 * module's licence.)
	 */
	synchronize_net();
	/*
	 * A grace period for the RCU stall check to wait on: dropping a fresh
	 * set of credentials frees it through RCU.
	 */
	abort_creds(prepare_creds());
	end = jiffies + seconds * HZ;
	preempt_disable();
	while (time_before(jiffies, end))
		cpu_relax();
	preempt_enable();
}

/* Touched by both race threads with plain accesses, on purpose. */
static unsigned long cp_racy;

/*
 * Both give way whenever the scheduler wants the CPU: without preemption a
 * loop that never does would keep the loader (and everyone else) off the
 * two CPUs for good.
 */
static int cp_race_writer(void *data)
{
	while (!kthread_should_stop()) {
		cp_racy++;
		cond_resched();
	}
	return 0;
}

static int cp_race_reader(void *data)
{
	unsigned long seen = 0;

	while (!kthread_should_stop()) {
		seen += cp_racy;
		cond_resched();
	}
	return seen == 1; /* uses the sum, so the reads stay */
}

static int cp_race(int ms)
{
	struct task_struct *writer, *reader;

	if (num_online_cpus() < 2)
		return -ENODEV;
	writer = kthread_create(cp_race_writer, NULL, "zorv_race_w");
	if (IS_ERR(writer))
		return PTR_ERR(writer);
	reader = kthread_create(cp_race_reader, NULL, "zorv_race_r");
	if (IS_ERR(reader)) {
		kthread_stop(writer);
		return PTR_ERR(reader);
	}
	kthread_bind(writer, 0);
	kthread_bind(reader, 1);
	wake_up_process(writer);
	wake_up_process(reader);
	msleep(ms);
	kthread_stop(reader);
	kthread_stop(writer);
	return 0;
}

static ssize_t cp_read(struct file *file, char __user *buf, size_t count, loff_t *pos)
{
	char *object = cp_allocate(cp_object_size);
	unsigned long left;

	if (!object)
		return -ENOMEM;
	memset(object, 0, cp_object_size);
	/*
	 * Past the whole slab object, whatever the allocator rounded the size
	 * up to (MIPS aligns every kmalloc to 128 bytes).
	 */
	left = copy_to_user(buf, object, min_t(size_t, count, ksize(object) + cp_object_size));
	kfree(object);
	return left ? -EFAULT : 0;
}

static const struct file_operations cp_fops = {
	.owner = THIS_MODULE,
	.read = cp_read,
};

static int __init cp_init(void)
{
	if (!strcmp(fault, "warn")) {
		WARN_ON(1);
	} else if (!strcmp(fault, "lockdep")) {
		spin_lock(&cp_lock_a);
		spin_lock(&cp_lock_b);
		spin_unlock(&cp_lock_b);
		spin_unlock(&cp_lock_a);
		spin_lock(&cp_lock_b);
		spin_lock(&cp_lock_a);
		spin_unlock(&cp_lock_a);
		spin_unlock(&cp_lock_b);
	} else if (!strcmp(fault, "sleep")) {
		spin_lock(&cp_lock_a);
		might_sleep();
		spin_unlock(&cp_lock_a);
	} else if (!strcmp(fault, "leak")) {
		int i;

		for (i = 0; i < CP_LEAKS; i++)
			cp_kept[i] = cp_allocate(96);
	} else if (!strcmp(fault, "kasan")) {
		size_t size = READ_ONCE(cp_object_size);
		char *object = cp_allocate(size);

		if (!object)
			return -ENOMEM;
		(void)READ_ONCE(object[size]);
		kfree(object);
	} else if (!strcmp(fault, "ubsan")) {
		int one = READ_ONCE(cp_one);

		pr_info("%d\n", one << READ_ONCE(cp_shift));
	} else if (!strcmp(fault, "list")) {
		cp_list_corruption();
	} else if (!strcmp(fault, "odebug")) {
		cp_timer_init();
		mod_timer(&cp_timer, jiffies + 100 * HZ);
		/* The checker reports it and takes the pending timer off first. */
		cp_timer_init();
		del_timer_sync(&cp_timer);
	} else if (!strcmp(fault, "spin")) {
		cp_spin(spin_s);
	} else if (!strcmp(fault, "hang")) {
		msleep(hang_s * 1000);
	} else if (!strcmp(fault, "race")) {
		return cp_race(race_ms);
	} else if (!strcmp(fault, "usercopy")) {
		cp_major = register_chrdev(0, "zorv_checker_probe", &cp_fops);
		if (cp_major < 0)
			return cp_major;
		pr_info("major %d\n", cp_major);
	} else if (strcmp(fault, "none")) {
		return -EINVAL;
	}
	return 0;
}

static void __exit cp_exit(void)
{
	/* cp_kept is left behind on purpose. */
	if (cp_major > 0)
		unregister_chrdev(cp_major, "zorv_checker_probe");
}

module_init(cp_init);
module_exit(cp_exit);

MODULE_LICENSE("Proprietary");
MODULE_DESCRIPTION("Makes one kernel checker report for the VM runner's scans");
