// eth*/power and eth*/change_sda: direct changes of a port's PHY control
// register, each one read-modify-write of register 0.
#include "platform/host.h"
#include "sysfs/attributes.h"
#include "sysfs/link_status.h"
#include "sysfs/mii_regs.h"

namespace zorv {

namespace {

constexpr char kPowerDownChar = '0';
constexpr int kDecimal = 10;

// change_sda's number: bit 0 asks for negotiation; otherwise bit 4 is the
// duplex and the value shifted right by 8 the speed in Mb/s.
constexpr s32 kSdaAutoneg = 0x01;
constexpr s32 kSdaFullDuplex = 0x10;
constexpr int kSdaSpeedShift = 8;
constexpr s32 kSdaSpeed100 = 100;
constexpr s32 kSdaSpeed1000 = 1000;

u32 read_bmcr(u32 phy) {
    u32 value = 0;
    mii_mgr_read(phy, mii::kBmcr, &value);
    return value;
}

// Only the first character counts: "0" powers down, anything else up.
int power_st(zk_kobject *obj, const char *text) {
    const intf_obj *o = to_intf(obj);
    if (!port_in_table(o->port)) return 0;
    const u32 phy = plat_attr->phy_addr[o->port];
    u32 bmcr = read_bmcr(phy);
    if (text[0] == kPowerDownChar) bmcr |= mii::kBmcrPowerDown;
    else bmcr &= ~mii::kBmcrPowerDown;
    mii_mgr_write(phy, mii::kBmcr, bmcr);
    return 0;
}

int change_sda_st(zk_kobject *obj, const char *text) {
    // The target's long is 32 bits: keep the kernel's result as it wraps there.
    const s32 value = static_cast<s32>(zk_simple_strtol(text, nullptr, kDecimal));
    intf_obj *o = to_intf(obj);
    if (!port_in_table(o->port)) return 0;
    if (plat_attr->port_type[o->port] == PORT_FIBER) return 0;  // the fibre mode is the monitor's

    // Bring autoneg up to date, and leave the cache expired so that the
    // next status read sees the result of this write.
    o->next_update = 0;
    intf_sysfs_update(o);
    o->next_update = 0;

    const u32 phy = plat_attr->phy_addr[o->port];
    u32 bmcr = read_bmcr(phy);
    if (value & kSdaAutoneg) {
        if (o->autoneg) return 0;  // already negotiating: no restart
        bmcr |= mii::kBmcrAnEnable;
        mii_mgr_write(phy, mii::kBmcr, bmcr);
        return 0;
    }

    const s32 speed = value >> kSdaSpeedShift;
    if (speed == kSdaSpeed100) {
        bmcr &= ~(mii::kBmcrAnEnable | mii::kBmcrSpeedMsb);
        bmcr |= mii::kBmcrSpeedLsb;
    } else if (speed == kSdaSpeed1000) {
        bmcr &= ~(mii::kBmcrAnEnable | mii::kBmcrSpeedLsb);
        bmcr |= mii::kBmcrSpeedMsb;
    } else {
        bmcr &= ~(mii::kBmcrAnEnable | mii::kBmcrSpeedLsb | mii::kBmcrSpeedMsb);  // 10 Mb/s
    }
    if (value & kSdaFullDuplex) bmcr |= mii::kBmcrFullDuplex;
    else bmcr &= ~mii::kBmcrFullDuplex;
    mii_mgr_write(phy, mii::kBmcr, bmcr);
    return 0;
}

}  // namespace

plat_sysfs_attr _attr_change_sda = {{"change_sda", 0220}, nullptr, change_sda_st};
plat_sysfs_attr _attr_power = {{"power", 0220}, nullptr, power_st};

}  // namespace zorv
