// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * The user-pointer probe (never loaded): a kernel buffer handed to
 * copy_to_user() where the user's address belongs. gcc takes it; sparse
 * must report it, or the checker run has stopped looking (make -C kmod
 * check-sparse-probe).
 */
#include <linux/module.h>
#include <linux/uaccess.h>

#include "kmod/module_entry.h"

static char probe_buffer[8];

static int __init probe_init(void)
{
	static const char value[8] = "probe";

	return copy_to_user(probe_buffer, value, sizeof(value)) ? -EFAULT : 0;
}
module_init(probe_init);
MODULE_LICENSE("Proprietary");
