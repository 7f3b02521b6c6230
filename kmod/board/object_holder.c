// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * A second holder of one of zorv_platform's kernel objects, as an open file,
 * a delayed release or any other kernel user can be: the object's release
 * then runs when the last holder lets go, not inside the module's own
 * kobject_put. The console's "hw object hold N" takes a reference on the
 * Nth object each later load of the module initialises (counted from 1).
 *
 * The reference is let go of once the module waits for a release (its glue
 * says so before each wait; the release then runs in the module's waiting
 * context or, on a kernel that defers releases, later), never earlier: a
 * module that returns to the loader without waiting still has an object
 * held by someone else. The module notifier hears of that return (MODULE_STATE_GOING
 * comes after the exit, or after a failed init, and before the module's
 * storage is freed); an object still held then is counted as outlived, and
 * let go of at once, while the storage is still there.
 */

#define pr_fmt(fmt) KBUILD_MODNAME ": " fmt

#include <linux/kobject.h>
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/notifier.h>
#include <linux/spinlock.h>
#include <linux/string.h>

#include "kmod/board/board_model.h"
#include "kmod/board/object_holder.h"

static DEFINE_SPINLOCK(zb_obj_lock);
static unsigned int zb_hold_nth;
static unsigned int zb_inits; /* objects initialised by this load */
static struct kobject *zb_held; /* our reference, until the module waits */
static int zb_last = ZB_HOLD_NOT_REACHED; /* of the last load that reached the Nth */

void zb_object_initialised(struct kobject *kobj)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_obj_lock, flags);
	if (zb_hold_nth && ++zb_inits == zb_hold_nth && !zb_held) {
		zb_held = kobject_get(kobj);
		zb_last = ZB_HOLD_HOLDING;
	}
	spin_unlock_irqrestore(&zb_obj_lock, flags);
}
EXPORT_SYMBOL(zb_object_initialised);

void zb_module_waits(void)
{
	struct kobject *kobj;
	unsigned long flags;

	spin_lock_irqsave(&zb_obj_lock, flags);
	kobj = zb_held;
	zb_held = NULL;
	if (kobj)
		zb_last = ZB_HOLD_LET_GO_WHILE_WAITED;
	spin_unlock_irqrestore(&zb_obj_lock, flags);
	if (kobj)
		kobject_put(kobj);
}
EXPORT_SYMBOL(zb_module_waits);

static int zb_obj_module_event(struct notifier_block *nb, unsigned long state, void *data)
{
	struct module *mod = data;
	struct kobject *kobj = NULL;
	unsigned long flags;

	if (strcmp(mod->name, "zorv_platform"))
		return NOTIFY_DONE;
	spin_lock_irqsave(&zb_obj_lock, flags);
	if (state == MODULE_STATE_COMING)
		zb_inits = 0;
	if (state == MODULE_STATE_GOING && zb_held) {
		kobj = zb_held;
		zb_held = NULL;
		zb_last = ZB_HOLD_OUTLIVED;
	}
	spin_unlock_irqrestore(&zb_obj_lock, flags);
	if (kobj) {
		pr_warn("zorv_platform went with an object still held\n");
		kobject_put(kobj);
	}
	return NOTIFY_DONE;
}

static struct notifier_block zb_obj_module_nb = { .notifier_call = zb_obj_module_event };

void zb_object_hold(unsigned int nth)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_obj_lock, flags);
	zb_hold_nth = nth;
	spin_unlock_irqrestore(&zb_obj_lock, flags);
}

void zb_object_hold_status(unsigned int *nth, int *last)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_obj_lock, flags);
	*nth = zb_hold_nth;
	*last = zb_last;
	spin_unlock_irqrestore(&zb_obj_lock, flags);
}

int zb_object_holder_start(void)
{
	return register_module_notifier(&zb_obj_module_nb);
}

void zb_object_holder_stop(void)
{
	unregister_module_notifier(&zb_obj_module_nb);
}
