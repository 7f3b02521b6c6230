// SPDX-License-Identifier: LicenseRef-Proprietary
// Feeds arbitrary text to the PoE files of every port and checks what the
// board then drives.
//
// One simulated board (ZORV_FUZZ_BOARD: k70, k71 or k72), module loaded once.
// An input is a chain of records (zf_poe_next, input_records.h):
//   [port byte] [interlock byte] [length byte] [that many bytes of text]
// The port is eth(port % the board's ports); bits 0 and 1 of the interlock
// byte set the k72 interlock inputs 1.4 and 1.5 high before the write; a
// length past the input's end takes what is left. The text goes to the
// port's poe file in one write. After every write, which must be reported in full: `poe` reads one
// number the port accepts (bit set in poe_cap), and every PoE line the
// board has carries what its port's `poe` says (high for a nonzero mode),
// except the k70 line before it was ever driven.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hw/board_controls.h"
#include "sim/sim.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/input_records.h"
#include "tests/fuzz/process_board.h"

namespace {

sim::Sim *g_sim = nullptr;
hw::Variant g_variant = hw::Variant::K71;
int g_ports = 6;

std::string file(int port, const char *name) {
    return "/sys/module/zorv_platform/eth" + std::to_string(port) + "/" + name;
}

unsigned number(const std::string &text) {
    if (text.empty() || text.back() != '\n') std::abort();
    char *end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (*end != '\n') std::abort();
    return static_cast<unsigned>(v);
}

void check_lines() {
    for (int p = 0; p < g_ports; ++p) {
        const unsigned poe = number(g_sim->cat(file(p, "poe")));
        const unsigned cap = number(g_sim->cat(file(p, "poe_cap")));
        if (poe >= 32 || !((cap >> poe) & 1)) {
            if (poe != 0) std::abort();  // 0 is the start-up value, even with no PoE
        }
        hw::LineDrive line = hw::LineDrive::Input;
        g_sim->with_board([&](hw::Board &b) { line = hw::poe_line(b, p); });
        if (cap == 0) continue;
        const bool never_driven = g_variant == hw::Variant::K70 && line == hw::LineDrive::Input;
        if (never_driven) {
            if (poe != 0) std::abort();
        } else if ((line == hw::LineDrive::High) != (poe != 0)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_variant = fuzz::board();
    g_ports = fuzz::port_count(g_variant);
    g_sim = &fuzz::process_board();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sim::Sim &s = *g_sim;
    zf_input in = {data, size, 0};
    zf_poe_write w;
    while (zf_poe_next(&in, static_cast<unsigned>(g_ports), &w)) {
        const std::string text(w.text, w.len);
        s.with_board([&](hw::Board &b) {
            hw::set_interlock(b, hw::kInterlockLine14, w.interlock & ZF_POE_INTERLOCK_14);
            hw::set_interlock(b, hw::kInterlockLine15, w.interlock & ZF_POE_INTERLOCK_15);
        });
        if (s.write(file(static_cast<int>(w.port), "poe"), text) != static_cast<long>(text.size()))
            std::abort();
        check_lines();
    }
    if (s.atomic_sleep_violations() != 0) std::abort();
    return 0;
}
