// SPDX-License-Identifier: LicenseRef-Proprietary
#include "core/board_info.h"

#include "core/board_identity.h"
#include "platform/host.h"
#include "platform/string.h"

namespace zorv {

// Prints the board's identity for a proc file. Opening it hands `board_info_show` to the kernel's
// single-record seq_file helper, which calls it to produce the text from the board-data record,
// the identity integers and `cpu_id`.
u32 cpu_id = 0;

int board_info_show(zk_seq_file *m, void *) {
    const board_data &bd = zorv_bd_g;
    // The board-support code should end the serial number inside its field;
    // when it does not, print no further than the field's end.
    const int serial_len =
        static_cast<int>(zk_strnlen(bd.board_serial_number, ZK_BOARD_SERIAL_LEN));

    // Start-up creates the proc entry before it stores `cpu_id`, so a read in between shows
    // 0x000000.
    zk_seq_printf(m, "processor_id:        0x%06x\n", cpu_id);
    zk_seq_printf(m, "board_type:          %d\n", board_type);
    zk_seq_printf(m, "board_serial_number: %.*s\n", serial_len, bd.board_serial_number);
    // The next two labels carry the major and minor revision: a "k72" board prints 2 here, and its
    // record's `board_rev` below.
    zk_seq_printf(m, "zorv_r1:             %d\n", board_rev_major);
    zk_seq_printf(m, "zorv_r2:             %d\n", board_rev_minor);
    zk_seq_printf(m, "curr_kern_idx:       %u\n", static_cast<unsigned int>(bd.curr_kern_idx));
    zk_seq_printf(m, "mac_addr_base:       %02x:%02x:%02x:%02x:%02x:%02x\n",
                  static_cast<unsigned int>(bd.mac_addr_base[0]),
                  static_cast<unsigned int>(bd.mac_addr_base[1]),
                  static_cast<unsigned int>(bd.mac_addr_base[2]),
                  static_cast<unsigned int>(bd.mac_addr_base[3]),
                  static_cast<unsigned int>(bd.mac_addr_base[4]),
                  static_cast<unsigned int>(bd.mac_addr_base[5]));
    return 0;
}

int board_info_open(zk_inode *, zk_file *file) {
    // The null is the private data, which the show routine ignores because it reads globals.
    return zk_single_open(file, board_info_show, nullptr);
}

const zk_proc_ops board_info_operations = {board_info_open};

}  // namespace zorv
