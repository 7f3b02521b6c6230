// What every bus access looks like to an observer: counted, traceable, and
// given a modeled duration.
#pragma once

#include "hw/types.h"

namespace hw {

enum class BusKind : u8 { Mdio = 0, I2c = 1, Mmio = 2 };
constexpr int kBusKinds = 3;

struct Access {
    BusKind bus;
    bool write;
    u32 dev;  // MDIO address, I2C device address, or 0 for MMIO
    u32 reg;  // register number, switch offset, or MMIO address
    u32 value;
    u32 duration_ns;
};

struct BusCounters {
    u64 reads[kBusKinds];
    u64 writes[kBusKinds];
    u64 time_ns[kBusKinds];
};

using AccessObserver = void (*)(void *ctx, const Access &access);

}  // namespace hw
