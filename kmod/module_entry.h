/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The module's entry points, as module_init() and module_exit() name them.
 *
 * Before 5.0 those macros declare init_module and cleanup_module as bare
 * aliases of the functions they are given; from 5.0 on the aliases copy
 * the functions' attributes. __init and __exit make a function cold, and
 * gcc 9 and newer warn about an alias less restrictive than its target.
 * On the older kernels the two aliases are declared cold here first, as
 * the later kernels' macros make them. Include after <linux/module.h>.
 */
#ifndef ZORV_KMOD_MODULE_ENTRY_H
#define ZORV_KMOD_MODULE_ENTRY_H

#include <linux/version.h>

#if LINUX_VERSION_CODE < KERNEL_VERSION(5, 0, 0)
int init_module(void) __cold;
void cleanup_module(void) __cold;
#endif

#endif
