// SPDX-License-Identifier: LicenseRef-Proprietary
// eth*/power and eth*/change_sda: direct changes of a port's PHY control
// register, each one read-modify-write of register 0.
#include "bus/mii_regs.h"
#include "bus/phy_bus.h"
#include "platform/parse_s32.h"
#include "sysfs/attributes.h"
#include "sysfs/link_status.h"

namespace zorv {

namespace {

constexpr char kPowerDownChar = '0';

// change_sda's number: bit 0 asks for negotiation; otherwise bit 4 is the
// duplex and the value shifted right by 8 the speed in Mb/s.
constexpr s32 kSdaAutoneg = 0x01;
constexpr s32 kSdaFullDuplex = 0x10;
constexpr int kSdaSpeedShift = 8;
constexpr s32 kSdaSpeed100 = 100;
constexpr s32 kSdaSpeed1000 = 1000;

// Only the first character counts: "0" powers down, anything else up.
int power_st(zk_kobject *obj, const char *text) {
    const intf_obj *o = to_intf(obj);
    if (!port_in_table(o->port)) return 0;
    const u32 down = text[0] == kPowerDownChar ? mii::kBmcrPowerDown : 0;
    phy_rmw(plat_attr->phy_addr[o->port], mii::kBmcr, mii::kBmcrPowerDown, down);
    return 0;
}

int change_sda_st(zk_kobject *obj, const char *text) {
    const s32 value = parse_s32(text);
    intf_obj *o = to_intf(obj);
    if (!port_in_table(o->port)) return 0;
    if (plat_attr->port_type[o->port] == PORT_FIBRE) return 0;  // the fibre mode is the monitor's

    // Bring autoneg up to date, and leave the cache expired so that the
    // next status read sees the result of this write.
    o->next_update = 0;
    intf_sysfs_update(o);
    o->next_update = 0;

    const u32 phy = plat_attr->phy_addr[o->port];
    if (value & kSdaAutoneg) {
        // Already negotiating: no restart, though the control register is
        // read as for every other change.
        if (o->autoneg) {
            phy_read(phy, mii::kBmcr);
            return 0;
        }
        phy_rmw(phy, mii::kBmcr, 0, mii::kBmcrAnEnable);
        return 0;
    }

    // Negotiation off, the speed and the duplex forced.
    const s32 speed = value >> kSdaSpeedShift;
    const u32 speed_bits = speed == kSdaSpeed100    ? mii::kBmcrSpeedLsb
                           : speed == kSdaSpeed1000 ? mii::kBmcrSpeedMsb
                                                    : 0;  // 10 Mb/s
    const u32 duplex_bits = (value & kSdaFullDuplex) ? mii::kBmcrFullDuplex : 0;
    phy_rmw(phy, mii::kBmcr,
            mii::kBmcrAnEnable | mii::kBmcrSpeedLsb | mii::kBmcrSpeedMsb | mii::kBmcrFullDuplex,
            speed_bits | duplex_bits);
    return 0;
}

}  // namespace

plat_sysfs_attr _attr_change_sda = {{"change_sda", 0220}, nullptr, change_sda_st};
plat_sysfs_attr _attr_power = {{"power", 0220}, nullptr, power_st};

}  // namespace zorv
