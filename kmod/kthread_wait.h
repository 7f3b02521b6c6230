/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * For a test module's kernel thread that has done its work: it waits here
 * until kthread_stop(). A thread that ended by itself could still be on its
 * way out through its module's text when an rmmod right after frees it;
 * kthread_stop() returns only once the thread has left the module.
 */
#ifndef ZORV_KTHREAD_WAIT_H
#define ZORV_KTHREAD_WAIT_H

#include <linux/kthread.h>
#include <linux/sched.h>

static inline void zk_kthread_wait_for_stop(void)
{
	while (!kthread_should_stop()) {
		set_current_state(TASK_INTERRUPTIBLE);
		if (!kthread_should_stop())
			schedule();
		__set_current_state(TASK_RUNNING);
	}
}

#endif
