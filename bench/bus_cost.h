// SPDX-License-Identifier: LicenseRef-Proprietary
// Bus cost of one benchmarked operation as the board models counted it:
// accesses and modeled time on one bus, taken before and after.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "hw/board.h"
#include "sim/sim.h"

namespace bench {

struct Bus {
    uint64_t accesses;
    uint64_t ns;
};

inline Bus bus(sim::Sim &s, hw::BusKind kind) {
    Bus out{};
    s.with_board([&](hw::Board &b) {
        const int k = static_cast<int>(kind);
        out.accesses = b.counters().reads[k] + b.counters().writes[k];
        out.ns = b.counters().time_ns[k];
    });
    return out;
}

// Per-operation accesses and microseconds of bus `name` between a and b,
// and the longest interrupts-off span so far.
inline void report(benchmark::State &state, sim::Sim &s, const char *name, const Bus &a,
                   const Bus &b) {
    using benchmark::Counter;
    state.counters[std::string(name) + "_accesses"] =
        Counter(double(b.accesses - a.accesses), Counter::kAvgIterations);
    state.counters[std::string(name) + "_us"] =
        Counter(double(b.ns - a.ns) / 1e3, Counter::kAvgIterations);
    state.counters["irq_off_max_us"] = double(s.longest_irq_off_ns()) / 1e3;
}

}  // namespace bench
