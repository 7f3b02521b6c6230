// SPDX-License-Identifier: LicenseRef-Proprietary
// What every bus access looks like to an observer: counted, traceable, and
// given a modeled duration (hw/timing.h).
#pragma once

#include "hw/types.h"

namespace hw {

enum class BusKind : u8 { Mdio = 0, I2c = 1, Mmio = 2 };
constexpr int kBusKinds = 3;

constexpr const char *bus_name(BusKind bus) {
    return bus == BusKind::Mdio ? "mdio" : bus == BusKind::I2c ? "i2c" : "mmio";
}

struct Access {
    BusKind bus;
    bool write;
    u32 dev;  // MDIO address, I2C device address, or 0 for MMIO
    u32 reg;  // register number, switch offset, or MMIO address
    u32 value;  // the value written, or the value the read returned
    u32 duration_ns;
};

// Totals since power-on or the last reset, per bus.
struct BusCounters {
    u64 reads[kBusKinds];
    u64 writes[kBusKinds];
    u64 time_ns[kBusKinds];
    u64 unmapped_mmio;  // MMIO accesses to an address no model decodes
};

// Called for every access once it has taken effect, in bus order.
using AccessObserver = void (*)(void *ctx, const Access &access);

}  // namespace hw
