// SPDX-License-Identifier: LicenseRef-Proprietary
// The board's hardware inside a test kernel: one hw::Board, reached by the
// module through the services the board's host drivers export, and by the
// test scripts through the control file (board_ctl.cpp).
//
// Built only into zorv_board.ko. The kernel side (board_glue.c) owns the
// locking: every entry point here runs under its bus lock.

#include "kmod/board/board_model.h"
#include "kmod/board/board_ctl.h"
#include "kmod/board/monitor_cycles.h"

#include "hw/board.h"
#include "hw/board_data.h"

// Placement form only: the board is built in module storage at load time,
// since the kernel runs no static constructors.
inline void *operator new(hw::size_t, void *where) noexcept { return where; }

namespace {

alignas(hw::Board) unsigned char board_storage[sizeof(hw::Board)];
hw::Board *board_ptr;

constexpr hw::u32 kMacLen = 6;

}  // namespace

extern "C" {

static_assert(ZB_BOARD_DATA_SIZE == hw::kBoardDataSize, "board-data record size");

void zb_power_on(const zb_config *cfg) {
    if (!board_ptr) board_ptr = new (board_storage) hw::Board;
    board_ptr->power_on(static_cast<hw::Variant>(cfg->variant));
    board_ptr->prid = cfg->cpu_id;
    hw::BoardDataBuilder bd(zorv_bd_g);
    bd.code(cfg->board_code)
        .serial(cfg->serial, !cfg->raw_serial)
        .rev(cfg->rev)
        .kern_idx(cfg->kern_idx);
    bd.mac(cfg->mac);
    (void)kMacLen;
    zb_ctl_init(*board_ptr);
}

unsigned int zb_mdio_read(unsigned int addr, unsigned int reg) {
    return board_ptr->mdio_read(addr, reg);
}
void zb_mdio_write(unsigned int addr, unsigned int reg, unsigned int value) {
    board_ptr->mdio_write(addr, reg, value);
}
unsigned int zb_i2c_read(unsigned int dev, unsigned int reg) {
    return board_ptr->i2c_read(dev, reg);
}
void zb_i2c_write(unsigned int dev, unsigned int reg, unsigned int value) {
    board_ptr->i2c_write(dev, reg, value);
}
unsigned int zb_mmio_read(unsigned int addr) { return board_ptr->mmio_read(addr); }
void zb_mmio_write(unsigned int addr, unsigned int value) { board_ptr->mmio_write(addr, value); }
unsigned int zb_prid(void) { return board_ptr->prid; }

int zb_eth_stats(unsigned int port, unsigned int rx_frames, unsigned int rx_octets,
                 unsigned int rx_zero0, unsigned int rx_zero1, unsigned int tx_frames,
                 unsigned int tx_octets, unsigned int tx_zero0, unsigned int tx_zero1) {
    zb_cycles_stats_call();
    return board_ptr->eth.upd_eth_stats(port, rx_frames, rx_octets, rx_zero0, rx_zero1, tx_frames,
                                        tx_octets, tx_zero0, tx_zero1);
}

}  // extern "C"
