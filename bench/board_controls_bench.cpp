// SPDX-License-Identifier: LicenseRef-Proprietary
// What one flash0 ioctl and one PoE switch cost on the board: SPI register
// accesses and their modeled time, expander transfers and theirs, and the
// longest stretch with local interrupts disabled (the flash reads hold
// nand_spi_lock with interrupts off; the PoE store holds the tree's lock).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bus_cost.h"
#include "hw/board.h"
#include "sim/sim.h"

namespace {

using bench::Bus;
using bench::bus;
using bench::report;

// Command 1 (id) or 2 (record); range(1) nonzero: the controller stuck busy.
void BM_Flash0Ioctl(benchmark::State &state) {
    sim::BoardConfig c;
    auto s = std::make_unique<sim::Sim>(c);
    if (s->load() != 0) return state.SkipWithError("module did not load");
    if (s->mknod("/dev/flash0", 200, 0) != 0) return state.SkipWithError("mknod");
    const int fd = s->open("/dev/flash0");
    const uint32_t page = s->user().map(4096);
    const uint32_t rec[4] = {page + 0x100, page + 0x200, 0, 0};
    s->user().poke(page, rec, sizeof rec);
    if (state.range(1)) s->with_board([](hw::Board &b) { b.spi.set_stuck(true); });
    s->reset_time_stats();
    const Bus before = bus(*s, hw::BusKind::Mmio);
    for (auto _ : state) benchmark::DoNotOptimize(s->ioctl(fd, unsigned(state.range(0)), page));
    report(state, *s, "mmio", before, bus(*s, hw::BusKind::Mmio));
    state.counters["busy_delay_us"] =
        benchmark::Counter(double(s->busy_delay_ns()) / 1e3, benchmark::Counter::kAvgIterations);
    s->close(fd);
}

// Alternates on and off on eth0 (k72: with the interlock read).
void BM_PoeSwitch(benchmark::State &state) {
    sim::BoardConfig c;
    c.variant = static_cast<hw::Variant>(state.range(0));
    auto s = std::make_unique<sim::Sim>(c);
    if (s->load() != 0) return state.SkipWithError("module did not load");
    const std::string file = c.variant == hw::Variant::K70 ? "/sys/module/zorv_platform/eth4/poe"
                                                           : "/sys/module/zorv_platform/eth0/poe";
    const char *on = c.variant == hw::Variant::K70 ? "4" : "2";
    s->reset_time_stats();
    const hw::BusKind kind = c.variant == hw::Variant::K70 ? hw::BusKind::Mmio : hw::BusKind::I2c;
    const Bus before = bus(*s, kind);
    bool is_on = false;
    for (auto _ : state) {
        is_on = !is_on;
        s->write(file, is_on ? on : "0");
    }
    report(state, *s, kind == hw::BusKind::Mmio ? "mmio" : "i2c", before, bus(*s, kind));
}

BENCHMARK(BM_Flash0Ioctl)->Args({1, 0})->Args({2, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoeSwitch)
    ->Arg(static_cast<int>(hw::Variant::K70))
    ->Arg(static_cast<int>(hw::Variant::K71))
    ->Arg(static_cast<int>(hw::Variant::K72))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
