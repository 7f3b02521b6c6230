// The interface between the board model's kernel side (board_glue.c, C)
// and its hardware side (board_model.cpp, board_ctl.cpp, C++). Plain C, so
// both can include it.
#pragma once

#ifdef __cplusplus
#include "hw/board.h"
hw::Board &zb_board();
extern "C" {
#endif

struct zb_config {
	unsigned char variant;  // 0 k70, 1 k71, 2 k72
	const char *board_code;
	const char *serial;
	int raw_serial;  // keep a field-filling serial without its NUL
	unsigned char mac[6];
	unsigned short rev;
	unsigned char kern_idx;
	unsigned int cpu_id;
};

void zb_power_on(const struct zb_config *cfg);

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

// One control command on the hardware (the words after "hw"), run under the
// bus lock. Output goes to out (NUL-terminated, cut at size). Returns 0, or
// 1 for a command that failed; -1 when the command is not a hardware one
// (the kernel side handles those: netdev, hooks, major).
int zb_command(int argc, char **argv, char *out, unsigned long size);

#ifdef __cplusplus
// The kernel's formatter, for the C++ side.
int snprintf(char *buf, __SIZE_TYPE__ size, const char *fmt, ...)
	__attribute__((format(printf, 3, 4)));
}
#endif
