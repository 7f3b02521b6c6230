// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tests/fuzz/process_board.h"

#include <cstdlib>

#include "tests/fuzz/fuzz_board.h"

namespace fuzz {

namespace {
constexpr unsigned kFlashMajor = 200;
sim::Sim *g_board = nullptr;
}  // namespace

sim::Sim &process_board() {
    // Later calls return the same board, so the module is loaded once.
    if (g_board) return *g_board;
    sim::BoardConfig c;
    c.variant = board();
    g_board = new sim::Sim(c);
    if (g_board->load() != 0) fail("the module did not load");
    // Exit handlers and static destructors run in reverse order of registration, so registering
    // after load() puts this delete ahead of destructors for statics constructed by then.
    std::atexit([] {
        delete g_board;
        g_board = nullptr;
    });
    return *g_board;
}

int open_flash0() {
    sim::Sim &s = process_board();
    if (s.mknod("/dev/flash0", kFlashMajor, 0) != 0) fail("no node for flash0");
    const int fd = s.open("/dev/flash0");
    if (fd < 0) fail("flash0 does not open");
    return fd;
}

}  // namespace fuzz
