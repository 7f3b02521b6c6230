// SPDX-License-Identifier: LicenseRef-Proprietary
// Feeds arbitrary bytes to the control tree's writable files.
//
// One simulated board (ZORV_FUZZ_BOARD: k70, k71 or k72), module loaded
// once. An input is a chain of records (zf_store_next, input_records.h):
//   [file selector byte] [length byte] [that many bytes of text]
// The selector picks zf_store_files[selector % 14] (a file the board
// lacks is skipped); a length past the input's end takes what is left.
// Each record is written to the selected file in one write and the file
// is read back.
// Every write must be reported in full (or refused by mode or a missing
// handler), and no handler may sleep under the tree's lock.
//
// To fuzz another file, add its path to zf_store_files (input_records.h).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errno.h"
#include "sim/sim.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/input_records.h"
#include "tests/fuzz/process_board.h"

namespace {

sim::Sim *g_sim = nullptr;

// No PHY may be reached but those of the board's port table (copper 0 to 4,
// the fibre PHY at 7 on boards with a cage), whatever the text written.
void check_mdio(void *ctx, const hw::Access &a) {
    if (a.bus != hw::BusKind::Mdio || a.dev == hw::kMdioSwitchAddr) return;
    const bool has_cage = *static_cast<const bool *>(ctx);
    const bool copper = a.dev < static_cast<uint32_t>(hw::kCopperPhys);
    const bool fibre = has_cage && a.dev == hw::kFibrePhyAddr;
    if (!copper && !fibre) std::abort();
}

bool g_has_cage = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_has_cage = fuzz::board() != hw::Variant::K70;
    g_sim = &fuzz::process_board();
    g_sim->with_board([](hw::Board &b) { b.set_observer(check_mdio, &g_has_cage); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sim::Sim &s = *g_sim;
    zf_input in = {data, size, 0};
    zf_store_write w;
    while (zf_store_next(&in, &w)) {
        const std::string text(w.text, w.len);
        const std::string path = std::string("/sys/module/zorv_platform/") + w.file;
        if (!s.exists(path)) continue;  // a port the fuzzed board lacks
        const long n = s.write(path, text);
        // Texts stay below a page (the length is one byte), so all of it counts.
        if (n != static_cast<long>(text.size()) && n != -ZK_EACCES && n != -ZK_EIO) std::abort();

        std::string out;
        const long r = s.read(path, out);
        if (r > 0 && static_cast<size_t>(r) != out.size()) std::abort();
    }
    if (s.atomic_sleep_violations() != 0) std::abort();
    return 0;
}
