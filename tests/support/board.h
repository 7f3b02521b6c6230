// A loaded board for the port tests, with every bus access recorded in bus
// order, and small helpers for the hardware side (partners, modules, fibre).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hw/board.h"
#include "sim/sim.h"

namespace ports_test {

const std::string kRoot = "/sys/module/zorv_platform/";

constexpr uint32_t kSwitch = hw::kMdioSwitchAddr;
constexpr uint32_t kFibrePhy = hw::kFibrePhyAddr;
constexpr uint32_t kExpander = hw::kI2cExpanderAddr;
constexpr uint32_t kEeprom = hw::kI2cSfpEepromAddr;
constexpr uint32_t kMacP5 = 0x3500;
constexpr uint32_t kMibCtrl = 0x4FE0;

struct Acc {
    hw::BusKind bus;
    bool write;
    uint32_t dev;
    uint32_t reg;
    uint32_t value;
    bool operator==(const Acc &o) const {
        return bus == o.bus && write == o.write && dev == o.dev && reg == o.reg &&
               value == o.value;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Acc &a) {
    return os << hw::bus_name(a.bus) << (a.write ? " W" : " R") << " dev=0x" << std::hex << a.dev
              << " reg=0x" << a.reg << " value=0x" << a.value << std::dec;
}

// Shorthands for expected sequences.
inline Acc mdio_r(uint32_t dev, uint32_t reg, uint32_t value) {
    return {hw::BusKind::Mdio, false, dev, reg, value};
}
inline Acc mdio_w(uint32_t dev, uint32_t reg, uint32_t value) {
    return {hw::BusKind::Mdio, true, dev, reg, value};
}

// Keeps every access while installed; the simulation calls it under the
// bus lock, from whichever thread made the access.
class Recorder {
public:
    explicit Recorder(sim::Sim &s) : sim_(s) {
        sim_.with_board([this](hw::Board &b) { b.set_observer(&Recorder::on_access, this); });
    }
    ~Recorder() {
        sim_.with_board([](hw::Board &b) { b.set_observer(nullptr, nullptr); });
    }

    std::vector<Acc> all() const {
        std::lock_guard<std::mutex> g(m_);
        return log_;
    }
    void clear() {
        std::lock_guard<std::mutex> g(m_);
        log_.clear();
    }
    // Accesses that reach MDIO device `dev` (a PHY, or the switch at 31).
    std::vector<Acc> mdio(uint32_t dev) const {
        std::vector<Acc> out;
        for (const Acc &a : all())
            if (a.bus == hw::BusKind::Mdio && a.dev == dev) out.push_back(a);
        return out;
    }
    // Register numbers read from MDIO device `dev`, in order.
    std::vector<uint32_t> reads_of(uint32_t dev) const {
        std::vector<uint32_t> out;
        for (const Acc &a : mdio(dev))
            if (!a.write) out.push_back(a.reg);
        return out;
    }
    std::vector<Acc> writes_to(uint32_t dev, uint32_t reg) const {
        std::vector<Acc> out;
        for (const Acc &a : mdio(dev))
            if (a.write && a.reg == reg) out.push_back(a);
        return out;
    }
    size_t count(hw::BusKind bus) const {
        size_t n = 0;
        for (const Acc &a : all()) n += a.bus == bus;
        return n;
    }

private:
    static void on_access(void *ctx, const hw::Access &a) {
        auto *self = static_cast<Recorder *>(ctx);
        std::lock_guard<std::mutex> g(self->m_);
        self->log_.push_back({a.bus, a.write, a.dev, a.reg, a.value});
    }

    sim::Sim &sim_;
    mutable std::mutex m_;
    std::vector<Acc> log_;
};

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
    s.with_board([&](hw::Board &b) {
        v = phy == kFibrePhy ? b.fibre.read(reg) : b.copper[phy].read(reg);
    });
    return v;
}

inline void set_phy_reg(sim::Sim &s, uint32_t phy, uint32_t reg, uint16_t value) {
    s.with_board([&](hw::Board &b) {
        if (phy == kFibrePhy) b.fibre.write(reg, value);
        else b.copper[phy].write(reg, value);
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

inline std::vector<sim::LogLine> log_of(sim::Sim &s) { return s.dmesg(); }

}  // namespace ports_test
