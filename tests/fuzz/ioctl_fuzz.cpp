// SPDX-License-Identifier: LicenseRef-Proprietary
// Feeds arbitrary commands and addresses to the flash0 ioctl.
//
// One simulated board, module loaded once, a node for the device and two
// mapped pages (each followed by an unmapped guard page). An input is a
// chain of 13-byte records r[0..12] (zf_ioctl_next, input_records.h; a
// shorter tail is ignored):
//   r[0]     command: r[0] % 4 == 0 is 1, == 1 is 2, else the 32-bit value
//            of r[2..5] (little-endian) with r[0] XORed into its top byte
//   r[1]     where the record goes, with r[2..5] (little-endian) as its raw value
//   r[6]     where id_buf points, with r[5..8] as its raw value
//   r[10]    where data_buf points, with r[9..12] as its raw value
// A place byte p: bit 0 picks the page; (p >> 1) % 4 is 0 the raw value
// as an address, 1 the page plus raw % 4096, 2 the page's last byte less
// raw % 80 (the record runs off it), 3 raw % 32 (around address 0). The
// record {id_buf, data_buf, 0xDEADBEEF, 0x5A5A5A5A} is written byte by
// byte wherever it is mapped.
//
// After every call: the result is 0 or -EFAULT (an unknown command always
// 0); user memory changed only in the record's status field and the bytes
// of the buffer the command owns; `reserved` and an unknown command's
// record are untouched; nothing slept under a lock.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errno.h"
#include "sim/sim.h"
#include "tests/fuzz/input_records.h"
#include "tests/fuzz/process_board.h"

namespace {

constexpr uint32_t kPage = 4096;

sim::Sim *g_sim = nullptr;
int g_fd = -1;
uint32_t g_pages[2];

std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> out(2 * kPage);
    for (int i = 0; i < 2; ++i)
        if (!g_sim->user().peek(g_pages[i], out.data() + i * kPage, kPage)) std::abort();
    return out;
}

// Offset into the snapshot of a user address, or -1 outside the pages.
long where(uint64_t addr) {
    for (int i = 0; i < 2; ++i)
        if (addr >= g_pages[i] && addr < uint64_t(g_pages[i]) + kPage)
            return i * kPage + (addr - g_pages[i]);
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_sim = &fuzz::process_board();
    g_fd = fuzz::open_flash0();
    for (auto &p : g_pages) p = g_sim->user().map(kPage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sim::Sim &s = *g_sim;
    zf_input in = {data, size, 0};
    zf_ioctl_call call;
    while (zf_ioctl_next(&in, g_pages, kPage, &call)) {
        const unsigned cmd = call.cmd;
        const uint32_t arg = call.arg, id_buf = call.id_buf, data_buf = call.data_buf;

        // Write the record wherever it is mapped, byte by byte.
        uint8_t rec[16];
        zf_ioctl_record(&call, rec);
        for (uint32_t i = 0; i < sizeof rec; ++i) s.user().poke(arg + i, rec + i, 1);

        const std::vector<uint8_t> before = snapshot();
        const long ret = s.ioctl(g_fd, cmd, arg);
        const std::vector<uint8_t> after = snapshot();

        const bool known = cmd == 1 || cmd == 2;
        if (ret != 0 && !(known && ret == -ZK_EFAULT)) std::abort();
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i]) continue;
            if (!known) std::abort();
            const uint64_t addr = uint64_t(g_pages[i / kPage]) + i % kPage;
            if (!zf_ioctl_may_change(&call, addr)) std::abort();
        }
        // `reserved` is never written (unless a buffer overlaps it).
        const long res = where(uint64_t(arg) + 8);
        if (res >= 0 && where(uint64_t(arg) + 11) == res + 3 &&
            std::memcmp(&before[res], &after[res], 4) != 0) {
            const uint64_t ra = uint64_t(arg) + 8;
            const bool overlapped = cmd == 1
                                        ? (ra < id_buf + ZF_IOCTL_ID_LEN && id_buf < ra + 4)
                                        : (ra < data_buf + ZF_IOCTL_DATA_LEN && data_buf < ra + 4);
            if (!overlapped) std::abort();
        }
    }
    if (s.atomic_sleep_violations() != 0) std::abort();
    return 0;
}
