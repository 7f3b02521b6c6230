/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The request zorv_ioctl_relay.ko takes, shared by the module and the
 * ioctl client (tests/vm/flash_ioctl.c): the caller's open file, the
 * command and the argument, handed to that file's own ioctl handler.
 */
#ifndef ZORV_KMOD_IOCTL_RELAY_REQUEST_H
#define ZORV_KMOD_IOCTL_RELAY_REQUEST_H

#include <linux/ioctl.h>
#include <linux/types.h>

struct zorv_relay_request {
	__s32 fd;
	__u32 cmd;
	__u64 arg;
};

#define ZORV_RELAY_PROC "/proc/zorv_ioctl_relay"
#define ZORV_RELAY_IOCTL _IOW('z', 0x52, struct zorv_relay_request)

#endif
