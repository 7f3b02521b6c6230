// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/access_line.h"

#include "hw/board.h"

namespace hw {

// Builds the line in one pass: bus name and direction padded to fixed columns, then operands whose
// widths depend on the bus.
void put_access_line(TextBuffer &out, const Access &a) {
    out.put("trace: ").put(bus_name(a.bus));
    if (a.bus == BusKind::I2c) out.put(' ');
    out.put(a.write ? " write " : " read  ");
    const char *arrow = a.write ? " <- " : " -> ";
    switch (a.bus) {
    case BusKind::Mdio: {
        // The same bus carries two register shapes, so the device address picks the digits: 4 and
        // 8 for the switch, 2 and 4 otherwise.
        const bool sw = a.dev == kMdioSwitchAddr;
        out.dec(a.dev).put(' ').hex(a.reg, sw ? 4 : 2).put(arrow).hex(a.value, sw ? 8 : 4);
        break;
    }
    case BusKind::I2c:
        out.hex(a.dev, 2).put(' ').hex(a.reg, 2).put(arrow).hex(a.value, 2);
        break;
    case BusKind::Mmio:
        // The device number is left out here; the address alone identifies the register.
        out.hex(a.reg, 8).put(arrow).hex(a.value, 8);
        break;
    }
    out.put('\n');
}

}  // namespace hw
