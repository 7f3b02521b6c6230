// SPDX-License-Identifier: LicenseRef-Proprietary
/*
 * zorv_board.ko: the board a test kernel does not have.
 *
 * Exports what the board's own kernel provides to zorv_platform (the
 * Ethernet/switch driver's MDIO access, traffic report and hook pointers,
 * the I2C driver's byte transfers, the board-data record, the SPI lock) and,
 * for the test build only, the SoC register and processor-id access, all
 * served by the hardware models. Registers the network interfaces eth0 to
 * eth5, and offers the control file /proc/zorv_board/ctl: write the words of
 * a console "hw" command, read its answer (and its error text and status
 * from err and status beside it; board_ctl.cpp describes the protocol).
 *
 * Module parameters set the board variant and the board-data fields, and
 * can make another driver hold a character-device major before the module
 * under test loads.
 */

#include <linux/module.h>
#include <linux/kernel.h>
#include <linux/moduleparam.h>
#include <linux/spinlock.h>
#include <linux/semaphore.h>
#include <linux/netdevice.h>
#include <linux/etherdevice.h>
#include <linux/rtnetlink.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <linux/uaccess.h>
#include <linux/fs.h>
#include <linux/string.h>
#include <linux/slab.h>
#include <linux/vmalloc.h>
#include <linux/version.h>

#include "platform/model_access.h"
#include "kmod/board/board_model.h"
#include "kmod/board/host_driver_exports.h"
#include "kmod/board/script_clock.h"
#include "kmod/board/hook_caller.h"
#include "kmod/board/object_holder.h"
#include "kmod/board/read_once.h"
#include "kmod/module_entry.h"

static char *variant = "k71";
module_param(variant, charp, 0444);
MODULE_PARM_DESC(variant, "board variant: k70, k71 or k72");
static char *board_code;
module_param(board_code, charp, 0444);
MODULE_PARM_DESC(board_code, "code in the board-data record (default: the variant's)");
static char *serial = "ZV71A0001234";
module_param(serial, charp, 0444);
static bool raw_serial;
module_param(raw_serial, bool, 0444);
MODULE_PARM_DESC(raw_serial, "store a 32-character serial without its NUL");
static char *mac = "00:1c:7e:10:20:30";
module_param(mac, charp, 0444);
static ushort rev = 3;
module_param(rev, ushort, 0444);
static unsigned char kern_idx = 1;
module_param(kern_idx, byte, 0444);
static uint cpu_id = 0x0001992f;
module_param(cpu_id, uint, 0444);
static uint take_major;
module_param(take_major, uint, 0444);
MODULE_PARM_DESC(take_major, "hold this character-device major (0: none)");
static bool take_proc;
module_param(take_proc, bool, 0444);
MODULE_PARM_DESC(take_proc,
		 "hold /proc/octeon_info until the module under test next fails to load");

/* ---- the host drivers' services --------------------------------------------- */

/*
 * The host drivers serialise single bus accesses; one lock for the whole
 * model also keeps the control commands atomic against the module.
 */
static DEFINE_SPINLOCK(zb_bus_lock);

/* The SPI controller's lock, owned on the board by its flash driver. */
DEFINE_SPINLOCK(nand_spi_lock);
EXPORT_SYMBOL(nand_spi_lock);

/* The board-data record; the model fills it at load (zb_power_on). */
unsigned char zorv_bd_g[ZB_BOARD_DATA_SIZE] __aligned(8);
EXPORT_SYMBOL(zorv_bd_g);

int (*is_switch0_member)(unsigned int port);
EXPORT_SYMBOL(is_switch0_member);
int (*get_switch0_pvid)(void);
EXPORT_SYMBOL(get_switch0_pvid);

int mii_mgr_read(u32 phy_addr, u32 phy_register, u32 *read_data)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_bus_lock, flags);
	*read_data = zb_mdio_read(phy_addr, phy_register);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
	return 1;
}
EXPORT_SYMBOL(mii_mgr_read);

int mii_mgr_write(u32 phy_addr, u32 phy_register, u32 write_data)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_bus_lock, flags);
	zb_mdio_write(phy_addr, phy_register, write_data);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
	return 1;
}
EXPORT_SYMBOL(mii_mgr_write);

