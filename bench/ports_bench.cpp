// SPDX-License-Identifier: LicenseRef-Proprietary
// What the port files and the monitor cost on the board: PHY and switch
// accesses with their modeled time, I2C transfers for a module insertion,
// and the longest stretch with local interrupts disabled (the link refresh
// runs under the tree's lock; the monitor reads a module's memory outside
// it and only copies the result in under it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bus_cost.h"
#include "hw/board.h"
#include "sim/sim.h"

namespace {

const std::string kRoot = "/sys/module/zorv_platform/";

using bench::Bus;
using bench::bus;
using bench::report;

std::unique_ptr<sim::Sim> loaded(hw::Variant v) {
    sim::BoardConfig c;
    c.variant = v;
    auto s = std::make_unique<sim::Sim>(c);
    if (s->load() != 0) return nullptr;
    s->tick(0);
    return s;
}

// One read of speed with the cache expired: the whole refresh. k70 keeps
// the monitor off the MDIO bus, so only the refresh is counted. Arg 0:
// copper eth0; arg 1: the fibre port of a k71 board (the monitor's own
// status read of each cycle is counted too, one per 100 ticks).
void BM_LinkRefresh(benchmark::State &state) {
    const bool fibre = state.range(0) != 0;
    auto s = loaded(fibre ? hw::Variant::K71 : hw::Variant::K70);
    if (!s) return state.SkipWithError("module did not load");
    s->with_board([](hw::Board &b) { b.copper[0].plug_partner(hw::kAbilityAll); });
    const std::string file = kRoot + (fibre ? "eth5/speed" : "eth0/speed");
    s->reset_time_stats();
    const Bus before = bus(*s, hw::BusKind::Mdio);
    for (auto _ : state) {
        s->tick(250);
        benchmark::DoNotOptimize(s->cat(file));
    }
    report(state, *s, "mdio", before, bus(*s, hw::BusKind::Mdio));
}

// Reads inside the window: answered from the cache.
void BM_LinkCached(benchmark::State &state) {
    auto s = loaded(hw::Variant::K70);
    if (!s) return state.SkipWithError("module did not load");
    s->cat(kRoot + "eth0/speed");
    s->reset_time_stats();
    const Bus before = bus(*s, hw::BusKind::Mdio);
    for (auto _ : state) benchmark::DoNotOptimize(s->cat(kRoot + "eth0/carrier"));
    report(state, *s, "mdio", before, bus(*s, hw::BusKind::Mdio));
}

void BM_SfpDataRead(benchmark::State &state) {
    auto s = loaded(hw::Variant::K71);
    if (!s) return state.SkipWithError("module did not load");
    hw::SfpModuleFields f;
    f.vendor = "BENCH OPTICS";
    f.part = "B-1000";
    f.serial = "0123456789ABCDEF";
    s->with_board([&](hw::Board &b) { b.cage.insert(f); });
    s->sleep_ms(1000);
    s->reset_time_stats();
    const Bus before = bus(*s, hw::BusKind::I2c);
    for (auto _ : state) benchmark::DoNotOptimize(s->cat(kRoot + "eth5/sfp_data"));
    report(state, *s, "i2c", before, bus(*s, hw::BusKind::I2c));
}

// One insertion and one removal, a monitor cycle each: the presence reads,
// the 96 EEPROM reads and the mode set-up.
void BM_SfpInsertRemove(benchmark::State &state) {
    auto s = loaded(hw::Variant::K71);
    if (!s) return state.SkipWithError("module did not load");
    hw::SfpModuleFields f;
    s->reset_time_stats();
    const Bus before = bus(*s, hw::BusKind::I2c);
    for (auto _ : state) {
        s->with_board([&](hw::Board &b) { b.cage.insert(f); });
        s->sleep_ms(1000);
        s->with_board([](hw::Board &b) { b.cage.remove(); });
        s->sleep_ms(1000);
    }
    report(state, *s, "i2c", before, bus(*s, hw::BusKind::I2c));
}

// A statistics pass over five switched ports (k70: no fibre port polled),
// counted per two cycles.
void BM_StatsPass(benchmark::State &state) {
    auto s = loaded(hw::Variant::K70);
    if (!s) return state.SkipWithError("module did not load");
    if (s->write(kRoot + "switch0/switched_ports", "31") != 2)
        return state.SkipWithError("switched_ports");
    s->sleep_ms(1000);  // on to an odd cycle
    s->reset_time_stats();  // the store itself reprograms the switch under the lock
    const Bus before = bus(*s, hw::BusKind::Mdio);
    for (auto _ : state) s->sleep_ms(2000);
    report(state, *s, "mdio", before, bus(*s, hw::BusKind::Mdio));
}

BENCHMARK(BM_LinkRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SfpDataRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SfpInsertRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsPass)->Unit(benchmark::kMicrosecond);

}  // namespace
