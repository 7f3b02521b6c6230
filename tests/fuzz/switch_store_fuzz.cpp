// SPDX-License-Identifier: LicenseRef-Proprietary
// Feeds arbitrary bytes to switch0's VLAN files, texts of any length up to
// well past the 255 bytes an assignment looks at.
//
// One simulated board (ZORV_FUZZ_BOARD: k70, k71 or k72), module loaded
// once. An input is a chain of records (zf_switch_next, input_records.h):
//   [selector] [length low byte] [length high byte] [that many bytes]
// Bit 0 of the selector picks switched_ports (0) or port_vlans (1); bit 1
// reads the listing back afterwards. The length is taken modulo 1025; one
// past the input's end takes what is left. Each text is one write. After every write: the whole length is reported,
// the VLAN table engine never saw a command with an id outside its 12-bit
// field or an unknown function, the recorded mask stays inside the board's
// ports, and nothing slept under the tree's lock. A listing read back is the
// header and whole 16-byte rows, and fits the page.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hw/board.h"
#include "sim/sim.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/input_records.h"
#include "tests/fuzz/process_board.h"

namespace {

constexpr const char *kSwitchedPorts = "/sys/module/zorv_platform/switch0/switched_ports";
constexpr const char *kPortVlans = "/sys/module/zorv_platform/switch0/port_vlans";
constexpr long kPage = 4096;
constexpr size_t kRow = 16;

sim::Sim *g_sim = nullptr;
unsigned long g_board_mask = 0;

void check_listing(sim::Sim &s) {
    std::string out;
    const long r = s.read(kPortVlans, out, 2 * kPage);
    if (r < 0 || r >= kPage || static_cast<size_t>(r) != out.size()) std::abort();
    if (out.size() % kRow != 0 || out.compare(0, kRow, "  vid   portmap\n") != 0) std::abort();
    for (size_t at = kRow; at < out.size(); at += kRow) {
        if (out[at + kRow - 1] != '\n' || out[at + 5] != ' ' || out[at + 6] != ' ') std::abort();
        const long vid = std::strtol(out.substr(at, 5).c_str(), nullptr, 10);
        if (vid < 0 || vid > 4095) std::abort();
        for (size_t p = 0; p < 8; ++p) {
            const char c = out[at + 7 + p];
            if (c != '-' && c != 'U' && c != 'T') std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_board_mask = (1ul << fuzz::port_count(fuzz::board())) - 1;
    g_sim = &fuzz::process_board();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sim::Sim &s = *g_sim;
    zf_input in = {data, size, 0};
    zf_switch_write w;
    while (zf_switch_next(&in, &w)) {
        const std::string text(w.text, w.len);
        const char *path = w.selector & ZF_SWITCH_PORT_VLANS ? kPortVlans : kSwitchedPorts;
        if (s.write(path, text) != static_cast<long>(text.size())) std::abort();

        uint64_t malformed = 0;
        s.with_board([&](hw::Board &bd) { malformed = bd.sw.vlan.stats().malformed_commands; });
        if (malformed != 0) std::abort();
        const unsigned long mask = std::strtoul(s.cat(kSwitchedPorts).c_str(), nullptr, 10);
        if ((mask & ~g_board_mask) != 0) std::abort();
        if (w.selector & ZF_SWITCH_READ_BACK) check_listing(s);
    }
    if (s.atomic_sleep_violations() != 0) std::abort();
    return 0;
}
