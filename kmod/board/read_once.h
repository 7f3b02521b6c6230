/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * READ_ONCE() and WRITE_ONCE() arrived in 3.19; before them ACCESS_ONCE()
 * reads and writes a word the same way. A stable tree may carry them
 * already.
 */
#ifndef ZORV_BOARD_READ_ONCE_H
#define ZORV_BOARD_READ_ONCE_H

#include <linux/version.h>
#include <linux/compiler.h>

#if LINUX_VERSION_CODE < KERNEL_VERSION(3, 19, 0) && !defined(READ_ONCE)
#define READ_ONCE(x) ACCESS_ONCE(x)
#endif
#if LINUX_VERSION_CODE < KERNEL_VERSION(3, 19, 0) && !defined(WRITE_ONCE)
#define WRITE_ONCE(x, value) (ACCESS_ONCE(x) = (value))
#endif

#endif
