/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * Another holder of one of zorv_platform's kernel objects (object_holder.c):
 * the module's objects live in its own storage, so neither its shutdown nor
 * a failed start-up may return to the loader before each object it let go
 * of has been released.
 */
#ifndef ZORV_BOARD_OBJECT_HOLDER_H
#define ZORV_BOARD_OBJECT_HOLDER_H

#include <linux/types.h>

struct kobject;

/* zorv_platform's glue, model build: an object was just initialised. */
void zb_object_initialised(struct kobject *kobj);
/* zorv_platform's glue, model build: the module waits for a release. */
void zb_module_waits(void);

/* At the board's load and unload. */
int zb_object_holder_start(void);
void zb_object_holder_stop(void);

#endif
