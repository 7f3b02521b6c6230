// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * The script clock (script_clock.h): the module's kernel threads sleep on it
 * in the test build, and the console's sleep and tick advance it through the
 * control file's "clock" command.
 */
#define pr_fmt(fmt) KBUILD_MODNAME ": " fmt

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/sched.h>
#include <linux/kthread.h>
#include <linux/wait.h>
#include <linux/spinlock.h>
#include <linux/jiffies.h>
#include <linux/string.h>

#include "kmod/board/read_once.h"
#include "kmod/board/script_clock.h"

/* The module has one thread; room for a few more. */
#define ZB_CLOCK_THREADS 4
/*
 * A thread that does not come back to its sleep within this long is
 * reported to the script rather than waited for without end: a cycle takes
 * well under a second, even on a debug kernel under emulation.
 */
#define ZB_CLOCK_WAIT_LIMIT (60 * HZ)

enum zb_clock_state {
	ZB_CLOCK_UNUSED,
	ZB_CLOCK_RUNNING, /* woken or released: counts until it sleeps again */
	ZB_CLOCK_SLEEPING, /* until the script's time reaches its deadline */
	ZB_CLOCK_STOPPING, /* kthread_stop woke it: it leaves without another cycle */
};

struct zb_clock_thread {
	struct task_struct *task;
	enum zb_clock_state state;
	u64 deadline;
};

/* Process context only (the module's thread, its loader, the control file). */
static DEFINE_SPINLOCK(zb_clock_lock);
static DECLARE_WAIT_QUEUE_HEAD(zb_clock_wq);
static struct zb_clock_thread zb_clock_threads[ZB_CLOCK_THREADS];
static u64 zb_clock_now; /* the script's time, in jiffies; the module reads INITIAL_JIFFIES + it */
/* Interactive use (vm-test --shell): the threads sleep on the kernel's clock. */
static bool zb_clock_free;

/* Caller holds zb_clock_lock. */
static struct zb_clock_thread *zb_clock_find(struct task_struct *task)
{
	int i;

	for (i = 0; i < ZB_CLOCK_THREADS; i++)
		if (zb_clock_threads[i].task == task)
			return &zb_clock_threads[i];
	return NULL;
}

void zb_clock_woken(struct task_struct *task)
{
	struct zb_clock_thread *t;

	spin_lock(&zb_clock_lock);
	t = zb_clock_find(task);
	if (!t)
		t = zb_clock_find(NULL);
	if (t) {
		t->task = task;
		t->state = ZB_CLOCK_RUNNING;
	}
	spin_unlock(&zb_clock_lock);
	if (!t)
		pr_warn("script clock full; a thread sleeps on the kernel's clock\n");
}
EXPORT_SYMBOL(zb_clock_woken);

static bool zb_clock_may_go(struct zb_clock_thread *t)
{
	return READ_ONCE(t->state) == ZB_CLOCK_RUNNING || READ_ONCE(zb_clock_free) ||
	       kthread_should_stop();
}

bool zb_clock_sleep(unsigned int msecs)
{
	struct zb_clock_thread *t;
	unsigned long n = msecs_to_jiffies(msecs);
	bool on_script_time;

	/* The thread waits here for the script: it must hold no lock and may sleep. */
	might_sleep();
	spin_lock(&zb_clock_lock);
	t = zb_clock_find(current);
	on_script_time = t && !zb_clock_free;
	if (on_script_time) {
		t->deadline = zb_clock_now + (n ? n : 1); /* the kernel sleeps at least a tick */
		t->state = ZB_CLOCK_SLEEPING;
	}
	spin_unlock(&zb_clock_lock);
	if (!on_script_time)
		return false;
	wake_up_all(&zb_clock_wq);

	/* A kernel thread takes no signals: the wait ends on its condition only. */
	while (wait_event_interruptible(zb_clock_wq, zb_clock_may_go(t)))
		;

	spin_lock(&zb_clock_lock);
	if (t->state == ZB_CLOCK_SLEEPING) {
		/* Stopped, or the clock was set free: not released by the script. */
		on_script_time = !zb_clock_free;
		t->state = on_script_time ? ZB_CLOCK_STOPPING : ZB_CLOCK_RUNNING;
	}
	spin_unlock(&zb_clock_lock);
	/* Set free mid-sleep: the caller sleeps on the kernel's clock instead. */
	return on_script_time;
}
EXPORT_SYMBOL(zb_clock_sleep);

u64 zb_clock_jiffies(void)
{
	u64 now;

	spin_lock(&zb_clock_lock);
	if (READ_ONCE(zb_clock_free)) {
		/* Never back: the script's time may have run ahead of the kernel's. */
		now = get_jiffies_64() - INITIAL_JIFFIES;
		if (now > zb_clock_now)
			zb_clock_now = now;
	}
	now = zb_clock_now;
	spin_unlock(&zb_clock_lock);
	/* Counted from where the kernel starts its own, as the simulation counts. */
	return INITIAL_JIFFIES + now;
}
EXPORT_SYMBOL(zb_clock_jiffies);

