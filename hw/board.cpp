#include "hw/board.h"

namespace hw {

void Board::power_on(Variant variant) {
    variant_ = variant;
    sw.power_on();
    for (auto &phy : copper) phy.power_on();
    fibre.power_on();
    reset_counters();
}

void Board::reset_counters() { counters_ = BusCounters{}; }

void Board::set_observer(AccessObserver observer, void *ctx) {
    observer_ = observer;
    observer_ctx_ = ctx;
}

void Board::account(BusKind bus, bool write, u32 dev, u32 reg, u32 value, u32 duration_ns) {
    const int b = static_cast<int>(bus);
    (write ? counters_.writes : counters_.reads)[b]++;
    counters_.time_ns[b] += duration_ns;
    if (observer_) observer_(observer_ctx_, Access{bus, write, dev, reg, value, duration_ns});
}

u32 Board::mdio_read(u32 addr, u32 reg) {
    u32 v = 0xFFFF;
    if (addr == kMdioSwitchAddr) v = sw.read(reg);
    else if (addr < kCopperPhys) v = copper[addr].read(reg);
    else if (addr == kFibrePhyAddr) v = fibre.read(reg);
    account(BusKind::Mdio, false, addr, reg, v, 0);
    return v;
}

void Board::mdio_write(u32 addr, u32 reg, u32 value) {
    if (addr == kMdioSwitchAddr) sw.write(reg, value);
    else if (addr < kCopperPhys) copper[addr].write(reg, static_cast<u16>(value));
    else if (addr == kFibrePhyAddr) fibre.write(reg, static_cast<u16>(value));
    account(BusKind::Mdio, true, addr, reg, value, 0);
}

u32 Board::i2c_read(u32 dev, u32 reg) {
    account(BusKind::I2c, false, dev, reg, 0xFF, 0);
    return 0xFF;
}

void Board::i2c_write(u32 dev, u32 reg, u32 value) { account(BusKind::I2c, true, dev, reg, value, 0); }

u32 Board::mmio_read(u32 addr) {
    account(BusKind::Mmio, false, 0, addr, 0, 0);
    return 0;
}

void Board::mmio_write(u32 addr, u32 value) { account(BusKind::Mmio, true, 0, addr, value, 0); }

}  // namespace hw
