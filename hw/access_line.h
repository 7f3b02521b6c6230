// SPDX-License-Identifier: LicenseRef-Proprietary
// One bus access as the console's trace shows it:
//   trace: mdio read  7 0x01 -> 0x0101
//   trace: i2c  write 0x25 0x02 <- 0x08
//   trace: mmio read  0xbe000620 -> 0x00001000
// MDIO gives the address, the register (a 16-bit switch offset at the
// switch's address) and the value; I2C the device, register and byte; MMIO
// the address and the word.
#pragma once

#include "hw/bus.h"
#include "hw/text_buffer.h"

namespace hw {

// Appends the line, with its newline.
void put_access_line(TextBuffer &out, const Access &a);

}  // namespace hw
