/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The interface between the board model's kernel side (board_glue.c, C)
 * and its hardware side (board_model.cpp, board_ctl.cpp, C++). Plain C, so
 * both can include it.
 */
#ifndef ZORV_BOARD_BOARD_MODEL_H
#define ZORV_BOARD_BOARD_MODEL_H

#ifdef __cplusplus
extern "C" {
#endif

/* The board-data record the board-support code exports; filled at load. */
#define ZB_BOARD_DATA_SIZE 256
extern unsigned char zorv_bd_g[ZB_BOARD_DATA_SIZE];

struct zb_config {
	unsigned char variant; /* 0 k70, 1 k71, 2 k72 */
	const char *board_code;
	const char *serial;
	int raw_serial; /* keep a field-filling serial without its NUL */
	unsigned char mac[6];
	unsigned short rev;
	unsigned char kern_idx;
	unsigned int cpu_id;
};

void zb_power_on(const struct zb_config *cfg);

/* The host drivers' single accesses; the caller holds the bus lock. */
unsigned int zb_mdio_read(unsigned int addr, unsigned int reg);
void zb_mdio_write(unsigned int addr, unsigned int reg, unsigned int value);
unsigned int zb_i2c_read(unsigned int dev, unsigned int reg);
void zb_i2c_write(unsigned int dev, unsigned int reg, unsigned int value);
unsigned int zb_mmio_read(unsigned int addr);
void zb_mmio_write(unsigned int addr, unsigned int value);
unsigned int zb_prid(void);
int zb_eth_stats(unsigned int port, unsigned int rx_frames, unsigned int rx_octets,
		 unsigned int rx_zero0, unsigned int rx_zero1, unsigned int tx_frames,
		 unsigned int tx_octets, unsigned int tx_zero0, unsigned int tx_zero1);

/*
 * One line written to the control file, split into words: the words of a
 * console "hw" command without the "hw" (the board console's command
 * language, hw/command_shell.h), or "trace on|off|take". Called in process
 * context without the bus lock; takes it for each look at the board. The
 * answer goes to out, an error line to err (both NUL-terminated, cut at
 * their size). Returns the console's exit status: 0, 1 failed, 2 bad usage,
 * 127 unknown command.
 */
int zb_command(int argc, const char *const *argv, char *out, unsigned long out_size, char *err,
	       unsigned long err_size);

/* ---- what the control commands need from the kernel side (board_glue.c) ---- */

void zb_lock_bus(unsigned long *flags);
void zb_unlock_bus(unsigned long flags);

/*
 * The network interfaces eth0 to eth5, by name; another name is never
 * present and cannot be made.
 */
int zb_netdev_exists(const char *name);
int zb_netdev_carrier(const char *name);
#define ZB_NETDEV_ABSENT 0
#define ZB_NETDEV_DOWN 1
#define ZB_NETDEV_UP 2
int zb_netdev_set(const char *name, int state); /* 0 or a negative error number */

/*
 * Another holder of one of the module's kernel objects (object_holder.c):
 * a reference on the Nth object each later load initialises (0: none).
 */
void zb_object_hold(unsigned int nth);
#define ZB_HOLD_NOT_REACHED 0
#define ZB_HOLD_HOLDING 1
#define ZB_HOLD_LET_GO_WHILE_WAITED 2
#define ZB_HOLD_OUTLIVED 3
/* The N in force and what became of the last load's reference (ZB_HOLD_*). */
void zb_object_hold_status(unsigned int *nth, int *last);

/* The Ethernet driver calling the hooks the module installs. */
int zb_hooks_installed(void);
int zb_call_is_switch0_member(unsigned int port);
int zb_call_get_switch0_pvid(void);

/*
 * Reads a file of the kernel's file system into buf (at most cap bytes,
 * the rest zeroed); returns the bytes it gave when it ended before filling
 * buf, else its whole size, or a negative error number.
 */
long zb_read_file(const char *path, unsigned char *buf, unsigned long cap);
const char *zb_error_text(long negative_errno);

#ifdef __cplusplus
}
#endif

#endif
