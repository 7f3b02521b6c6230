// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * Loader side of the constructor probe (never loaded: the object check
 * refuses the module).
 */
#include <linux/module.h>

#include "kmod/module_entry.h"

int zorv_ctor_probe_value(void);

static int __init probe_init(void)
{
	return zorv_ctor_probe_value() == 42 ? 0 : -EINVAL;
}
module_init(probe_init);
MODULE_LICENSE("Proprietary");
