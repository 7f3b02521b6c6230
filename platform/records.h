// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * The records the module hands to the kernel side, defined once for both
 * languages: the module (freestanding C++) fills them in, the C glue of the
 * real-kernel build and the simulation's kernel read them. Object storage is
 * here too, since the glue casts it to the kernel's own object.
 *
 * The checks at the end hold in either language, so the two compilers lay
 * every record out alike; the glue adds what it knows of the kernel's types.
 */
#pragma once

#include "platform/layout.h"
#include "platform/types.h"

#ifdef __cplusplus
#define ZK_RECORD_CHECK(cond, what) static_assert(cond, what)
#else
#define ZK_RECORD_CHECK(cond, what) _Static_assert(cond, what)
#endif

struct zk_inode;
struct zk_file;
struct zk_seq_file;

/* ---- storage of kernel objects the module embeds ---- */

/* An embedded `struct kobject`; only the kernel side looks inside. */
struct zk_kobject {
    unsigned char opaque[ZK_KOBJECT_SIZE] __attribute__((aligned(ZK_KOBJECT_ALIGN)));
};

/*
 * A `spinlock_t`. Zeroed storage is not a lock: with lock debugging the
 * kernel checks a magic word and a class on every acquire.
 */
struct zk_spinlock {
    unsigned char opaque[ZK_SPINLOCK_SIZE] __attribute__((aligned(ZK_SPINLOCK_ALIGN)));
};

/*
 * A `struct completion`: one side waits until the other says it is done,
 * however long before the wait that was.
 */
struct zk_completion {
    unsigned char opaque[ZK_COMPLETION_SIZE] __attribute__((aligned(ZK_COMPLETION_ALIGN)));
};

/* ---- sysfs ---- */

/* A sysfs attribute: file name and file mode. */
struct zk_attribute {
    const char *name;
    u16 mode;
};

struct zk_sysfs_ops {
    zk_ssize_t (*show)(struct zk_kobject *kobj, struct zk_attribute *attr, char *page);
    zk_ssize_t (*store)(struct zk_kobject *kobj, struct zk_attribute *attr, const char *buf,
                        zk_size_t count);
};

/*
 * The kernel reads `default_attrs` when an object is added (not when it is
 * initialised), and creates the files in list order.
 */
struct zk_kobj_type {
    void (*release)(struct zk_kobject *kobj);
    const struct zk_sysfs_ops *sysfs_ops;
    struct zk_attribute *const *default_attrs;
};

/* ---- procfs and character devices ---- */

/*
 * A /proc file served by the sequence-file layer: read is seq_read, seek is
 * seq_lseek and release is single_release; only open is the caller's.
 */
struct zk_proc_ops {
    int (*open)(struct zk_inode *inode, struct zk_file *file);
};

/*
 * File operations of a character device; the owner is always this module,
 * so an open device keeps it loaded. Reads and writes are refused.
 */
struct zk_file_operations {
    long (*unlocked_ioctl)(struct zk_file *file, unsigned int cmd, unsigned long arg);
};

/* ---- layouts, the same for both compilers on every target ---- */

#define ZK_PTR sizeof(void *)

ZK_RECORD_CHECK(sizeof(struct zk_kobject) == ZK_KOBJECT_SIZE, "kobject storage size");
ZK_RECORD_CHECK(__alignof__(struct zk_kobject) == ZK_KOBJECT_ALIGN, "kobject storage align");
ZK_RECORD_CHECK(sizeof(struct zk_spinlock) == ZK_SPINLOCK_SIZE, "spinlock storage size");
ZK_RECORD_CHECK(__alignof__(struct zk_spinlock) == ZK_SPINLOCK_ALIGN, "spinlock storage align");
ZK_RECORD_CHECK(sizeof(struct zk_completion) == ZK_COMPLETION_SIZE, "completion storage size");
ZK_RECORD_CHECK(__alignof__(struct zk_completion) == ZK_COMPLETION_ALIGN,
                "completion storage align");

ZK_RECORD_CHECK(ZK_OFFSETOF(struct zk_attribute, mode) == ZK_PTR, "zk_attribute.mode");
ZK_RECORD_CHECK(sizeof(struct zk_attribute) == 2 * ZK_PTR, "zk_attribute size");
ZK_RECORD_CHECK(ZK_OFFSETOF(struct zk_sysfs_ops, store) == ZK_PTR, "zk_sysfs_ops.store");
ZK_RECORD_CHECK(sizeof(struct zk_sysfs_ops) == 2 * ZK_PTR, "zk_sysfs_ops size");
ZK_RECORD_CHECK(ZK_OFFSETOF(struct zk_kobj_type, sysfs_ops) == ZK_PTR, "zk_kobj_type.sysfs_ops");
ZK_RECORD_CHECK(ZK_OFFSETOF(struct zk_kobj_type, default_attrs) == 2 * ZK_PTR,
                "zk_kobj_type.default_attrs");
ZK_RECORD_CHECK(sizeof(struct zk_kobj_type) == 3 * ZK_PTR, "zk_kobj_type size");
ZK_RECORD_CHECK(sizeof(struct zk_proc_ops) == ZK_PTR, "zk_proc_ops size");
ZK_RECORD_CHECK(sizeof(struct zk_file_operations) == ZK_PTR, "zk_file_operations size");

#undef ZK_PTR
