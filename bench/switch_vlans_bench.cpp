// SPDX-License-Identifier: LicenseRef-Proprietary
// The two heavy switch0 operations: reading the VLAN listing and changing
// the switched ports. Besides host time, each reports what the board saw per
// operation (switch register accesses, VLAN table commands, modeled MDIO
// time) next to what the register sequences of the operation imply, so a
// stray access shows as a difference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "hw/board.h"
#include "hw/timing.h"
#include "sim/sim.h"

namespace {

constexpr const char *kPortVlans = "/sys/module/zorv_platform/switch0/port_vlans";
constexpr const char *kSwitchedPorts = "/sys/module/zorv_platform/switch0/switched_ports";

// Accesses of the VLAN table sequences.
constexpr double kEntryRead = 5;  // wait, command, wait, two entry words
constexpr double kEntryWrite = 10;  // a read, two entry words, wait, command, wait
constexpr double kPortReg = 2;  // read-modify-write

struct Snapshot {
    uint64_t mdio_accesses;
    uint64_t mdio_ns;
    uint64_t read_commands;
    uint64_t write_commands;
};

Snapshot snapshot(sim::Sim &s) {
    Snapshot out{};
    s.with_board([&](hw::Board &b) {
        const auto &c = b.counters();
        const int mdio = static_cast<int>(hw::BusKind::Mdio);
        out.mdio_accesses = c.reads[mdio] + c.writes[mdio];
        out.mdio_ns = c.time_ns[mdio];
        out.read_commands = b.sw.vlan.stats().read_commands;
        out.write_commands = b.sw.vlan.stats().write_commands;
    });
    return out;
}

void report(benchmark::State &state, const Snapshot &a, const Snapshot &b, double implied_entries,
            double implied_accesses) {
    using benchmark::Counter;
    const auto per_op = Counter::kAvgIterations;
    state.counters["entries_read"] = Counter(double(b.read_commands - a.read_commands), per_op);
    state.counters["entries_implied"] = Counter(implied_entries * state.iterations(), per_op);
    state.counters["entries_written"] =
        Counter(double(b.write_commands - a.write_commands), per_op);
    state.counters["sw_accesses"] = Counter(double(b.mdio_accesses - a.mdio_accesses), per_op);
    state.counters["sw_implied"] = Counter(implied_accesses * state.iterations(), per_op);
    state.counters["bus_ms"] = Counter(double(b.mdio_ns - a.mdio_ns) / 1e6, per_op);
}

// The longest span one operation kept local interrupts disabled, modeled.
void report_irq_off(benchmark::State &state, sim::Sim &s) {
    state.counters["irq_off_ms"] = double(s.longest_irq_off_ns()) / 1e6;
}

std::unique_ptr<sim::Sim> boot(hw::Variant v) {
    sim::BoardConfig c;
    c.variant = v;
    std::unique_ptr<sim::Sim> s(new sim::Sim(c));
    if (s->load() != 0) return nullptr;
    return s;
}

void BM_PortVlansRead(benchmark::State &state) {
    auto s = boot(static_cast<hw::Variant>(state.range(0)));
    if (!s) return state.SkipWithError("module did not load");
    std::string out;
    s->reset_time_stats();
    const Snapshot before = snapshot(*s);
    for (auto _ : state) {
        s->read(kPortVlans, out, 4096);
        benchmark::DoNotOptimize(out.data());
    }
    const Snapshot after = snapshot(*s);
    report(state, before, after, 4096, 4096 * kEntryRead);
    report_irq_off(state, *s);
}

// Alternates between no port and the two ports 1 and 2, so every write
// reprograms: 4088 user ids scanned (none to erase), the port VLANs, the
// CPU port's, switch0's twice, the PVIDs and attributes, the counter restart.
void BM_SwitchedPortsWrite(benchmark::State &state) {
    const auto v = static_cast<hw::Variant>(state.range(0));
    auto s = boot(v);
    if (!s) return state.SkipWithError("module did not load");
    const double ports = v == hw::Variant::K70 ? 5 : 6;
    const double switched_avg = 1;  // two ports every other write
    const double implied = 4088 * kEntryRead + (ports + 2) * kEntryWrite +
                           (ports + 1 + switched_avg) * kPortReg +
                           (ports + switched_avg) * kPortReg + 2;
    bool on = false;
    s->reset_time_stats();
    const Snapshot before = snapshot(*s);
    for (auto _ : state) {
        on = !on;
        s->write(kSwitchedPorts, on ? "6" : "0");
    }
    const Snapshot after = snapshot(*s);
    report(state, before, after, 4088 + ports + 2, implied);
    report_irq_off(state, *s);
}

BENCHMARK(BM_PortVlansRead)
    ->Arg(static_cast<int>(hw::Variant::K70))
    ->Arg(static_cast<int>(hw::Variant::K71))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchedPortsWrite)
    ->Arg(static_cast<int>(hw::Variant::K70))
    ->Arg(static_cast<int>(hw::Variant::K71))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
