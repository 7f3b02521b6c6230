/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The calls between the module body (C++) and its kernel glue
 * (zorv_glue.c), as C sees them: the body's start-up and shutdown, and
 * every zk_* call of platform/kernel.h the glue implements, with the
 * kernel's own types. Declared once, so the compiler checks the glue's
 * definitions against the same prototypes.
 */
#ifndef ZORV_KMOD_ZORV_GLUE_H
#define ZORV_KMOD_ZORV_GLUE_H

#include <linux/types.h>
#include <linux/spinlock.h>

struct file;
struct completion;
struct kobject;
struct net_device;
struct proc_dir_entry;
struct seq_file;
struct task_struct;
/* The zk_ records are distinct from the kernel's own types; only pointers to them cross here, so
   incomplete declarations suffice. */
struct zk_file_operations;
struct zk_kobj_type;
struct zk_proc_ops;
struct zk_seq_file;

/* core/startup.h */
int zorv_sysinfo_init(void);
void zorv_sysinfo_exit(void);

struct kobject *zk_this_module_kobject(void);
void zk_kobject_init(struct kobject *kobj, struct zk_kobj_type *ktype);
int zk_kobject_add(struct kobject *kobj, struct kobject *parent, const char *fmt, ...);
void zk_kobject_put(struct kobject *kobj);
struct proc_dir_entry *zk_proc_create_data(const char *name, u16 mode,
					   struct proc_dir_entry *parent,
					   const struct zk_proc_ops *ops, void *data);
void zk_remove_proc_entry(const char *name, struct proc_dir_entry *parent);
int zk_single_open(struct file *file, int (*show)(struct zk_seq_file *m, void *v), void *data);
void zk_seq_printf(struct seq_file *m, const char *fmt, ...);
int zk_register_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
		       const char *name, const struct zk_file_operations *fops);
void zk_unregister_chrdev(unsigned int major, unsigned int baseminor, unsigned int count,
			  const char *name);
struct task_struct *zk_kthread_create_on_node(int (*fn)(void *data), void *data, int node,
					      const char *name);
int zk_wake_up_process(struct task_struct *task);
int zk_kthread_stop(struct task_struct *task);
int zk_kthread_should_stop(void);
void zk_msleep(unsigned int msecs);
void zk_init_completion(struct completion *done);
void zk_complete(struct completion *done);
void zk_wait_for_completion(struct completion *done);
void zk_spin_lock_init(spinlock_t *lock, const char *name);
unsigned long zk_spin_lock_irqsave(spinlock_t *lock);
void zk_spin_unlock_irqrestore(spinlock_t *lock, unsigned long flags);
u64 zk_get_jiffies_64(void);
void zk_udelay(unsigned long usecs);
void zk_mdelay(unsigned long msecs);
int zk_printk(const char *fmt, ...);
int zk_snprintf(char *buf, size_t size, const char *fmt, ...);
int zk_scnprintf(char *buf, size_t size, const char *fmt, ...);
long zk_simple_strtol(const char *cp, char **endp, unsigned int base);
struct net_device *zk_dev_get_by_name(const char *name);
int zk_netif_running(const struct net_device *dev);
void zk_netif_carrier_on(struct net_device *dev);
void zk_netif_carrier_off(struct net_device *dev);
void zk_dev_put(struct net_device *dev);
void zk_synchronize_net(void);
unsigned long zk_copy_from_user(void *to, unsigned long from, unsigned long n);
unsigned long zk_copy_to_user(unsigned long to, const void *from, unsigned long n);

#endif
