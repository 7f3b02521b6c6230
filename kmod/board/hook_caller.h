/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The Ethernet driver calling the hooks zorv_platform installs, from the
 * contexts it calls them from on the board (hook_caller.c).
 */
#ifndef ZORV_BOARD_HOOK_CALLER_H
#define ZORV_BOARD_HOOK_CALLER_H

#include <linux/types.h>

/* The control file's "caller ..." words; the answer goes to out. */
int zb_cmd_caller(int argc, char **argv, char *out, size_t size);
/* Stops every caller and waits until none runs; at the board's unload. */
void zb_caller_stop(void);

#endif
