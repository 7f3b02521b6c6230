// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * zorv_locktest.ko: another kernel module taking zorv_platform's PHY/switch
 * ownership word through its two exports, as a driver on the board would.
 *
 * mode=basic: take with `owner`, then with `other`, then with `owner` again,
 * and log the three answers. mode=race: `threads` kernel threads released
 * at once each take the word with its own owner id; the log names how many
 * got it (exactly one must) and who. release=1 frees the word on unload.
 * mode=hammer: `threads` kernel threads take the word and free it again in
 * a loop, each with its own owner id, until the module is unloaded; the log
 * then names how often they got it and how often it was held.
 */

#define pr_fmt(fmt) KBUILD_MODNAME ": " fmt

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/kthread.h>
#include <linux/completion.h>
#include <linux/atomic.h>
#include <linux/delay.h>
#include <linux/wait.h>

#include "kmod/kthread_wait.h"
#include "kmod/module_entry.h"
#include "kmod/sw_lock.h"

static char *mode = "basic";
module_param(mode, charp, 0444);
static int owner = 5;
module_param(owner, int, 0444);
static int other = 7;
module_param(other, int, 0444);
static int threads = 4;
module_param(threads, int, 0444);
static bool release;
module_param(release, bool, 0444);

#define LT_MAX_THREADS 16

static atomic_t lt_go;
static atomic_t lt_done;
static atomic_t lt_winners;
static atomic_t lt_winner;
static DECLARE_COMPLETION(lt_all_done);
static DECLARE_WAIT_QUEUE_HEAD(lt_start);
static struct task_struct *lt_takers[LT_MAX_THREADS];

static int lt_taker(void *data)
{
	s32 id = (s32)(long)data;

	/*
	 * Sleep until the start, then race: spinning here would starve the
	 * loader thread that gives the start on a kernel without preemption.
	 */
	wait_event(lt_start, atomic_read(&lt_go));
	if (ath_phy_sw_lock(id) == 0) {
		atomic_inc(&lt_winners);
		atomic_set(&lt_winner, id);
	}
	if (atomic_inc_return(&lt_done) == threads)
		complete(&lt_all_done);
	zk_kthread_wait_for_stop();
	return 0;
}

/*
 * The race's end: every taker has taken its turn, and kthread_stop() has
 * returned for each, which it does once the thread has left this module.
 */
static void lt_end_race(int started)
{
	int i;

	atomic_set(&lt_go, 1);
	wake_up_all(&lt_start);
	if (started)
		wait_for_completion(&lt_all_done);
	for (i = 0; i < started; i++)
		kthread_stop(lt_takers[i]);
}

static struct task_struct *lt_hammers[LT_MAX_THREADS];
static atomic_t lt_taken;
static atomic_t lt_held;

static int lt_hammer(void *data)
{
	s32 id = (s32)(long)data;

	while (!kthread_should_stop()) {
		if (ath_phy_sw_lock(id) == 0) {
			atomic_inc(&lt_taken);
			udelay(20); /* hold it a while, as a driver's bus access would */
			ath_phy_sw_unlock();
		} else {
			atomic_inc(&lt_held);
		}
		/*
		 * A pause between takes: two threads spinning on two CPUs would
		 * starve the file readers and writers they are meant to meet.
		 */
		usleep_range(50, 100);
	}
	return 0;
}

static int lt_start_hammers(void)
{
	int i;

	for (i = 0; i < threads; i++) {
		struct task_struct *t =
			kthread_run(lt_hammer, (void *)(long)(200 + i), "zorv_lth%d", i);

		if (IS_ERR(t)) {
			while (i--)
				kthread_stop(lt_hammers[i]);
			return PTR_ERR(t);
		}
		lt_hammers[i] = t;
	}
	return 0;
}

static int __init lt_init(void)
{
	int i;

	if (!strcmp(mode, "basic")) {
		s32 a = ath_phy_sw_lock(owner);
		s32 b = ath_phy_sw_lock(other);
		s32 c = ath_phy_sw_lock(owner);

		pr_info("lock(%d)=%d lock(%d)=%d lock(%d)=%d\n", owner, a, other, b, owner, c);
		return 0;
	}
	if (threads < 1 || threads > LT_MAX_THREADS)
		return -EINVAL;
	if (!strcmp(mode, "hammer"))
		return lt_start_hammers();
	if (strcmp(mode, "race"))
		return -EINVAL;
	for (i = 0; i < threads; i++) {
		struct task_struct *t =
			kthread_run(lt_taker, (void *)(long)(100 + i), "zorv_lt%d", i);

		if (IS_ERR(t)) {
			/* Those already started must finish before the module can go. */
			threads = i;
			lt_end_race(i);
			return PTR_ERR(t);
		}
		lt_takers[i] = t;
	}
	msleep(20); /* let every taker reach its wait */
	lt_end_race(threads);
	pr_info("race of %d: %d winner(s), holder %d\n", threads, atomic_read(&lt_winners),
		atomic_read(&lt_winner));
	return 0;
}

static void __exit lt_exit(void)
{
	if (!strcmp(mode, "hammer")) {
		int i;

		for (i = 0; i < threads; i++)
			kthread_stop(lt_hammers[i]);
		pr_info("hammer of %d: took the word %d times, saw it held %d\n", threads,
			atomic_read(&lt_taken), atomic_read(&lt_held));
	}
	if (release)
		ath_phy_sw_unlock();
}

module_init(lt_init);
module_exit(lt_exit);

MODULE_LICENSE("Proprietary");
MODULE_DESCRIPTION("Ownership-word client for zorv_platform tests");
