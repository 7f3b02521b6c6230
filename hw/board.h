// SPDX-License-Identifier: LicenseRef-Proprietary
// The whole board as the module's buses see it: MDIO (PHYs at 0 to 30, the
// switch at 31), I2C (the I/O expander, the SFP module's EEPROM) and the
// SoC's memory-mapped registers, plus the board-data record, the processor
// id and the Ethernet driver's side.
//
// Every bus access is counted per bus and direction, given the modeled
// duration of hw/timing.h, tallied per register (count_of) and shown to the
// observer, if one is set, once it has taken effect.
#pragma once

#include "hw/access_tally.h"
#include "hw/bus.h"
#include "hw/copper_phy.h"
#include "hw/eth_driver.h"
#include "hw/expander.h"
#include "hw/fibre_phy.h"
#include "hw/gpio_bank.h"
#include "hw/sfp_cage.h"
#include "hw/spi_controller.h"
#include "hw/spi_nor_flash.h"
#include "hw/switch_model.h"
#include "hw/types.h"

namespace hw {

enum class Variant : u8 { K70 = 0, K71 = 1, K72 = 2 };

// The variant's own board code, as the board-support code records it.
constexpr const char *variant_code(Variant v) {
    return v == Variant::K70 ? "k70" : v == Variant::K71 ? "k71" : "k72";
}

// MDIO
constexpr u32 kMdioSwitchAddr = 31;
constexpr int kCopperPhys = 5;  // MDIO 0 to 4
constexpr u32 kFibrePhyAddr = 7;
constexpr u32 kMdioNoDevice = 0xFFFF;  // nothing drives the data line: all ones

// I2C
constexpr u32 kI2cExpanderAddr = Expander::kAddr;  // 0x25
constexpr u32 kI2cSfpEepromAddr = kSfpEepromI2cAddr;  // 0x50, only while seated
constexpr u32 kI2cNoDevice = 0xFF;  // a NACKed transfer reads as all ones
constexpr u32 kExpanderSfpPresentLine = 5;  // line 0.5, low while a module is seated

// MMIO, by KSEG1 address
constexpr u32 kMmioGpioDirection = GpioBank::kDirectionAddr;  // 0xBE000600
constexpr u32 kMmioGpioData = GpioBank::kDataAddr;  // 0xBE000620
constexpr u32 kMmioPinFunction = kPinFunctionAddr;  // 0xBE000060
constexpr u32 kMmioSpiFirst = kSpiBase;  // 0xBE000B00
constexpr u32 kMmioSpiLast = kSpiBase + kSpiMoreBuf;  // 0xBE000B2C

// The pin-function register: the field in bits 16-17 (kPinSpiMask) selects
// what the SPI pin group carries; at power-on it is 2, the other function.
constexpr u32 kPinFunctionPowerOn = 2u << kPinSpiShift;  // 0x00020000

// Processor id of the SoC's MIPS32r2 cores.
constexpr u32 kPridPowerOn = 0x0001992F;

// Call power_on() before anything else: the models carry no initialisers,
// so that a Board in static storage needs no constructor. The board takes
// no lock: like the real buses behind their host drivers, its user
// serialises the accesses. An observer must not access the board itself.
class Board {
public:
    // Every model back to its power-on state for the variant. The
    // board-data record holds the variant's code and zeros elsewhere; the
    // access counters and the tally start again; the observer stays.
    void power_on(Variant variant);
    Variant variant() const { return variant_; }
    // K71 and K72 carry the fibre port: the fibre PHY, the expander and the cage.
    bool has_cage() const { return variant_ != Variant::K70; }

    u32 mdio_read(u32 addr, u32 reg);
    void mdio_write(u32 addr, u32 reg, u32 value);
    u32 i2c_read(u32 dev, u32 reg);  // the byte read in the low eight bits
    void i2c_write(u32 dev, u32 reg, u32 value);
    u32 mmio_read(u32 addr);
    void mmio_write(u32 addr, u32 value);

    const BusCounters &counters() const { return counters_; }
    u64 unmapped_mmio() const { return counters_.unmapped_mmio; }
    // Accesses of one register since the last reset. `dev` is the MDIO or
    // I2C address as the caller gave it, 0 for MMIO; `reg` the register,
    // switch offset or MMIO address.
    u64 count_of(BusKind bus, bool write, u32 dev, u32 reg) const {
        return tally_.count_of(bus, write, dev, reg);
    }
    const AccessTally &tally() const { return tally_; }
    void reset_counters();
    void set_observer(AccessObserver observer, void *ctx);

    SwitchModel sw;
    CopperPhy copper[kCopperPhys];
    FibrePhy fibre;
    Expander expander;
    SfpCage cage;
    GpioBank gpio;
    u32 pin_function;
    SpiNorFlash flash;
    SpiController spi;  // drives `flash`
    EthDriver eth;

    u8 board_data[256];  // the record the board-support code exports
    u32 prid;

private:
    void account(BusKind bus, bool write, u32 dev, u32 reg, u32 value, u32 duration_ns);

    Variant variant_;
    BusCounters counters_;
    AccessTally tally_;
    AccessObserver observer_;
    void *observer_ctx_;
};

}  // namespace hw
