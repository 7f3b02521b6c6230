// SPDX-License-Identifier: LicenseRef-Proprietary
#include "monitor/fibre_mode.h"

#include "bus/mii_regs.h"
#include "bus/phy_bus.h"
#include "core/port_table.h"
#include "platform/kernel.h"

namespace zorv {

void sfp_set_fibre_mode(int port, fibre_mode mode, bool log) {
    const bool fast = mode == FIBRE_MODE_100;
    const u32 mode_bits = fast ? mii::kFibreMode100 : mii::kFibreMode1000;
    // A whole new control word: forced speed, full duplex, auto-negotiation
    // and power-down clear.
    const u32 bmcr = (fast ? mii::kBmcrSpeedLsb : mii::kBmcrSpeedMsb) | mii::kBmcrFullDuplex;
    const u32 phy = plat_attr->phy_addr[port];

    if (log) {
        if (fast)
            zk_printk("SFP set to 100 Mbps Full duplex\n");
        else
            zk_printk("SFP set to 1000 Mbps Full duplex\n");
    }

    phy_rmw(phy, mii::kFibreModeReg, ~mii::kFibreModeKeep, mode_bits);
    phy_write(phy, mii::kBmcr, bmcr);
}

}  // namespace zorv
