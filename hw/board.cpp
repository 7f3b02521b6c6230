// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/board.h"

#include "hw/board_controls.h"
#include "hw/board_data.h"
#include "hw/timing.h"

namespace hw {

// Routes each register access to one of the models a Board holds, choosing by address and variant,
// and then books it. The read and write functions for the three buses share one path: pick the
// target and its duration, let the model act, then call account(), which updates the counters, the
// tally and the observer. power_on() has to come first, because it also connects the models to
// each other. Code that calls a public model directly goes around account() and is not counted.
static_assert(sizeof(Board::board_data) == kBoardDataSize, "board-data record size");
// A board in static storage (inside a kernel module) must come up without a
// constructor: every model takes its state from power_on().
static_assert(__is_trivially_constructible(Board), "Board needs a constructor");

namespace {
constexpr u32 kI2cByteMask = 0xFF;
constexpr u32 kPhyValueMask = 0xFFFF;
}  // namespace

void Board::power_on(Variant variant) {
    // has_cage() reads variant_, so this is set before the first call that depends on it.
    variant_ = variant;
    sw.power_on();
    for (auto &phy : copper) phy.power_on();
    cage.power_on();
    // The fibre PHY's optics sit behind the cage; boards without one have no link.
    fibre.attach(has_cage() ? &cage : nullptr);
    fibre.power_on();
    expander.power_on();
    gpio.power_on();
    pin_function = kPinFunctionPowerOn;
    flash.power_on();
    spi.power_on(&pin_function, &flash);
    eth.power_on();
    if (has_cage()) expander.wire_presence(kExpanderSfpPresentLine, &cage);
    // k72's PoE interlock circuit holds its two inputs low until it objects.
    if (variant == Variant::K72) {
        expander.set_input_level(kInterlockLine14, false);
        expander.set_input_level(kInterlockLine15, false);
    }
    // Constructing the builder zeroes the whole record, so a serial number, MAC, revision or
    // kernel index has to be put in after power-on, not before.
    BoardDataBuilder(board_data).code(variant_code(variant));
    prid = kPridPowerOn;
    reset_counters();
}

// Clears unmapped_mmio along with the per-bus totals. The models keep their state.
void Board::reset_counters() {
    counters_ = BusCounters{};
    tally_.clear();
}

// A null observer turns the reporting off; account() tests for it on each access.
void Board::set_observer(AccessObserver observer, void *ctx) {
    observer_ = observer;
    observer_ctx_ = ctx;
}

// Callers run this after the model has acted, so the observer sees the board as the access left
// it. The bus number is the array index: an I2C write adds one to writes[1] and its duration to
// time_ns[1].
void Board::account(BusKind bus, bool write, u32 dev, u32 reg, u32 value, u32 duration_ns) {
    const int b = static_cast<int>(bus);
    (write ? counters_.writes : counters_.reads)[b]++;
    counters_.time_ns[b] += duration_ns;
    tally_.add(bus, write, dev, reg);
    if (observer_) observer_(observer_ctx_, Access{bus, write, dev, reg, value, duration_ns});
}

// ---- MDIO ----

u32 Board::mdio_read(u32 addr, u32 reg) {
    // Stays all ones when no branch matches, as for address 5, or for the fibre PHY's 7 on K70.
    // Such a read is still counted and takes the PHY duration.
    u32 v = kMdioNoDevice;
    u32 ns = timing::kMdioPhyAccessNs;
    if (addr == kMdioSwitchAddr) {
        v = sw.read(reg);
        ns = timing::kMdioSwitchAccessNs;
    } else if (addr < static_cast<u32>(kCopperPhys)) {
        v = copper[addr].read(reg);
    } else if (addr == kFibrePhyAddr && has_cage()) {
        v = fibre.read(reg);
    }
    account(BusKind::Mdio, false, addr, reg, v, ns);
    return v;
}

void Board::mdio_write(u32 addr, u32 reg, u32 value) {
    u32 ns = timing::kMdioPhyAccessNs;
    // A PHY register is 16 bits wide, while the switch gets the full word. Writing 0x12345678 to a
    // PHY stores through 0x5678, yet account() reports the value as the caller gave it.
    const u16 half = static_cast<u16>(value & kPhyValueMask);
    if (addr == kMdioSwitchAddr) {
        sw.write(reg, value);
        ns = timing::kMdioSwitchAccessNs;
    } else if (addr < static_cast<u32>(kCopperPhys)) {
        copper[addr].write(reg, half);
    } else if (addr == kFibrePhyAddr && has_cage()) {
        fibre.write(reg, half);
    }
    account(BusKind::Mdio, true, addr, reg, value, ns);
}

// ---- I2C ----

u32 Board::i2c_read(u32 dev, u32 reg) {
    // Only the device sees the masked number. A read of 0x105 reaches register 0x05 but is tallied
    // under 0x105.
    const u32 r = reg & kI2cByteMask;  // one register byte on the wire
    u32 v = kI2cNoDevice;
    // Starts out as a NACK; the duration and value change only when a device answers.
    u32 ns = timing::kI2cNackNs;
    if (has_cage() && dev == kI2cExpanderAddr) {
        v = expander.read(r);
        ns = timing::kI2cReadNs;
    } else if (has_cage() && dev == kI2cSfpEepromAddr) {
        u8 byte;
        // On false, byte is not used and the NACK result stands.
        if (cage.read_byte(r, &byte)) {
            v = byte;
            ns = timing::kI2cReadNs;
        }
    }
    account(BusKind::I2c, false, dev, reg, v, ns);
    return v;
}

void Board::i2c_write(u32 dev, u32 reg, u32 value) {
    const u32 r = reg & kI2cByteMask;
    const u8 byte = static_cast<u8>(value & kI2cByteMask);
    u32 ns = timing::kI2cNackNs;
    if (has_cage() && dev == kI2cExpanderAddr) {
        expander.write(r, byte);
        ns = timing::kI2cWriteNs;
    } else if (has_cage() && dev == kI2cSfpEepromAddr && cage.seated()) {
        // The module acknowledges, but its serial-ID memory is write-protected.
        ns = timing::kI2cWriteNs;
    }
    account(BusKind::I2c, true, dev, reg, value, ns);
}

// ---- MMIO ----

namespace {
// Word-aligned addresses in the window, both ends included: 0xBE000B2C belongs to it, 0xBE000B02
// does not and ends up as unmapped.
bool is_spi(u32 addr) { return addr >= kMmioSpiFirst && addr <= kMmioSpiLast && (addr & 3) == 0; }
}  // namespace

u32 Board::mmio_read(u32 addr) {
    // What an unmapped read returns. That access counts twice over, in unmapped_mmio and in the
    // ordinary reads.
    u32 v = 0;
    if (addr == kMmioGpioDirection)
        v = gpio.read_direction();
    else if (addr == kMmioGpioData)
        v = gpio.read_data();
    else if (addr == kMmioPinFunction)
        v = pin_function;
    else if (is_spi(addr))
        v = spi.read(addr - kMmioSpiFirst);
    else
        counters_.unmapped_mmio++;
    account(BusKind::Mmio, false, 0, addr, v, timing::kMmioAccessNs);
    return v;
}

void Board::mmio_write(u32 addr, u32 value) {
    if (addr == kMmioGpioDirection)
        gpio.write_direction(value);
    else if (addr == kMmioGpioData)
        gpio.write_data(value);
    else if (addr == kMmioPinFunction)
        pin_function = value;
    else if (is_spi(addr))
        spi.write(addr - kMmioSpiFirst, value);
    else
        counters_.unmapped_mmio++;
    account(BusKind::Mmio, true, 0, addr, value, timing::kMmioAccessNs);
}

}  // namespace hw
