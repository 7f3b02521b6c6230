/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The script clock: the time the module's kernel threads sleep on, and the
 * jiffies the module reads, in the test build.
 *
 * In the simulation a kthread's msleep ends only when the console lets
 * virtual time pass (sleep, tick), so a script decides exactly when the
 * monitor runs its cycles. On a real kernel the thread would wake on the
 * real clock, between any two commands of a script. In the test build the
 * module's glue hands a thread's sleeps to this clock instead, and the
 * console's sleep and tick advance it: then the cycles fall where they fall
 * in the simulation and every observation compares exactly. The module's
 * jiffies (the link cache's window) are the script's time too, so a window
 * of 250 jiffies ends after tick 250 and not before, however slowly the
 * commands between run. The target build sleeps on the kernel's clock and
 * reads its jiffies.
 *
 * The clock's threads are counted as the simulation counts them: running
 * from their wake-up until their next sleep. Advancing the clock waits
 * until none is running, then releases each sleeper whose deadline it
 * passes and waits for it to sleep again.
 */
#ifndef ZORV_KMOD_BOARD_SCRIPT_CLOCK_H
#define ZORV_KMOD_BOARD_SCRIPT_CLOCK_H

#include <linux/types.h>

struct task_struct;

/* A thread of the module is woken for the first time: it runs until its first sleep. */
void zb_clock_woken(struct task_struct *task);
/*
 * The calling thread sleeps for msecs of the script's time. Returns false,
 * without sleeping, when the caller is not one of the clock's threads or
 * the clock runs free (then the caller sleeps on the kernel's clock).
 */
bool zb_clock_sleep(unsigned int msecs);
/*
 * The module's jiffies: the script's time, counted from INITIAL_JIFFIES as
 * the kernel counts its own. While the clock runs free it follows the
 * kernel's jiffies, never going back.
 */
u64 zb_clock_jiffies(void);
/* The thread was stopped (kthread_stop returned): the clock forgets it. */
void zb_clock_stopped(struct task_struct *task);

/* The control file's "clock" command (board_glue.c); same statuses as zb_command. */
int zb_clock_command(int argc, char **argv, char *out, size_t size);

#endif