int upd_eth_stats(u32 port, u32 rx_frames, u32 rx_octets, u32 rx_zero0, u32 rx_zero1, u32 tx_frames,
		  u32 tx_octets, u32 tx_zero0, u32 tx_zero1)
{
	unsigned long flags;
	int ret;

	spin_lock_irqsave(&zb_bus_lock, flags);
	ret = zb_eth_stats(port, rx_frames, rx_octets, rx_zero0, rx_zero1, tx_frames, tx_octets,
			   tx_zero0, tx_zero1);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
	return ret;
}
EXPORT_SYMBOL(upd_eth_stats);

u32 MT7621_i2c_read_byte(u32 dev_addr, u32 reg)
{
	unsigned long flags;
	u32 value;

	spin_lock_irqsave(&zb_bus_lock, flags);
	value = zb_i2c_read(dev_addr, reg);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
	return value;
}
EXPORT_SYMBOL(MT7621_i2c_read_byte);

int MT7621_i2c_write_byte(u32 dev_addr, u32 reg, u32 value)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_bus_lock, flags);
	zb_i2c_write(dev_addr, reg, value);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
	return 0;
}
EXPORT_SYMBOL(MT7621_i2c_write_byte);

u32 zk_mmio_read32(u32 addr)
{
	unsigned long flags;
	u32 value;

	spin_lock_irqsave(&zb_bus_lock, flags);
	value = zb_mmio_read(addr);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
	return value;
}
EXPORT_SYMBOL(zk_mmio_read32);

void zk_mmio_write32(u32 addr, u32 value)
{
	unsigned long flags;

	spin_lock_irqsave(&zb_bus_lock, flags);
	zb_mmio_write(addr, value);
	spin_unlock_irqrestore(&zb_bus_lock, flags);
}
EXPORT_SYMBOL(zk_mmio_write32);

u32 zk_cpu_read_prid(void)
{
	return zb_prid();
}
EXPORT_SYMBOL(zk_cpu_read_prid);

/* ---- network interfaces --------------------------------------------------------- */

#define ZB_NETDEVS 6

static struct net_device *zb_netdev[ZB_NETDEVS];

static netdev_tx_t zb_xmit(struct sk_buff *skb, struct net_device *dev)
{
	dev->stats.tx_dropped++;
	dev_kfree_skb(skb);
	return NETDEV_TX_OK;
}

static const struct net_device_ops zb_netdev_ops = {
	.ndo_start_xmit = zb_xmit,
};

static int zb_netdev_index(const char *name)
{
	if (strlen(name) == 4 && !strncmp(name, "eth", 3) && name[3] >= '0' &&
	    name[3] < '0' + ZB_NETDEVS)
		return name[3] - '0';
	return -1;
}

/* dev_open() takes a place for its error message (an extack) from 5.0 on. */
static int zb_dev_open(struct net_device *dev)
{
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 0, 0)
	return dev_open(dev, NULL);
#else
	return dev_open(dev);
#endif
}

/*
 * Under rtnl. A new interface comes up running, as the Ethernet driver's
 * interfaces are on a booted board.
 */
static int zb_netdev_add(int i, bool running)
{
	struct net_device *dev;
	char name[IFNAMSIZ];
	int ret;

	snprintf(name, sizeof(name), "eth%d", i);
	/* alloc_netdev() records how the name was chosen from 3.17 on. */
#if LINUX_VERSION_CODE >= KERNEL_VERSION(3, 17, 0)
	dev = alloc_netdev(0, name, NET_NAME_PREDICTABLE, ether_setup);
#else
	dev = alloc_netdev(0, name, ether_setup);
#endif
	if (!dev)
		return -ENOMEM;
	dev->netdev_ops = &zb_netdev_ops;
	eth_hw_addr_random(dev);
	/* No link until someone reports one, as a driver with its PHY down. */
	netif_carrier_off(dev);
	ret = register_netdevice(dev);
	if (ret) {
		free_netdev(dev);
		return ret;
	}
	zb_netdev[i] = dev;
	if (running)
		return zb_dev_open(dev);
	return 0;
}

