// SPDX-License-Identifier: LicenseRef-Proprietary
// Services of the drivers the module runs beside, imported by symbol.
//
// The SoC's Ethernet/switch driver: MDIO access to the PHYs (addresses 0 to
// 30) and to the switch's 32-bit register space (address 31), the traffic
// report, and two hook pointers it calls. The board's I2C driver: single-byte
// register transfers. The board-support code: the board-data record. Other
// kernel code: the spinlock that guards the SPI controller.
//
// None of these can sleep; no failure is reported that the module checks.
#pragma once

#include "platform/board_data.h"
#include "platform/kernel.h"
#include "platform/types.h"

#define ZK_MDIO_SWITCH_ADDR 31

extern "C" {

int mii_mgr_read(u32 phy_addr, u32 phy_register, u32 *read_data);
int mii_mgr_write(u32 phy_addr, u32 phy_register, u32 write_data);

// port, rx frames, rx octets, 0, 0, tx frames, tx octets, 0, 0
int upd_eth_stats(u32 port, u32 rx_frames, u32 rx_octets, u32 rx_zero0, u32 rx_zero1, u32 tx_frames,
                  u32 tx_octets, u32 tx_zero0, u32 tx_zero1);

extern int (*is_switch0_member)(unsigned int port);
extern int (*get_switch0_pvid)(void);

// The low eight bits of the result are the byte read.
u32 MT7621_i2c_read_byte(u32 dev_addr, u32 reg);
int MT7621_i2c_write_byte(u32 dev_addr, u32 reg, u32 value);

extern board_data zorv_bd_g;
extern zk_spinlock nand_spi_lock;

}  // extern "C"
