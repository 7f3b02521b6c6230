// SPDX-License-Identifier: LicenseRef-Proprietary
// A simulated board for the module's tests: its configuration, and small
// helpers for the hardware side (PHY and switch registers, SFP modules,
// the fibre, the monitor's clock).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hw/board.h"
#include "sim/sim.h"

namespace zorv_test {

const std::string kRoot = "/sys/module/zorv_platform/";

constexpr uint32_t kSwitch = hw::kMdioSwitchAddr;
constexpr uint32_t kFibrePhy = hw::kFibrePhyAddr;
constexpr uint32_t kExpander = hw::kI2cExpanderAddr;
constexpr uint32_t kEeprom = hw::kI2cSfpEepromAddr;
constexpr uint32_t kMacP5 = 0x3500;
constexpr uint32_t kMibCtrl = 0x4FE0;

// The board configuration of a variant, everything else at its default.
inline sim::BoardConfig board(hw::Variant v) {
    sim::BoardConfig c;
    c.variant = v;
    return c;
}

// ---- hardware side ----

inline void seat_module(sim::Sim &s, const hw::SfpModuleFields &f, bool fibre = true) {
    s.with_board([&](hw::Board &b) {
        b.cage.insert(f);
        b.cage.connect_fibre(fibre);
    });
}

inline void seat_image(sim::Sim &s, const std::vector<uint8_t> &bytes, bool fibre = true) {
    s.with_board([&](hw::Board &b) {
        ASSERT_TRUE(b.cage.insert_image(bytes.data(), bytes.size()));
        b.cage.connect_fibre(fibre);
    });
}

inline void pull_module(sim::Sim &s) {
    s.with_board([](hw::Board &b) { b.cage.remove(); });
}

inline void set_fibre(sim::Sim &s, bool connected) {
    s.with_board([&](hw::Board &b) { b.cage.connect_fibre(connected); });
}

inline hw::SfpModuleFields module_with_rate(uint8_t rate) {
    hw::SfpModuleFields f;
    f.vendor = "ACME OPTICS";
    f.part = "SX-1250";
    f.rev = "A1";
    f.serial = "SN0001";
    f.date = "201215";
    f.nominal_rate = rate;
    return f;
}

inline uint16_t phy_reg(sim::Sim &s, uint32_t phy, uint32_t reg) {
    uint16_t v = 0;
    s.with_board(
        [&](hw::Board &b) { v = phy == kFibrePhy ? b.fibre.read(reg) : b.copper[phy].read(reg); });
    return v;
}

inline void set_phy_reg(sim::Sim &s, uint32_t phy, uint32_t reg, uint16_t value) {
    s.with_board([&](hw::Board &b) {
        if (phy == kFibrePhy)
            b.fibre.write(reg, value);
        else
            b.copper[phy].write(reg, value);
    });
}

inline uint32_t switch_reg(sim::Sim &s, uint32_t reg) {
    uint32_t v = 0;
    s.with_board([&](hw::Board &b) { v = b.sw.read(reg); });
    return v;
}

inline void set_switch_reg(sim::Sim &s, uint32_t reg, uint32_t value) {
    s.with_board([&](hw::Board &b) { b.sw.write(reg, value); });
}

// Lets the cycle under way (the first one runs as load() wakes the thread)
// finish without moving the clock.
inline void settle(sim::Sim &s) { s.tick(0); }

// Runs n more monitor cycles: the thread sleeps 1000 ms between cycles.
inline void cycles(sim::Sim &s, int n) { s.sleep_ms(1000ull * static_cast<uint64_t>(n)); }

}  // namespace zorv_test
