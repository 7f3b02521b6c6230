// SPDX-License-Identifier: LicenseRef-Proprietary
// Starts the module from a board-data record of any bytes, on a board of
// the fuzzed variant (ZORV_FUZZ_BOARD).
//
// An input is the record itself, then the processor id:
//   [256 bytes: the board-data record as the board-support code exports
//    it: MAC at 2, revision at 8 (CPU byte order), serial at 10 (32
//    bytes, a NUL or none), variant code at 42 (86 bytes), kernel index
//    at 128] [4 bytes: processor id, little-endian]
// Missing bytes are zero. Every input boots a fresh board and kernel.
//
// Checks: the load answers 0 exactly when the code field holds "k70",
// "k71" or "k72" and its NUL, else the positive status of an unknown board
// with nothing created; on a known board /proc/octeon_info is the seven
// lines of docs/abi/procfs-octeon_info built from the record's bytes (the
// serial up to its NUL and never past its 32 bytes), the port directories
// are those of the code's table, and every file of the tree reads as
// tree_reads.h requires.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/tree_reads.h"

namespace {

constexpr size_t kRecordSize = 256;
constexpr size_t kSerialAt = 10;
constexpr size_t kSerialLen = 32;
constexpr size_t kCodeAt = 42;
constexpr size_t kMacAt = 2;
constexpr size_t kRevAt = 8;
constexpr size_t kKernIdxAt = 128;
constexpr int kUnknownBoard = 1;

// The variant the code field names, as a C string compare sees it: -1 for none.
int named_variant(const std::vector<uint8_t> &r) {
    static const char *const kCodes[] = {"k70", "k71", "k72"};
    for (int v = 0; v < 3; ++v)
        if (std::memcmp(&r[kCodeAt], kCodes[v], 4) == 0) return v;
    return -1;
}

std::string expected_board_info(const std::vector<uint8_t> &r, uint32_t prid, int variant) {
    size_t serial_len = 0;
    while (serial_len < kSerialLen && r[kSerialAt + serial_len]) ++serial_len;
    const unsigned rev = r[kRevAt] | r[kRevAt + 1] << 8;  // the host is little-endian
    char head[64], tail[160];
    std::snprintf(head, sizeof head, "processor_id:        0x%06x\nboard_type:          21001\n",
                  prid);
    std::snprintf(tail, sizeof tail,
                  "zorv_r1:             %d\nzorv_r2:             %u\ncurr_kern_idx:       %u\n"
                  "mac_addr_base:       %02x:%02x:%02x:%02x:%02x:%02x\n",
                  variant, rev, r[kKernIdxAt], r[kMacAt], r[kMacAt + 1], r[kMacAt + 2],
                  r[kMacAt + 3], r[kMacAt + 4], r[kMacAt + 5]);
    return std::string(head) + "board_serial_number: " +
           std::string(reinterpret_cast<const char *>(&r[kSerialAt]), serial_len) + "\n" + tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteReader in(data, size);
    sim::BoardConfig config;
    config.variant = fuzz::board();
    const std::string record = in.bytes(kRecordSize);
    config.record.assign(record.begin(), record.end());
    config.cpu_id = in.u32();

    sim::Sim s(config);
    const int rc = s.load();
    const int variant = named_variant(config.record);
    if (variant < 0) {
        if (rc != kUnknownBoard) fuzz::fail("an unknown board code: load " + std::to_string(rc));
        if (s.exists(fuzz::kBoardInfo) || !s.ls(fuzz::kTreeRoot).empty())
            fuzz::fail("an unknown board code: files created");
        return 0;
    }
    if (rc != 0) fuzz::fail("a known board failed to load: " + std::to_string(rc));

    const auto files = fuzz::read_every_file(s);
    const std::string want = expected_board_info(config.record, config.cpu_id, variant);
    if (files.at(fuzz::kBoardInfo) != want)
        fuzz::fail("octeon_info reads\n" + files.at(fuzz::kBoardInfo) + "instead of\n" + want);
    const int ports = fuzz::port_count(static_cast<hw::Variant>(variant));
    for (int p = 0; p < 8; ++p) {
        const bool there = s.is_dir(std::string(fuzz::kTreeRoot) + "/eth" + std::to_string(p));
        if (there != (p < ports))
            fuzz::fail("eth" + std::to_string(p) + " does not follow the code");
    }
    return 0;
}