void zb_clock_stopped(struct task_struct *task)
{
	struct zb_clock_thread *t;

	spin_lock(&zb_clock_lock);
	t = zb_clock_find(task);
	if (t)
		memset(t, 0, sizeof(*t));
	spin_unlock(&zb_clock_lock);
	wake_up_all(&zb_clock_wq);
}
EXPORT_SYMBOL(zb_clock_stopped);

static bool zb_clock_idle(void)
{
	bool idle = true;
	int i;

	spin_lock(&zb_clock_lock);
	for (i = 0; i < ZB_CLOCK_THREADS; i++)
		if (zb_clock_threads[i].task && zb_clock_threads[i].state == ZB_CLOCK_RUNNING)
			idle = false;
	spin_unlock(&zb_clock_lock);
	return idle;
}

/* Until every thread of the clock sleeps (or none is left). */
static int zb_clock_wait_idle(void)
{
	long left =
		wait_event_interruptible_timeout(zb_clock_wq, zb_clock_idle(), ZB_CLOCK_WAIT_LIMIT);

	if (left < 0)
		return -EINTR;
	return left ? 0 : -ETIMEDOUT;
}

/*
 * The script's time moves on by n jiffies. At each deadline it passes, the
 * threads due then run their cycle, and the clock goes on only once they
 * sleep again: a run of N seconds is exactly N cycles of a once-a-second
 * thread, as in the simulation.
 */
static int zb_clock_advance(u64 n)
{
	struct zb_clock_thread *next;
	u64 target;
	int i, err;

	err = zb_clock_wait_idle();
	if (err)
		return err;
	spin_lock(&zb_clock_lock);
	target = zb_clock_now + n;
	spin_unlock(&zb_clock_lock);
	for (;;) {
		spin_lock(&zb_clock_lock);
		next = NULL;
		for (i = 0; i < ZB_CLOCK_THREADS; i++) {
			struct zb_clock_thread *t = &zb_clock_threads[i];

			if (t->task && t->state == ZB_CLOCK_SLEEPING && t->deadline <= target &&
			    (!next || t->deadline < next->deadline))
				next = t;
		}
		if (!next) {
			zb_clock_now = target;
			spin_unlock(&zb_clock_lock);
			return 0;
		}
		if (next->deadline > zb_clock_now)
			zb_clock_now = next->deadline;
		for (i = 0; i < ZB_CLOCK_THREADS; i++) {
			struct zb_clock_thread *t = &zb_clock_threads[i];

			if (t->task && t->state == ZB_CLOCK_SLEEPING && t->deadline <= zb_clock_now)
				t->state = ZB_CLOCK_RUNNING;
		}
		spin_unlock(&zb_clock_lock);
		wake_up_all(&zb_clock_wq);
		err = zb_clock_wait_idle();
		if (err)
			return err;
	}
}

static int zb_clock_show(char *out, size_t size)
{
	int i, threads = 0, running = 0;
	u64 now;

	spin_lock(&zb_clock_lock);
	now = zb_clock_now;
	for (i = 0; i < ZB_CLOCK_THREADS; i++) {
		if (!zb_clock_threads[i].task)
			continue;
		threads++;
		if (zb_clock_threads[i].state == ZB_CLOCK_RUNNING)
			running++;
	}
	spin_unlock(&zb_clock_lock);
	scnprintf(out, size, "clock: %s, at %llu jiffies, %d thread(s), %d running\n",
		  READ_ONCE(zb_clock_free) ? "free" : "script", (unsigned long long)now, threads,
		  running);
	return 0;
}

/*
 *   clock                 where the clock stands
 *   clock idle            until every thread sleeps
 *   clock sleep MSECS     the script's time passes (the console's sleep)
 *   clock tick JIFFIES    the same, in jiffies (the console's tick)
 *   clock free|script     threads sleep on the kernel's clock, or on this one
 *   clock hz              the kernel's tick rate (a console's --hz must be it)
 */
int zb_clock_command(int argc, char **argv, char *out, size_t size)
{
	const char *what = argc > 1 ? argv[1] : "";
	unsigned long long n = 0;
	int err = 0;

	if (argc == 1)
		return zb_clock_show(out, size);
	if (argc == 2 && !strcmp(what, "hz")) {
		scnprintf(out, size, "%d\n", HZ);
		return 0;
	}
	if (argc == 2 && !strcmp(what, "idle")) {
		err = zb_clock_wait_idle();
	} else if (argc == 2 && (!strcmp(what, "free") || !strcmp(what, "script"))) {
		WRITE_ONCE(zb_clock_free, !strcmp(what, "free"));
		wake_up_all(&zb_clock_wq);
	} else if (argc == 3 && !strcmp(what, "sleep") && !kstrtoull(argv[2], 10, &n) &&
		   n <= UINT_MAX) {
		err = zb_clock_advance(msecs_to_jiffies((unsigned int)n));
	} else if (argc == 3 && !strcmp(what, "tick") && !kstrtoull(argv[2], 0, &n)) {
		err = zb_clock_advance(n);
	} else {
		scnprintf(out, size, "hw clock: bad usage\n");
		return 2;
	}
	if (err) {
		scnprintf(out, size, "hw clock: %s: %s\n", what,
			  err == -ETIMEDOUT ? "a thread did not sleep again within 60 s"
					    : "interrupted");
		return 1;
	}
	return 0;
}