static void zb_netdev_remove(int i)
{
	if (!zb_netdev[i])
		return;
	unregister_netdevice(zb_netdev[i]);
	/* Freed after rtnl is dropped: unregistering finishes then. */
}

int zb_netdev_exists(const char *name)
{
	int i = zb_netdev_index(name);
	int ret;

	if (i < 0)
		return 0;
	rtnl_lock();
	ret = !!zb_netdev[i];
	rtnl_unlock();
	return ret;
}

int zb_netdev_carrier(const char *name)
{
	int i = zb_netdev_index(name);
	int ret;

	if (i < 0)
		return 0;
	rtnl_lock();
	ret = zb_netdev[i] && netif_carrier_ok(zb_netdev[i]);
	rtnl_unlock();
	return ret;
}

int zb_netdev_set(const char *name, int state)
{
	int i = zb_netdev_index(name);
	struct net_device *dead = NULL;
	int ret = 0;

	if (i < 0)
		return -EINVAL;
	rtnl_lock();
	if (state == ZB_NETDEV_ABSENT) {
		dead = zb_netdev[i];
		zb_netdev_remove(i);
		zb_netdev[i] = NULL;
	} else if (!zb_netdev[i]) {
		ret = zb_netdev_add(i, state == ZB_NETDEV_UP);
	} else if (state == ZB_NETDEV_UP) {
		ret = zb_dev_open(zb_netdev[i]);
	} else {
		dev_close(zb_netdev[i]);
	}
	rtnl_unlock();
	if (dead)
		free_netdev(dead);
	return ret;
}

/* ---- the Ethernet driver calling the hooks --------------------------------------- */

int zb_hooks_installed(void)
{
	return READ_ONCE(is_switch0_member) && READ_ONCE(get_switch0_pvid);
}

int zb_call_is_switch0_member(unsigned int port)
{
	int (*member)(unsigned int port) = READ_ONCE(is_switch0_member);

	return member ? member(port) : -1;
}

int zb_call_get_switch0_pvid(void)
{
	int (*pvid)(void);

	pvid = READ_ONCE(get_switch0_pvid);
	return pvid ? pvid() : -1;
}

/* ---- the control commands' other needs --------------------------------------------- */

void zb_lock_bus(unsigned long *flags) __acquires(&zb_bus_lock)
{
	spin_lock_irqsave(&zb_bus_lock, *flags);
}

void zb_unlock_bus(unsigned long flags) __releases(&zb_bus_lock)
{
	spin_unlock_irqrestore(&zb_bus_lock, flags);
}

/*
 * As the console reads a file: everything up to its end, so a file that
 * gives fewer bytes than its size says (one that shrank, a sysfs attribute)
 * is the shorter image it gave. Only a file that filled buf answers with its
 * size, which may exceed cap. What was not read is zero.
 */
long zb_read_file(const char *path, unsigned char *buf, unsigned long cap)
{
	struct file *f = filp_open(path, O_RDONLY, 0);
	loff_t pos = 0, size;
	size_t want, got = 0;
	ssize_t n = 0;

	if (IS_ERR(f))
		return PTR_ERR(f);
	/*
	 * Not i_size_read(): on a 32-bit SMP kernel with lock debugging its
	 * seqcount takes lockdep's GPL-only lock_acquire().
	 */
	size = vfs_llseek(f, 0, SEEK_END);
	if (size < 0) {
		filp_close(f, NULL);
		return size;
	}
	want = size < (loff_t)cap ? (size_t)size : cap;
	/* At least one read, so a file the kernel cannot read says so. */
	do {
#if LINUX_VERSION_CODE >= KERNEL_VERSION(4, 14, 0)
		n = kernel_read(f, buf + got, want - got, &pos);
#else
		n = kernel_read(f, pos, (char *)buf + got, want - got);
		if (n > 0)
			pos += n;
#endif
		if (n > 0)
			got += n;
	} while (n > 0 && got < want);
	filp_close(f, NULL);
	memset(buf + got, 0, cap - got);
	if (n < 0)
		return n;
	return got < want ? (long)got : (long)size;
}

