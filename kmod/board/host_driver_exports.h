/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * What the board's host drivers export to zorv_platform, as the board
 * model provides it (board_glue.c; the board-data record is in
 * board_model.h): the Ethernet/switch driver's MDIO access, traffic
 * report and hook pointers and the I2C driver's byte transfers. The SoC
 * register and processor-id access of the test build are declared with
 * the module's interface, in platform/model_access.h.
 */
#ifndef ZORV_BOARD_HOST_DRIVER_EXPORTS_H
#define ZORV_BOARD_HOST_DRIVER_EXPORTS_H

#include <linux/types.h>
#include <linux/spinlock_types.h>

/* Set by zorv_platform; the Ethernet driver calls them from softirq. */
extern int (*is_switch0_member)(unsigned int port);
extern int (*get_switch0_pvid)(void);

/* The SPI controller's lock, owned on the board by its flash driver. */
extern spinlock_t nand_spi_lock;

int mii_mgr_read(u32 phy_addr, u32 phy_register, u32 *read_data);
int mii_mgr_write(u32 phy_addr, u32 phy_register, u32 write_data);
int upd_eth_stats(u32 port, u32 rx_frames, u32 rx_octets, u32 rx_zero0, u32 rx_zero1, u32 tx_frames,
		  u32 tx_octets, u32 tx_zero0, u32 tx_zero1);
u32 MT7621_i2c_read_byte(u32 dev_addr, u32 reg);
int MT7621_i2c_write_byte(u32 dev_addr, u32 reg, u32 value);

#endif
