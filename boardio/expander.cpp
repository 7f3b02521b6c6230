#include "boardio/expander.h"

#include "platform/host.h"

namespace zorv {

namespace {
constexpr u32 kByteMask = 0xFF;
}

u8 i2c_poe = 0;

u8 plat_exp_read(u8 reg) {
    return static_cast<u8>(MT7621_i2c_read_byte(i2c_poe, reg) & kByteMask);
}

void plat_exp_write(u8 reg, u8 value) { MT7621_i2c_write_byte(i2c_poe, reg, value); }

}  // namespace zorv
