// SPDX-License-Identifier: LicenseRef-Proprietary
// Sizes and alignments of the kernel objects the module embeds, for the
// kernel tree being built against. Compiled to assembly only, like the
// kernel's own asm-offsets; the Kbuild file turns the markers into
// zk_layout.h.

#include <linux/completion.h>
#include <linux/kbuild.h>
#include <linux/kobject.h>
#include <linux/spinlock.h>

void zk_layout(void);

void zk_layout(void)
{
	DEFINE(ZK_KOBJECT_SIZE, sizeof(struct kobject));
	DEFINE(ZK_KOBJECT_ALIGN, __alignof__(struct kobject));
	DEFINE(ZK_SPINLOCK_SIZE, sizeof(spinlock_t));
	DEFINE(ZK_SPINLOCK_ALIGN, __alignof__(spinlock_t));
	DEFINE(ZK_COMPLETION_SIZE, sizeof(struct completion));
	DEFINE(ZK_COMPLETION_ALIGN, __alignof__(struct completion));
}
