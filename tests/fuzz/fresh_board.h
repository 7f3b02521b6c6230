// SPDX-License-Identifier: LicenseRef-Proprietary
// One input's board: a fresh simulated board and kernel of the fuzzed
// variant, the module not loaded yet, so that the input can set the
// hardware up before start-up. Targets that boot per input derive their
// run from it.
#pragma once

#include <memory>
#include <string>

#include "sim/sim.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/tree_reads.h"

namespace fuzz {

class FreshBoard {
protected:
    FreshBoard() : ports_(port_count(fuzz::board())) {
        sim::BoardConfig config;
        config.variant = fuzz::board();
        sim_ = std::make_unique<sim::Sim>(config);
    }

    // f(hw::Board &) under the host drivers' bus lock.
    template <typename F>
    void board(F f) {
        sim_->with_board(f);
    }

    static std::string port_file(int port, const char *name) {
        return std::string(kTreeRoot) + "/eth" + std::to_string(port) + "/" + name;
    }

    const int ports_;
    std::unique_ptr<sim::Sim> sim_;
    bool loaded_ = false;
};

}  // namespace fuzz