/* The C library's wording, for the errors a command can meet here. */
const char *zb_error_text(long negative_errno)
{
	switch (-negative_errno) {
	case ENOENT:
		return "No such file or directory";
	case EACCES:
		return "Permission denied";
	case EISDIR:
		return "Is a directory";
	case ENOTDIR:
		return "Not a directory";
	case ENAMETOOLONG:
		return "File name too long";
	case ELOOP:
		return "Too many levels of symbolic links";
	case EIO:
		return "Input/output error";
	case ENOMEM:
		return "Cannot allocate memory";
	case EINVAL:
		return "Invalid argument";
	case EEXIST:
		return "File exists";
	case EBUSY:
		return "Device or resource busy";
	default:
		return "Unknown error";
	}
}

/* ---- another driver holding a major --------------------------------------------- */

static unsigned int zb_held_major;

static const struct file_operations zb_holder_fops = {
	.owner = THIS_MODULE,
};

static int zb_hold_major(unsigned int major)
{
	int ret;

	if (zb_held_major)
		return -EBUSY;
	ret = __register_chrdev(major, 0, 256, "zorv_board_holder", &zb_holder_fops);
	if (ret < 0)
		return ret;
	zb_held_major = major;
	return 0;
}

static void zb_release_major(void)
{
	if (zb_held_major)
		__unregister_chrdev(zb_held_major, 0, 256, "zorv_board_holder");
	zb_held_major = 0;
}

static int zb_cmd_major(int argc, char **argv, char *out, size_t size)
{
	unsigned int major;
	int ret;

	if (argc == 3 && !strcmp(argv[1], "take") && !kstrtouint(argv[2], 0, &major) && major) {
		ret = zb_hold_major(major);
		if (ret) {
			scnprintf(out, size, "hw major: take %u: error %d\n", major, ret);
			return 1;
		}
		return 0;
	}
	if (argc == 2 && !strcmp(argv[1], "free")) {
		zb_release_major();
		return 0;
	}
	if (argc == 1) {
		scnprintf(out, size, "major: %u held\n", zb_held_major);
		return 0;
	}
	scnprintf(out, size, "hw major: bad usage\n");
	return 1;
}

/* ---- the control file ----------------------------------------------------------- */

#define ZB_CMD_MAX 512
#define ZB_OUT_MAX (256 * 1024)
#define ZB_ERR_MAX 1024
#define ZB_MAX_WORDS 24

/*
 * The last command's answer, error text and status (board_ctl.cpp
 * describes the protocol). A semaphore, not a mutex: with lock debugging,
 * mutex_lock() becomes the GPL-only mutex_lock_nested(), and the model
 * keeps to non-GPL interfaces.
 */
static DEFINE_SEMAPHORE(zb_ctl_sem);
static char *zb_out;
static size_t zb_out_len;
static char zb_err[ZB_ERR_MAX];
static size_t zb_err_len;
static char zb_status[16];
static size_t zb_status_len;
static struct proc_dir_entry *zb_proc_dir;

static int zb_run(int argc, char **argv)
{
	zb_out[0] = 0;
	zb_err[0] = 0;
	/* Kernel-only: another driver holding a major; the Ethernet driver calling the hooks. */
	if (argc > 0 && !strcmp(argv[0], "major"))
		return zb_cmd_major(argc, argv, zb_out, ZB_OUT_MAX);
	if (argc > 0 && !strcmp(argv[0], "caller"))
		return zb_cmd_caller(argc, argv, zb_out, ZB_OUT_MAX);
	/* Kernel-only: the time the module's threads sleep on. */
	if (argc > 0 && !strcmp(argv[0], "clock"))
		return zb_clock_command(argc, argv, zb_out, ZB_OUT_MAX);
	return zb_command(argc, (const char *const *)argv, zb_out, ZB_OUT_MAX, zb_err, ZB_ERR_MAX);
}

