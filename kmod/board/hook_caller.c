// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * The Ethernet driver calling is_switch0_member and get_switch0_pvid, the
 * hooks zorv_platform installs, as its receive path does on the board: in
 * softirq, with no reference on the module. Control-file words:
 *
 *   caller start  a timer that re-arms itself every jiffy calls both hooks
 *                 for every port on each run, until "caller stop"
 *   caller hold   a receive path held up between loading is_switch0_member
 *                 and calling it (below)
 *   caller stop   stops both, and answers as "caller" does
 *   caller        the counts: "calls N bad N outlived N hold STATE"
 *
 * Every answer is checked (membership 0 or 1, a VLAN id 1 to 4094), and a
 * call still running once zorv_platform's exit has returned is counted as
 * outlived: the kernel tells the module notifier once an exit is done, and
 * a shutdown that waits for the hooks' callers never lets that happen.
 *
 * The hold runs in a kernel thread bound to CPU 0 that disables softirqs
 * (a region a grace period waits for, as for a softirq handler), loads the
 * hook, waits until it has been cleared (the module's shutdown has begun),
 * then until the exit has returned or ZB_HOLD_EXIT_MS have passed, and only
 * then calls what it loaded. A shutdown that waits for its callers is
 * still waiting when the call runs ("exit waited for the call"); one that
 * does not has returned ("exit returned first"). The case keeps its own
 * processes off CPU 0 meanwhile: nothing else runs there while it spins.
 */

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/kthread.h>
#include <linux/timer.h>
#include <linux/jiffies.h>
#include <linux/interrupt.h>
#include <linux/atomic.h>
#include <linux/string.h>
#include <linux/err.h>
#include <linux/version.h>

#include "kmod/board/hook_caller.h"
#include "kmod/board/host_driver_exports.h"
#include "kmod/board/read_once.h"
#include "kmod/kthread_wait.h"

#define ZB_CALLER_PORTS 8
#define ZB_CALLER_PASSES 8 /* calls of each port per timer run */
#define ZB_VID_MAX 4094
/* How long the held caller waits for the clear, and then for the exit. */
#define ZB_HOLD_CLEAR_MS 10000
#define ZB_HOLD_EXIT_MS 3000
#define ZB_HOLD_CPU 0

enum zb_hold_state {
	ZB_HOLD_OFF,
	ZB_HOLD_NO_HOOK,
	ZB_HOLD_HOLDING,
	ZB_HOLD_CLEARED,
	ZB_HOLD_NEVER_CLEARED,
	ZB_HOLD_EXIT_WAITED,
	ZB_HOLD_EXIT_RETURNED,
};

static const char *const zb_hold_names[] = {
	[ZB_HOLD_OFF] = "off",
	[ZB_HOLD_NO_HOOK] = "no hook to hold",
	[ZB_HOLD_HOLDING] = "holding",
	[ZB_HOLD_CLEARED] = "cleared",
	[ZB_HOLD_NEVER_CLEARED] = "never cleared",
	[ZB_HOLD_EXIT_WAITED] = "exit waited for the call",
	[ZB_HOLD_EXIT_RETURNED] = "exit returned first",
};

static bool zb_caller_on;
static struct timer_list zb_caller_timer;
static struct task_struct *zb_hold_task;
static int zb_hold_state;
static atomic_t zb_calls, zb_bad, zb_outlived;
/* zorv_platform's exits that have returned. */
static atomic_t zb_exits;

static int zb_module_going(struct notifier_block *nb, unsigned long state, void *data)
{
	struct module *mod = data;

	if (state == MODULE_STATE_GOING && !strcmp(mod->name, "zorv_platform"))
		atomic_inc(&zb_exits);
	return NOTIFY_DONE;
}

static struct notifier_block zb_exit_nb = { .notifier_call = zb_module_going };

/* A hook's call, loaded when zorv_platform's exit had returned `exits` times. */
static void zb_count_call(int exits, bool answer_ok)
{
	atomic_inc(&zb_calls);
	if (!answer_ok)
		atomic_inc(&zb_bad);
	smp_rmb(); /* the answer before the count of exits */
	if (atomic_read(&zb_exits) != exits)
		atomic_inc(&zb_outlived);
}

static void zb_call_hooks(void)
{
	int pass, port;

	for (pass = 0; pass < ZB_CALLER_PASSES; pass++) {
		for (port = 0; port < ZB_CALLER_PORTS; port++) {
			int exits = atomic_read(&zb_exits);
			int (*member)(unsigned int port);
			int (*pvid)(void);
			int answer;

			smp_rmb(); /* the count of exits before the hooks */
			member = READ_ONCE(is_switch0_member);
			if (member) {
				answer = member(port);
				zb_count_call(exits, answer == 0 || answer == 1);
			}
			pvid = READ_ONCE(get_switch0_pvid);
			if (pvid) {
				answer = pvid();
				zb_count_call(exits, answer >= 1 && answer <= ZB_VID_MAX);
			}
		}
	}
}

/* timer_setup() and the timer's own pointer as the argument: 4.15. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 15, 0)
static void zb_caller_tick(struct timer_list *timer)
#else
static void zb_caller_tick(unsigned long data)
#endif
{
	zb_call_hooks();
	if (READ_ONCE(zb_caller_on))
		mod_timer(&zb_caller_timer, jiffies + 1);
}

static void zb_set_hold(int state)
{
	WRITE_ONCE(zb_hold_state, state);
}

/* Spins until the driver's hook is no longer `member`, or `ms` have passed; true if it changed. */
static bool zb_spin_until_hook_changes(int (*member)(unsigned int port), unsigned int ms)
{
	unsigned long until = jiffies + msecs_to_jiffies(ms);

	while (READ_ONCE(is_switch0_member) == member && time_before(jiffies, until))
		cpu_relax();
	return READ_ONCE(is_switch0_member) != member;
}

/* Spins until a module exit has been counted since `exits`, or `ms` have passed. */
static void zb_spin_until_exit_counted(int exits, unsigned int ms)
{
	unsigned long until = jiffies + msecs_to_jiffies(ms);

	while (atomic_read(&zb_exits) == exits && time_before(jiffies, until))
		cpu_relax();
}

static int zb_hold(void *data)
{
	int (*member)(unsigned int port);
	int exits, answer;

	local_bh_disable();
	exits = atomic_read(&zb_exits);
	smp_rmb(); /* the count of exits before the hook */
	member = READ_ONCE(is_switch0_member);
	if (!member) {
		zb_set_hold(ZB_HOLD_NO_HOOK);
	} else {
		zb_set_hold(ZB_HOLD_HOLDING);
		if (!zb_spin_until_hook_changes(member, ZB_HOLD_CLEAR_MS)) {
			zb_set_hold(ZB_HOLD_NEVER_CLEARED);
		} else {
			zb_set_hold(ZB_HOLD_CLEARED);
			zb_spin_until_exit_counted(exits, ZB_HOLD_EXIT_MS);
		}
		answer = member(1);
		zb_count_call(exits, answer == 0 || answer == 1);
		if (READ_ONCE(zb_hold_state) == ZB_HOLD_CLEARED)
			zb_set_hold(atomic_read(&zb_exits) == exits ? ZB_HOLD_EXIT_WAITED
								    : ZB_HOLD_EXIT_RETURNED);
	}
	local_bh_enable();
	zk_kthread_wait_for_stop();
	return 0;
}

static void zb_hold_stop(void)
{
	if (zb_hold_task)
		kthread_stop(zb_hold_task);
	zb_hold_task = NULL;
}

static int zb_hold_start(void)
{
	struct task_struct *t;

	zb_hold_stop();
	zb_set_hold(ZB_HOLD_OFF);
	t = kthread_create(zb_hold, NULL, "zorv_hold");
	if (IS_ERR(t))
		return PTR_ERR(t);
	kthread_bind(t, ZB_HOLD_CPU);
	zb_hold_task = t;
	wake_up_process(t);
	return 0;
}

static int zb_caller_start(void)
{
	int ret;

	if (zb_caller_on)
		return -EBUSY;
	atomic_set(&zb_calls, 0);
	atomic_set(&zb_bad, 0);
	atomic_set(&zb_outlived, 0);
	zb_set_hold(ZB_HOLD_OFF);
	ret = register_module_notifier(&zb_exit_nb);
	if (ret)
		return ret;
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 15, 0)
	timer_setup(&zb_caller_timer, zb_caller_tick, 0);
#else
	setup_timer(&zb_caller_timer, zb_caller_tick, 0);
#endif
	WRITE_ONCE(zb_caller_on, true);
	mod_timer(&zb_caller_timer, jiffies + 1);
	return 0;
}

void zb_caller_stop(void)
{
	if (!zb_caller_on)
		return;
	WRITE_ONCE(zb_caller_on, false);
	del_timer_sync(&zb_caller_timer);
	zb_hold_stop();
	unregister_module_notifier(&zb_exit_nb);
}

int zb_cmd_caller(int argc, char **argv, char *out, size_t size)
{
	int ret = 0;

	if (argc == 2 && !strcmp(argv[1], "start")) {
		ret = zb_caller_start();
	} else if (argc == 2 && !strcmp(argv[1], "hold")) {
		ret = zb_caller_on ? zb_hold_start() : -EINVAL;
	} else if (argc == 2 && !strcmp(argv[1], "stop")) {
		zb_caller_stop();
	} else if (argc != 1) {
		scnprintf(out, size, "usage: hw caller [start|hold|stop]\n");
		return 2;
	}
	if (ret) {
		scnprintf(out, size, "hw caller: %s: error %d\n", argv[1], ret);
		return 1;
	}
	scnprintf(out, size, "calls %d bad %d outlived %d hold %s\n", atomic_read(&zb_calls),
		  atomic_read(&zb_bad), atomic_read(&zb_outlived),
		  zb_hold_names[READ_ONCE(zb_hold_state)]);
	return 0;
}
