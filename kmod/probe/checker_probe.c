/* SPDX-License-Identifier: LicenseRef-Proprietary */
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
 * fault=none      nothing: the same load with no report
 */

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/string.h>

#include "kmod/module_entry.h"

static char *fault = "none";
module_param(fault, charp, 0444);

static DEFINE_SPINLOCK(cp_lock_a);
static DEFINE_SPINLOCK(cp_lock_b);
#define CP_LEAKS 16
static void *cp_kept[CP_LEAKS];

/*
 * Out of line and outside .init.text, so the allocation's frame is in the
 * module's core text, the part kmemleak's backtrace keeps the longest.
 */
static noinline void *cp_allocate(void)
{
	return kmalloc(96, GFP_KERNEL);
}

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
			cp_kept[i] = cp_allocate();
	} else if (strcmp(fault, "none")) {
		return -EINVAL;
	}
	return 0;
}

static void __exit cp_exit(void)
{
	/* cp_kept is left behind on purpose. */
}

module_init(cp_init);
module_exit(cp_exit);

MODULE_LICENSE("Proprietary");
MODULE_DESCRIPTION("Makes one kernel checker report for the VM runner's scans");
