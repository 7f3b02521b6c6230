// The whole board as the module's buses see it: MDIO (PHYs at 0 to 30, the
// switch at 31), I2C (the I/O expander, the SFP module's EEPROM) and the
// SoC's memory-mapped registers, plus the board-data record, the processor
// id and the Ethernet driver's side.
#pragma once

#include "hw/bus.h"
#include "hw/copper_phy.h"
#include "hw/fibre_phy.h"
#include "hw/switch_model.h"
#include "hw/types.h"

namespace hw {

enum class Variant : u8 { K70 = 0, K71 = 1, K72 = 2 };

constexpr u32 kMdioSwitchAddr = 31;
constexpr int kCopperPhys = 5;  // MDIO 0 to 4
constexpr u32 kFibrePhyAddr = 7;

class Board {
public:
    // Every model back to its power-on state for the variant.
    void power_on(Variant variant);
    Variant variant() const { return variant_; }

    u32 mdio_read(u32 addr, u32 reg);
    void mdio_write(u32 addr, u32 reg, u32 value);
    u32 i2c_read(u32 dev, u32 reg);
    void i2c_write(u32 dev, u32 reg, u32 value);
    u32 mmio_read(u32 addr);
    void mmio_write(u32 addr, u32 value);

    const BusCounters &counters() const { return counters_; }
    void reset_counters();
    void set_observer(AccessObserver observer, void *ctx);

    SwitchModel sw;
    CopperPhy copper[kCopperPhys];
    FibrePhy fibre;

    u8 board_data[256];  // the record the board-support code exports
    u32 prid;

private:
    void account(BusKind bus, bool write, u32 dev, u32 reg, u32 value, u32 duration_ns);

    Variant variant_;
    BusCounters counters_;
    AccessObserver observer_;
    void *observer_ctx_;
};

}  // namespace hw
