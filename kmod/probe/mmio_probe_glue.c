// SPDX-License-Identifier: LicenseRef-Proprietary
/* Loader side of the register-address probe (never loaded). */
#include <linux/module.h>

#include "kmod/module_entry.h"

unsigned int zorv_mmio_probe_read(void);

static int __init probe_init(void)
{
	return zorv_mmio_probe_read() ? 0 : -EINVAL;
}
module_init(probe_init);
MODULE_LICENSE("Proprietary");
