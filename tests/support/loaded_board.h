// SPDX-License-Identifier: LicenseRef-Proprietary
// A loaded module on a simulated board, and a recorder of its bus traffic
// that a test switches on right before the step it checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/board_controls.h"
#include "sim/sim.h"
#include "support/board.h"
#include "support/bus_recorder.h"

namespace zorv_test {

// One line per access of the expander and the GPIO bank, in order:
// "r2" / "w2=0x17" for expander registers, "rdir" / "wdir=0x00001000" /
// "rdata" / "wdata=..." for the GPIO bank.
inline std::string board_io(const std::vector<Access> &seen) {
    std::string out;
    char buf[48];
    for (const auto &a : seen) {
        if (a.bus == hw::BusKind::I2c && a.dev == hw::kI2cExpanderAddr) {
            if (a.write)
                std::snprintf(buf, sizeof buf, "w%u=0x%02x ", a.reg, a.value);
            else
                std::snprintf(buf, sizeof buf, "r%u ", a.reg);
        } else if (a.bus == hw::BusKind::I2c) {
            std::snprintf(buf, sizeof buf, "i2c@%02x ", a.dev);
        } else if (a.bus == hw::BusKind::Mmio &&
                   (a.reg == hw::kMmioGpioDirection || a.reg == hw::kMmioGpioData)) {
            const char *name = a.reg == hw::kMmioGpioDirection ? "dir" : "data";
            if (a.write)
                std::snprintf(buf, sizeof buf, "w%s=0x%08x ", name, a.value);
            else
                std::snprintf(buf, sizeof buf, "r%s ", name);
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
        rec_.reset();
        sim_.reset();
    }

    // Powers the board; `before` runs on it before the module loads.
    void boot(hw::Variant v, const std::function<void(hw::Board &)> &before = nullptr) {
        rec_.reset();
        sim_.reset();  // one live Sim per process
        sim_ = std::make_unique<sim::Sim>(zorv_test::board(v));
        if (before) sim_->with_board(before);
        ASSERT_EQ(sim_->load(), 0);
        sim_->dmesg_clear();
    }

    sim::Sim &sim() { return *sim_; }
    void board(const std::function<void(hw::Board &)> &fn) { sim_->with_board(fn); }

    // Starts a fresh recording.
    void record() {
        rec_.reset();
        rec_ = std::make_unique<BusRecorder>(*sim_);
    }
    // Ends the recording and hands over what it kept.
    std::vector<Access> recorded() {
        if (!rec_) return {};
        rec_->stop();
        return rec_->all();
    }

    std::string cat(const std::string &file) { return sim_->cat(kRoot + file); }
    long write(const std::string &file, const std::string &text) {
        return sim_->write(kRoot + file, text);
    }

    // Log lines without their level, in order.
    std::vector<std::string> log() {
        std::vector<std::string> out;
        for (const auto &l : sim_->dmesg()) out.push_back(l.text);
        return out;
    }

    std::unique_ptr<sim::Sim> sim_;
    std::unique_ptr<BusRecorder> rec_;
};

}  // namespace zorv_test
