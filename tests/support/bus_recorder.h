// SPDX-License-Identifier: LicenseRef-Proprietary
// Every bus access a board makes while the recorder is installed, in bus
// order, as one record per access. The simulation calls the recorder under
// the bus lock from whichever thread made the access; a bare model board
// calls it from the test's own thread.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "hw/board.h"
#include "sim/sim.h"

namespace zorv_test {

// One access as the test compares it. The modeled duration is kept for the
// models' own accounting tests but left out of the comparison: a sequence
// is the same whatever each access cost.
struct Access {
    hw::BusKind bus;
    bool write;
    uint32_t dev;  // MDIO address, I2C device address, or 0 for MMIO
    uint32_t reg;  // register number, switch offset, or MMIO address
    uint32_t value;
    uint32_t duration_ns = 0;

    bool operator==(const Access &o) const {
        return bus == o.bus && write == o.write && dev == o.dev && reg == o.reg && value == o.value;
    }
    bool operator!=(const Access &o) const { return !(*this == o); }
};

inline std::ostream &operator<<(std::ostream &os, const Access &a) {
    return os << hw::bus_name(a.bus) << (a.write ? " W" : " R") << " dev=0x" << std::hex << a.dev
              << " reg=0x" << a.reg << " value=0x" << a.value << std::dec;
}

// Shorthands for expected sequences.
inline Access mdio_r(uint32_t dev, uint32_t reg, uint32_t value) {
    return {hw::BusKind::Mdio, false, dev, reg, value};
}
inline Access mdio_w(uint32_t dev, uint32_t reg, uint32_t value) {
    return {hw::BusKind::Mdio, true, dev, reg, value};
}
inline Access i2c_r(uint32_t dev, uint32_t reg, uint32_t value) {
    return {hw::BusKind::I2c, false, dev, reg, value};
}
inline Access i2c_w(uint32_t dev, uint32_t reg, uint32_t value) {
    return {hw::BusKind::I2c, true, dev, reg, value};
}
inline Access mmio_r(uint32_t addr, uint32_t value) {
    return {hw::BusKind::Mmio, false, 0, addr, value};
}
inline Access mmio_w(uint32_t addr, uint32_t value) {
    return {hw::BusKind::Mmio, true, 0, addr, value};
}

class BusRecorder {
public:
    // Which accesses to keep; all of them when not given.
    using Filter = std::function<bool(const Access &)>;

    explicit BusRecorder(sim::Sim &s, Filter keep = nullptr) : sim_(&s), keep_(std::move(keep)) {
        sim_->with_board([this](hw::Board &b) { b.set_observer(&BusRecorder::on_access, this); });
    }
    explicit BusRecorder(hw::Board &b, Filter keep = nullptr) : board_(&b), keep_(std::move(keep)) {
        board_->set_observer(&BusRecorder::on_access, this);
    }
    ~BusRecorder() { stop(); }
    BusRecorder(const BusRecorder &) = delete;
    BusRecorder &operator=(const BusRecorder &) = delete;

    // Takes the recorder off the board; what it kept stays readable.
    void stop() {
        if (sim_) sim_->with_board([](hw::Board &b) { b.set_observer(nullptr, nullptr); });
        if (board_) board_->set_observer(nullptr, nullptr);
        sim_ = nullptr;
        board_ = nullptr;
    }

    std::vector<Access> all() const {
        std::lock_guard<std::mutex> g(m_);
        return log_;
    }
    void clear() {
        std::lock_guard<std::mutex> g(m_);
        log_.clear();
    }
    size_t total() const { return all().size(); }

    std::vector<Access> on(hw::BusKind bus) const {
        std::vector<Access> out;
        for (const Access &a : all())
            if (a.bus == bus) out.push_back(a);
        return out;
    }
    size_t count(hw::BusKind bus) const { return on(bus).size(); }

    // Accesses that reach MDIO device `dev` (a PHY, or the switch at 31).
    std::vector<Access> mdio(uint32_t dev) const {
        std::vector<Access> out;
        for (const Access &a : on(hw::BusKind::Mdio))
            if (a.dev == dev) out.push_back(a);
        return out;
    }
    // Register numbers read from MDIO device `dev`, in order.
    std::vector<uint32_t> reads_of(uint32_t dev) const {
        std::vector<uint32_t> out;
        for (const Access &a : mdio(dev))
            if (!a.write) out.push_back(a.reg);
        return out;
    }
    // Writes to one register of MDIO device `dev`, in order.
    std::vector<Access> writes_to(uint32_t dev, uint32_t reg) const {
        std::vector<Access> out;
        for (const Access &a : mdio(dev))
            if (a.write && a.reg == reg) out.push_back(a);
        return out;
    }
    // Every write, except those to the switch's register space (its layout
    // is programmed at start-up too, and by the monitor later).
    std::vector<Access> writes_off_switch() const {
        std::vector<Access> out;
        for (const Access &a : all()) {
            if (!a.write) continue;
            if (a.bus == hw::BusKind::Mdio && a.dev == hw::kMdioSwitchAddr) continue;
            out.push_back(a);
        }
        return out;
    }

private:
    static void on_access(void *ctx, const hw::Access &h) {
        auto *self = static_cast<BusRecorder *>(ctx);
        const Access a{h.bus, h.write, h.dev, h.reg, h.value, h.duration_ns};
        if (self->keep_ && !self->keep_(a)) return;
        std::lock_guard<std::mutex> g(self->m_);
        self->log_.push_back(a);
    }

    sim::Sim *sim_ = nullptr;
    hw::Board *board_ = nullptr;
    Filter keep_;
    mutable std::mutex m_;
    std::vector<Access> log_;
};

}  // namespace zorv_test
