// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * zorv_ioctl_relay.ko, test only: hands an ioctl to a file's own handler
 * through vfs_ioctl(), the kernel's exported entry for in-kernel callers
 * (stacking file systems forward their ioctls to the file below this way).
 * A system call goes through do_vfs_ioctl() first, which answers the
 * generic commands itself for every file: on x86 the plain numbers 1 and 2
 * are FIBMAP and FIGETBSZ there, so flash0's commands 1 and 2 never reach
 * the driver from user space. Here they do, with the same argument: the
 * caller's user address, copied in and out by the driver in the caller's
 * own context, as on the board.
 *
 * ioctl(ZORV_RELAY_PROC, ZORV_RELAY_IOCTL, &request) answers what the
 * handler of the file open as request.fd answered for request.cmd and
 * request.arg.
 */

#include <linux/file.h>
#include <linux/fs.h>
#include <linux/module.h>
#include <linux/proc_fs.h>
#include <linux/uaccess.h>
#include <linux/version.h>

#include "kmod/ioctl_relay/relay_request.h"
#include "kmod/module_entry.h"

/* 3.10's vfs_ioctl() is the VFS's own (static); it does exactly this. */
static long relay_to_handler(struct file *file, unsigned int cmd, unsigned long arg)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 0, 0)
	return vfs_ioctl(file, cmd, arg);
#else
	long rc = -ENOTTY;

	if (file->f_op->unlocked_ioctl)
		rc = file->f_op->unlocked_ioctl(file, cmd, arg);
	return rc == -ENOIOCTLCMD ? -ENOTTY : rc;
#endif
}

static long relay_ioctl(struct file *relay, unsigned int cmd, unsigned long arg)
{
	struct zorv_relay_request req;
	struct file *file;
	long rc;

	if (cmd != ZORV_RELAY_IOCTL)
		return -ENOTTY;
	if (copy_from_user(&req, (const void __user *)arg, sizeof(req)))
		return -EFAULT;
	file = fget(req.fd);
	if (!file)
		return -EBADF;
	rc = relay_to_handler(file, req.cmd, (unsigned long)req.arg);
	fput(file);
	return rc;
}

#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
static const struct proc_ops relay_ops = {
	.proc_ioctl = relay_ioctl,
};
#else
static const struct file_operations relay_ops = {
	.owner = THIS_MODULE,
	.unlocked_ioctl = relay_ioctl,
};
#endif

static int __init relay_init(void)
{
	return proc_create("zorv_ioctl_relay", 0600, NULL, &relay_ops) ? 0 : -ENOMEM;
}

static void __exit relay_exit(void)
{
	remove_proc_entry("zorv_ioctl_relay", NULL);
}

module_init(relay_init);
module_exit(relay_exit);

MODULE_LICENSE("Proprietary");
MODULE_DESCRIPTION("Hands an ioctl to a file's own handler, past the VFS's generic commands");