static ssize_t zb_ctl_write(struct file *file, const char __user *ubuf, size_t count, loff_t *pos)
{
	char line[ZB_CMD_MAX];
	char *argv[ZB_MAX_WORDS];
	char *p = line, *word;
	int argc = 0, ret;

	if (count >= sizeof(line))
		return -EINVAL;
	if (copy_from_user(line, ubuf, count))
		return -EFAULT;
	line[count] = 0;
	if (memchr(line, 0, count)) {
		/* Each word ends in a NUL, as the console sends them: a word may hold a blank. */
		while (p < line + count) {
			if (argc == ZB_MAX_WORDS)
				return -E2BIG;
			argv[argc++] = p;
			p += strlen(p) + 1;
		}
	} else {
		while ((word = strsep(&p, " \t\n")) != NULL) {
			if (!*word)
				continue;
			if (argc == ZB_MAX_WORDS)
				return -E2BIG;
			argv[argc++] = word;
		}
	}
	down(&zb_ctl_sem);
	ret = zb_run(argc, argv);
	zb_out_len = strnlen(zb_out, ZB_OUT_MAX);
	zb_err_len = strnlen(zb_err, ZB_ERR_MAX);
	zb_status_len = scnprintf(zb_status, sizeof(zb_status), "%d\n", ret);
	up(&zb_ctl_sem);
	return ret ? -EINVAL : (ssize_t)count;
}

static ssize_t zb_read_last(char __user *ubuf, size_t count, loff_t *pos, const char *text,
			    const size_t *len)
{
	ssize_t ret;

	down(&zb_ctl_sem);
	ret = simple_read_from_buffer(ubuf, count, pos, text, *len);
	up(&zb_ctl_sem);
	return ret;
}

static ssize_t zb_ctl_read(struct file *file, char __user *ubuf, size_t count, loff_t *pos)
{
	return zb_read_last(ubuf, count, pos, zb_out, &zb_out_len);
}

static ssize_t zb_err_read(struct file *file, char __user *ubuf, size_t count, loff_t *pos)
{
	return zb_read_last(ubuf, count, pos, zb_err, &zb_err_len);
}

static ssize_t zb_status_read(struct file *file, char __user *ubuf, size_t count, loff_t *pos)
{
	return zb_read_last(ubuf, count, pos, zb_status, &zb_status_len);
}

#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
static const struct proc_ops zb_ctl_ops = {
	.proc_read = zb_ctl_read,
	.proc_write = zb_ctl_write,
	.proc_lseek = default_llseek,
};

static const struct proc_ops zb_err_ops = {
	.proc_read = zb_err_read,
	.proc_lseek = default_llseek,
};

static const struct proc_ops zb_status_ops = {
	.proc_read = zb_status_read,
	.proc_lseek = default_llseek,
};

#else
static const struct file_operations zb_ctl_ops = {
	.owner = THIS_MODULE,
	.read = zb_ctl_read,
	.write = zb_ctl_write,
	.llseek = default_llseek,
};

static const struct file_operations zb_err_ops = {
	.owner = THIS_MODULE,
	.read = zb_err_read,
	.llseek = default_llseek,
};

static const struct file_operations zb_status_ops = {
	.owner = THIS_MODULE,
	.read = zb_status_read,
	.llseek = default_llseek,
};

#endif

/* ---- load and unload ------------------------------------------------------------- */

