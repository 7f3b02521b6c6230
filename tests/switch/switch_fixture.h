// SPDX-License-Identifier: LicenseRef-Proprietary
// A loaded module on a simulated board, with what the switch tests look at:
// the switch0 files, the VLAN table model, and the switch's VLAN and port
// registers as the module accessed them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/vlan_table.h"
#include "sim/sim.h"
#include "support/board.h"
#include "support/bus_recorder.h"

namespace switch_test {

constexpr const char *kPortVlans = "/sys/module/zorv_platform/switch0/port_vlans";
constexpr const char *kSwitchedPorts = "/sys/module/zorv_platform/switch0/switched_ports";

constexpr uint32_t kVtcr = 0x90;
constexpr uint32_t kVawd1 = 0x94;
constexpr uint32_t kVawd2 = 0x98;
using zorv_test::kMibCtrl;
constexpr uint64_t kMs = 1000000;  // ns

inline uint32_t pvc(uint32_t p) { return 0x2010 + 0x100 * p; }
inline uint32_t ppbv(uint32_t p) { return 0x2014 + 0x100 * p; }

// The registers a VLAN operation may touch: the table engine, the port
// VLAN control and PVID registers, and the MIB control register. The
// monitor thread's own switch accesses (MAC, LED, MIB counters) are left out.
inline bool vlan_register(uint32_t reg) {
    if (reg == kVtcr || reg == kVawd1 || reg == kVawd2 || reg == kMibCtrl) return true;
    for (uint32_t p = 0; p < 7; ++p)
        if (reg == pvc(p) || reg == ppbv(p)) return true;
    return false;
}

using zorv_test::Access;

inline bool vlan_access(const Access &a) {
    return a.bus == hw::BusKind::Mdio && a.dev == hw::kMdioSwitchAddr && vlan_register(a.reg);
}

inline Access R(uint32_t reg, uint32_t value) {
    return zorv_test::mdio_r(hw::kMdioSwitchAddr, reg, value);
}
inline Access W(uint32_t reg, uint32_t value) {
    return zorv_test::mdio_w(hw::kMdioSwitchAddr, reg, value);
}

// Switch accesses to the VLAN registers, in bus order, while installed.
class SwitchTrace : public zorv_test::BusRecorder {
public:
    explicit SwitchTrace(sim::Sim &sim) : BusRecorder(sim, vlan_access) {}
    size_t count(bool write, uint32_t reg) const {
        size_t n = 0;
        for (const auto &a : all()) n += a.write == write && a.reg == reg;
        return n;
    }
};

using zorv_test::board;

// The listing rows a board shows right after start-up.
inline std::string startup_listing(hw::Variant v) {
    std::string s =
        "  vid   portmap\n"
        " 4088  U-----U-\n"
        " 4089  -U----U-\n"
        " 4090  --U---U-\n"
        " 4091  ---U--U-\n"
        " 4092  ----U-U-\n";
    if (v != hw::Variant::K70) s += " 4093  -----UU-\n";
    return s + " 4094  ------U-\n";
}

class SwitchSim : public ::testing::Test {
protected:
    void start(hw::Variant v) {
        sim_.reset();  // one live Sim per process
        sim_.reset(new sim::Sim(board(v)));
        ASSERT_EQ(0, sim_->load());
        sim_->dmesg_clear();
        sim_->reset_time_stats();
    }
    sim::Sim &sim() { return *sim_; }

    std::string listing() {
        long rc = 0;
        std::string out = sim_->cat(kPortVlans, &rc);
        EXPECT_GE(rc, 0);
        return out;
    }
    long write(const char *path, const std::string &text) {
        const long rc = sim_->write(path, text);
        EXPECT_EQ(static_cast<long>(text.size()), rc) << "a store reports the whole write";
        return rc;
    }
    std::string switched() { return sim_->cat(kSwitchedPorts); }

    hw::VlanEntry entry(uint32_t vid) {
        hw::VlanEntry e{};
        sim_->with_board([&](hw::Board &b) { e = b.sw.vlan.entry(vid); });
        return e;
    }
    void plant(uint32_t vid, uint32_t word1, uint32_t word2) {
        sim_->with_board([&](hw::Board &b) { b.sw.vlan.set_entry(vid, word1, word2); });
    }
    uint32_t reg(uint32_t offset) {
        uint32_t v = 0;
        sim_->with_board([&](hw::Board &b) { v = b.sw.read(offset); });
        return v;
    }
    void vtbl(const std::function<void(hw::VlanTable &)> &fn) {
        sim_->with_board([&](hw::Board &b) { fn(b.sw.vlan); });
    }
    std::vector<std::string> timeout_lines() {
        std::vector<std::string> out;
        for (const auto &l : sim_->dmesg())
            if (l.text.rfind("vlan TBL timeout", 0) == 0) {
                EXPECT_EQ(6, l.level) << l.text;
                out.push_back(l.text);
            }
        return out;
    }

    std::unique_ptr<sim::Sim> sim_;
};

// A listing row as the file prints it.
inline std::string row(int vid, const char *marks) {
    char buf[32];
    snprintf(buf, sizeof buf, "%5d  %s\n", vid, marks);
    return buf;
}

}  // namespace switch_test
