// Records every bus access of the board while it is installed, in bus order.
#pragma once

#include <mutex>
#include <vector>

#include "hw/board.h"
#include "sim/sim.h"

namespace zorv_test {

struct Write {
    hw::BusKind bus;
    uint32_t dev;
    uint32_t reg;
    uint32_t value;
    bool operator==(const Write &o) const {
        return bus == o.bus && dev == o.dev && reg == o.reg && value == o.value;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Write &w) {
    return os << hw::bus_name(w.bus) << " dev=0x" << std::hex << w.dev << " reg=0x" << w.reg
              << " value=0x" << w.value << std::dec;
}

class BusRecorder {
public:
    explicit BusRecorder(sim::Sim &sim) : sim_(sim) {
        sim_.with_board([this](hw::Board &b) { b.set_observer(&BusRecorder::on_access, this); });
    }
    ~BusRecorder() {
        sim_.with_board([](hw::Board &b) { b.set_observer(nullptr, nullptr); });
    }

    // Every write, except those to the switch's register space (its layout
    // is programmed at start-up too, and by the monitor later).
    std::vector<Write> writes_off_switch() const {
        std::lock_guard<std::mutex> g(m_);
        std::vector<Write> out;
        for (const hw::Access &a : log_) {
            if (!a.write) continue;
            if (a.bus == hw::BusKind::Mdio && a.dev == hw::kMdioSwitchAddr) continue;
            out.push_back({a.bus, a.dev, a.reg, a.value});
        }
        return out;
    }

    size_t count(hw::BusKind bus) const {
        std::lock_guard<std::mutex> g(m_);
        size_t n = 0;
        for (const hw::Access &a : log_) n += a.bus == bus;
        return n;
    }

    size_t total() const {
        std::lock_guard<std::mutex> g(m_);
        return log_.size();
    }

private:
    static void on_access(void *ctx, const hw::Access &a) {
        auto *self = static_cast<BusRecorder *>(ctx);
        std::lock_guard<std::mutex> g(self->m_);
        self->log_.push_back(a);
    }

    sim::Sim &sim_;
    mutable std::mutex m_;
    std::vector<hw::Access> log_;
};

}  // namespace zorv_test
