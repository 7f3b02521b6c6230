// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/expander.h"

namespace hw {

namespace {
constexpr u32 kLinesPerPort = 8;
constexpr u16 kAllHigh = 0xFFFF;  // inputs float high on the board's pull-ups
}  // namespace

void Expander::power_on() {
    for (u32 p = 0; p < 2; ++p) {
        output_[p] = kOutputPowerOn;
        polarity_[p] = kPolarityPowerOn;
        config_[p] = kConfigPowerOn;
    }
    external_ = kAllHigh;
    // Power-on drops the presence wiring too, so wire_presence() has to be called after it, not
    // before.
    presence_cage_ = nullptr;
    presence_line_ = 0;
}

bool Expander::input_level(u32 line) const {
    if (line >= kLines) return true;
    // A seated module wins over the stored board level, whose bit stays untouched underneath and
    // shows again once the module leaves.
    if (presence_cage_ && line == presence_line_ && presence_cage_->seated()) return false;
    return (external_ >> line) & 1;
}

u8 Expander::input_port(u32 port) const {
    u8 levels = 0;
    for (u32 bit = 0; bit < kLinesPerPort; ++bit) {
        const u32 line = port * kLinesPerPort + bit;
        const u8 mask = static_cast<u8>(1u << bit);
        bool level;
        // For an input the != acts as an exclusive-or: a low pin with its polarity bit set reads
        // 1. An output skips both pin level and polarity, so a seated module doesn't show on a
        // presence line configured as output.
        if (config_[port] & mask)
            level = input_level(line) != ((polarity_[port] & mask) != 0);
        else
            level = (output_[port] & mask) != 0;
        if (level) levels |= mask;
    }
    return levels;
}

u8 Expander::read(u32 reg) const {
    const u32 r = reg & kRegMask;
    // The low bit picks the port and the rest the register pair: command 0x0B masks to 3, which is
    // port 1 of the output pair.
    const u32 port = r & 1;
    switch (r & ~1u) {
    case kRegInput0:
        return input_port(port);
    case kRegOutput0:
        return output_[port];
    case kRegPolarity0:
        return polarity_[port];
    default:
        return config_[port];
    }
}

void Expander::write(u32 reg, u8 value) {
    const u32 r = reg & kRegMask;
    const u32 port = r & 1;
    switch (r & ~1u) {
    case kRegInput0:
        break;  // input registers are read-only; the byte is ignored
    case kRegOutput0:
        // The latch takes the byte even for lines that are inputs now; they drive it once their
        // config bit is cleared.
        output_[port] = value;
        break;
    case kRegPolarity0:
        polarity_[port] = value;
        break;
    default:
        config_[port] = value;
        break;
    }
}

void Expander::set_input_level(u32 line, bool high) {
    if (line >= kLines) return;
    const u16 mask = static_cast<u16>(1u << line);
    external_ = high ? static_cast<u16>(external_ | mask) : static_cast<u16>(external_ & ~mask);
}

bool Expander::config(u32 line) const {
    if (line >= kLines) return true;
    return (config_[line / kLinesPerPort] >> (line % kLinesPerPort)) & 1;
}

LineDrive Expander::output_level(u32 line) const {
    if (line >= kLines || config(line)) return LineDrive::Input;
    const bool high = (output_[line / kLinesPerPort] >> (line % kLinesPerPort)) & 1;
    return high ? LineDrive::High : LineDrive::Low;
}

void Expander::wire_presence(u32 line, const SfpCage *cage) {
    presence_cage_ = cage;
    presence_line_ = line;
}

}  // namespace hw
