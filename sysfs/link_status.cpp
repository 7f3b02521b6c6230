// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/carrier, autoneg, speed, duplex and sfp_present: the port's link as
// its PHY reports it, cached for kLinkCacheJiffies so that a burst of reads
// costs one set of MDIO reads with interrupts off.
#include "sysfs/link_status.h"

#include "bus/mii_regs.h"
#include "bus/phy_bus.h"
#include "sysfs/attributes.h"

namespace zorv {

namespace {

constexpr u32 kSpeed10 = 10;
constexpr u32 kSpeed100 = 100;
constexpr u32 kSpeed1000 = 1000;

u32 bit_set(u32 value, u32 mask) { return (value & mask) ? 1 : 0; }

void refresh_fibre(intf_obj *o, u32 phy) {
    const u32 bmcr = phy_read(phy, mii::kBmcr);
    const u32 status = phy_read(phy, mii::kFibreStatus);
    o->autoneg = bit_set(bmcr, mii::kBmcrAnEnable);
    o->carrier = bit_set(status, mii::kFibreLinkUp);
    const u32 code = status >> mii::kFibreSpeedShift;
    o->speed = code == mii::kFibreSpeedCode100    ? kSpeed100
               : code == mii::kFibreSpeedCode1000 ? kSpeed1000
                                                  : kSpeed10;
    o->duplex = bit_set(status, mii::kFibreFullDuplex);
}

// Returns -1 while an enabled negotiation has not completed.
int refresh_copper(intf_obj *o, u32 phy) {
    // All six every time, whatever the mode: the access pattern is fixed.
    const u32 bmcr = phy_read(phy, mii::kBmcr);
    const u32 bmsr = phy_read(phy, mii::kBmsr);
    const u32 adv = phy_read(phy, mii::kAdvertise);
    const u32 lpa = phy_read(phy, mii::kLpa);
    const u32 ctrl1000 = phy_read(phy, mii::kCtrl1000);
    const u32 stat1000 = phy_read(phy, mii::kStat1000);

    o->carrier = bit_set(bmsr, mii::kBmsrLinkUp);
    o->speed = kSpeed10;
    o->duplex = 0;

    if (!(bmcr & mii::kBmcrAnEnable)) {
        // Forced: the values describe the setting, link or not.
        o->autoneg = 0;
        o->speed = (bmcr & mii::kBmcrSpeedMsb)   ? kSpeed1000
                   : (bmcr & mii::kBmcrSpeedLsb) ? kSpeed100
                                                 : kSpeed10;
        o->duplex = bit_set(bmcr, mii::kBmcrFullDuplex);
        return 0;
    }

    o->autoneg = 1;
    if (!(bmsr & mii::kBmsrAnComplete)) return -1;

    // The best mode both sides offer, in the standard's priority order.
    const u32 common = adv & lpa;
    if ((ctrl1000 & mii::kCtrl1000Full) && (stat1000 & mii::kStat1000PartnerFull)) {
        o->speed = kSpeed1000;
        o->duplex = 1;
    } else if ((ctrl1000 & mii::kCtrl1000Half) && (stat1000 & mii::kStat1000PartnerHalf)) {
        o->speed = kSpeed1000;
    } else if (common & mii::kAdv100Full) {
        o->speed = kSpeed100;
        o->duplex = 1;
    } else if (common & mii::kAdv100Half) {
        o->speed = kSpeed100;
    } else if (common & mii::kAdv10Full) {
        o->duplex = 1;
    }
    return 0;
}

// Every status file refreshes the cache first, then prints its field.
template <typename Field>
zk_ssize_t show_refreshed(zk_kobject *obj, char *page, Field intf_obj::*field) {
    intf_obj *o = to_intf(obj);
    intf_sysfs_update(o);
    return zk_scnprintf(page, ZK_PAGE_SIZE, "%u\n", static_cast<u32>(o->*field));
}

zk_ssize_t carrier_sh(zk_kobject *obj, char *page) {
    return show_refreshed(obj, page, &intf_obj::carrier);
}

zk_ssize_t autoneg_sh(zk_kobject *obj, char *page) {
    return show_refreshed(obj, page, &intf_obj::autoneg);
}

zk_ssize_t speed_sh(zk_kobject *obj, char *page) {
    return show_refreshed(obj, page, &intf_obj::speed);
}

zk_ssize_t duplex_sh(zk_kobject *obj, char *page) {
    return show_refreshed(obj, page, &intf_obj::duplex);
}

// The value is the port monitor's; the refresh keeps the file in step with
// the other status files.
zk_ssize_t sfp_present_sh(zk_kobject *obj, char *page) {
    return show_refreshed(obj, page, &intf_obj::sfp_present);
}

}  // namespace

int intf_sysfs_update(intf_obj *o) {
    const u64 now = zk_get_jiffies_64();
    // 0 marks a cache that must be re-read. It is tested on its own: the
    // signed distance to 0 is negative while the counter is in the upper
    // half of its range (for instance just before it wraps), which would
    // keep a never-read or just-expired cache frozen until the wrap.
    if (o->next_update != 0 && static_cast<s64>(now - o->next_update) < 0) return 0;
    o->next_update = now + kLinkCacheJiffies;

    if (!port_in_table(o->port)) return -1;
    const u32 phy = plat_attr->phy_addr[o->port];
    if (plat_attr->port_type[o->port] == PORT_FIBRE) {
        refresh_fibre(o, phy);
        return 0;
    }
    return refresh_copper(o, phy);
}

plat_sysfs_attr _attr_carrier = {{"carrier", 0444}, carrier_sh, nullptr};
plat_sysfs_attr _attr_autoneg = {{"autoneg", 0444}, autoneg_sh, nullptr};
plat_sysfs_attr _attr_speed = {{"speed", 0444}, speed_sh, nullptr};
plat_sysfs_attr _attr_duplex = {{"duplex", 0444}, duplex_sh, nullptr};
plat_sysfs_attr _attr_sfp_present = {{"sfp_present", 0444}, sfp_present_sh, nullptr};

}  // namespace zorv