static int zb_parse_mac(const char *text, unsigned char out[6])
{
	unsigned int b[6];
	int i;

	if (sscanf(text, "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
		return -EINVAL;
	for (i = 0; i < 6; i++) {
		if (b[i] > 0xff)
			return -EINVAL;
		out[i] = b[i];
	}
	return 0;
}

static void zb_netdevs_remove(void)
{
	struct net_device *dead[ZB_NETDEVS];
	int i;

	rtnl_lock();
	for (i = 0; i < ZB_NETDEVS; i++) {
		dead[i] = zb_netdev[i];
		zb_netdev_remove(i);
		zb_netdev[i] = NULL;
	}
	rtnl_unlock();
	for (i = 0; i < ZB_NETDEVS; i++)
		if (dead[i])
			free_netdev(dead[i]);
}

/* ---- a /proc/octeon_info that is already there ------------------------------ */

/*
 * Another driver's entry of the same name: the module's proc_create then
 * fails as on a board where the name is taken. Like the console's fault it
 * lasts for one load: once the module under test has failed, it goes.
 */
static struct proc_dir_entry *zb_proc_taken;
#if LINUX_VERSION_CODE >= KERNEL_VERSION(5, 6, 0)
static const struct proc_ops zb_proc_taken_ops;
#else
static const struct file_operations zb_proc_taken_ops;
#endif

static int zb_module_event(struct notifier_block *nb, unsigned long state, void *data)
{
	struct module *mod = data;

	if (state == MODULE_STATE_GOING && !strcmp(mod->name, "zorv_platform") && zb_proc_taken) {
		proc_remove(zb_proc_taken);
		zb_proc_taken = NULL;
	}
	return NOTIFY_DONE;
}

static struct notifier_block zb_module_nb = { .notifier_call = zb_module_event };

static int zb_hold_proc(void)
{
	zb_proc_taken = proc_create("octeon_info", 0444, NULL, &zb_proc_taken_ops);
	if (!zb_proc_taken)
		return -EEXIST;
	return register_module_notifier(&zb_module_nb);
}

static void zb_release_proc(void)
{
	if (!take_proc)
		return;
	unregister_module_notifier(&zb_module_nb);
	proc_remove(zb_proc_taken);
	zb_proc_taken = NULL;
}

static int __init zb_init(void)
{
	struct zb_config cfg = { 0 };
	int i, ret;

	if (!strcmp(variant, "k70"))
		cfg.variant = 0;
	else if (!strcmp(variant, "k71"))
		cfg.variant = 1;
	else if (!strcmp(variant, "k72"))
		cfg.variant = 2;
	else
		return -EINVAL;
	cfg.board_code = board_code ? board_code : variant;
	cfg.serial = serial;
	cfg.raw_serial = raw_serial;
	cfg.rev = rev;
	cfg.kern_idx = kern_idx;
	cfg.cpu_id = cpu_id;
	if (zb_parse_mac(mac, cfg.mac))
		return -EINVAL;

	zb_out = vzalloc(ZB_OUT_MAX);
	if (!zb_out)
		return -ENOMEM;
	zb_power_on(&cfg);

	rtnl_lock();
	for (i = 0, ret = 0; i < ZB_NETDEVS && !ret; i++)
		ret = zb_netdev_add(i, true);
	rtnl_unlock();
	if (ret)
		goto fail;
	if (take_major) {
		ret = zb_hold_major(take_major);
		if (ret)
			goto fail;
	}
	if (take_proc) {
		ret = zb_hold_proc();
		if (ret)
			goto fail;
	}
	ret = zb_object_holder_start();
	if (ret)
		goto fail;
	zb_proc_dir = proc_mkdir("zorv_board", NULL);
	if (!zb_proc_dir || !proc_create("ctl", 0600, zb_proc_dir, &zb_ctl_ops) ||
	    !proc_create("err", 0400, zb_proc_dir, &zb_err_ops) ||
	    !proc_create("status", 0400, zb_proc_dir, &zb_status_ops)) {
		ret = -ENOMEM;
		goto fail;
	}
	return 0;

fail:
	if (zb_proc_dir)
		remove_proc_subtree("zorv_board", NULL);
	zb_object_holder_stop();
	zb_release_proc();
	zb_release_major();
	zb_netdevs_remove();
	vfree(zb_out);
	return ret;
}

static void __exit zb_exit(void)
{
	remove_proc_subtree("zorv_board", NULL);
	zb_caller_stop();
	zb_object_holder_stop();
	zb_release_proc();
	zb_release_major();
	zb_netdevs_remove();
	vfree(zb_out);
}

#ifdef CONFIG_KCSAN
/*
 * Under the kernel's data-race detector the C++ side is compiled with the
 * thread sanitizer's instrumentation, which announces each store of an
 * object's vtable pointer with this call; the kernel has no such hook. The
 * stores are the constructors' of the board and its console, made at load
 * before anything else can reach them: nothing to check.
 */
void __tsan_vptr_update(void *vptr_p, void *new_val);
void __tsan_vptr_update(void *vptr_p, void *new_val)
{
}
#endif

module_init(zb_init);
module_exit(zb_exit);

/*
 * The board model is part of the same proprietary project as the module it
 * serves, so it keeps to the kernel's non-GPL interfaces as well.
 */
MODULE_LICENSE("Proprietary");
MODULE_DESCRIPTION("Board hardware model for zorv_platform tests");
