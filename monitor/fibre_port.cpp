// SPDX-License-Identifier: LicenseRef-Proprietary
#include "monitor/fibre_port.h"

#include "bus/mii_regs.h"
#include "bus/phy_bus.h"
#include "bus/switch_bus.h"
#include "bus/switch_regs.h"
#include "monitor/fibre_mode.h"
#include "monitor/sfp_cage.h"
#include "platform/kernel.h"
#include "sysfs/objects.h"

namespace zorv {

namespace {

// Switch port 5 is the fibre port's side of the switch. Its link is forced
// from the MAC control register, since the MAC cannot see the fibre PHY.
constexpr u32 kFibreSwitchPort = 5;
static_assert(pmcr_reg(kFibreSwitchPort) == 0x3500, "port 5 MAC control");

constexpr u32 kPmcrLinkDown = kPmcrForceMode;  // 0x00008000
constexpr u32 kPmcrLinkUp1000 =
    kPmcrLinkUpCommon | kPmcrForceMode | kPmcrSpeed1000 | kPmcrFullDuplex | kPmcrForceLinkUp;
constexpr u32 kPmcrLinkUp100 =
    kPmcrLinkUpCommon | kPmcrForceMode | kPmcrSpeed100 | kPmcrFullDuplex | kPmcrForceLinkUp;
static_assert(kPmcrLinkUp1000 == 0x0007E33B, "gigabit link-up value");
static_assert(kPmcrLinkUp100 == 0x0007E337, "100 Mb/s link-up value");

u8 read_link(u32 phy) { return (phy_read(phy, mii::kBmsr) & mii::kBmsrLinkUp) ? 1 : 0; }

// The fibre PHY's mode register records the mode last set.
u32 link_up_mac_value(u32 phy) {
    const u32 mode = phy_read(phy, mii::kFibreModeReg) & mii::kFibreModeMask;
    return mode == mii::kFibreMode100 ? kPmcrLinkUp100 : kPmcrLinkUp1000;
}

}  // namespace

void fibre_port_poll(int port) {
    intf_obj *obj = &_intf_obj[port];
    const u32 phy = plat_attr->phy_addr[port];

    const bool present = sfp_cage_present(port);
    // The state acted on below, even though an insertion reprograms the PHY.
    const u8 link = read_link(phy);
    if (present != (obj->sfp_present != 0)) sfp_cage_change(obj, present);

    if (link == obj->sfp_link) return;

    // Without a running interface the change waits: sfp_link keeps its old
    // value, so the next cycle takes it up again.
    zk_net_device *dev = zk_dev_get_by_name(plat_attr->port_name[port]);
    if (dev == nullptr) return;
    if (!zk_netif_running(dev)) {
        zk_dev_put(dev);
        return;
    }
    if (link)
        zk_netif_carrier_on(dev);
    else
        zk_netif_carrier_off(dev);
    zk_dev_put(dev);

    if (link) {
        sw_reg_write(pmcr_reg(kFibreSwitchPort), link_up_mac_value(phy));
        zk_printk(ZK_KERN_INFO "Port%d Link Up\n", port);
    } else {
        sw_reg_write(pmcr_reg(kFibreSwitchPort), kPmcrLinkDown);
        zk_printk(ZK_KERN_INFO "Port%d Link Down\n", port);
    }
    obj->sfp_link = link;
}

}  // namespace zorv
