// A loaded module on a simulated board, and a recorder of the board-I/O
// traffic (expander transfers, GPIO and SPI register accesses) that a test
// switches on right before the step it checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/board_controls.h"
#include "sim/sim.h"

namespace boardctl {

constexpr const char *kTree = "/sys/module/zorv_platform/";

struct Recorder {
    std::mutex mu;
    std::vector<hw::Access> seen;
    static void observe(void *ctx, const hw::Access &a) {
        auto *r = static_cast<Recorder *>(ctx);
        std::lock_guard<std::mutex> g(r->mu);
        r->seen.push_back(a);
    }
};

// One line per access of the expander and the GPIO bank, in order:
// "r2" / "w2=0x17" for expander registers, "rdir" / "wdir=0x00001000" /
// "rdata" / "wdata=..." for the GPIO bank.
inline std::string board_io(const std::vector<hw::Access> &seen) {
    std::string out;
    char buf[48];
    for (const auto &a : seen) {
        if (a.bus == hw::BusKind::I2c && a.dev == hw::kI2cExpanderAddr) {
            if (a.write) std::snprintf(buf, sizeof buf, "w%u=0x%02x ", a.reg, a.value);
            else std::snprintf(buf, sizeof buf, "r%u ", a.reg);
        } else if (a.bus == hw::BusKind::I2c) {
            std::snprintf(buf, sizeof buf, "i2c@%02x ", a.dev);
        } else if (a.bus == hw::BusKind::Mmio &&
                   (a.reg == hw::kMmioGpioDirection || a.reg == hw::kMmioGpioData)) {
            const char *name = a.reg == hw::kMmioGpioDirection ? "dir" : "data";
            if (a.write) std::snprintf(buf, sizeof buf, "w%s=0x%08x ", name, a.value);
            else std::snprintf(buf, sizeof buf, "r%s ", name);
        } else {
            continue;
        }
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

class Loaded : public ::testing::Test {
protected:
    void TearDown() override {
        if (sim_) {
            stop_recording();
            sim_.reset();
        }
    }

    // Powers the board; `before` runs on it before the module loads.
    void boot(hw::Variant v, const std::function<void(hw::Board &)> &before = nullptr) {
        sim::BoardConfig c;
        c.variant = v;
        sim_ = std::make_unique<sim::Sim>(c);
        if (before) sim_->with_board(before);
        ASSERT_EQ(sim_->load(), 0);
        sim_->dmesg_clear();
    }

    sim::Sim &sim() { return *sim_; }
    void board(const std::function<void(hw::Board &)> &fn) { sim_->with_board(fn); }

    void record() {
        {
            std::lock_guard<std::mutex> g(rec_.mu);
            rec_.seen.clear();
        }
        sim_->with_board([this](hw::Board &b) { b.set_observer(&Recorder::observe, &rec_); });
    }
    void stop_recording() {
        sim_->with_board([](hw::Board &b) { b.set_observer(nullptr, nullptr); });
    }
    std::vector<hw::Access> recorded() {
        stop_recording();
        std::lock_guard<std::mutex> g(rec_.mu);
        return rec_.seen;
    }

    std::string cat(const std::string &file) { return sim_->cat(std::string(kTree) + file); }
    long write(const std::string &file, const std::string &text) {
        return sim_->write(std::string(kTree) + file, text);
    }

    // Log lines without their level, in order.
    std::vector<std::string> log() {
        std::vector<std::string> out;
        for (const auto &l : sim_->dmesg()) out.push_back(l.text);
        return out;
    }

    std::unique_ptr<sim::Sim> sim_;
    Recorder rec_;
};

}  // namespace boardctl
