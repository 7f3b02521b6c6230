// SPDX-License-Identifier: LicenseRef-Proprietary
// /proc/octeon_info as a reader sees it: the seven lines byte for byte, any
// read size and offset, and a serial number that never runs past its field.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sim/sim.h"

namespace {

// Loads the module on a simulated board and checks the text it serves at this path. A table pairs
// board settings with the complete text expected, and a parameterised test loads each board and
// compares the two. The remaining tests use a default Sim: one takes a whole read as the reference
// for piecemeal and offset reads, the other follows the entry from before load until after unload.
// Each test owns its Sim and has to load it before the path can be read.
const char kPath[] = "/proc/octeon_info";

struct InfoRow {
    const char *name;
    sim::BoardConfig config;
    std::string expected;
};

sim::BoardConfig make(hw::Variant v, std::string serial, uint32_t cpu, uint16_t rev, uint8_t kern,
                      std::array<uint8_t, 6> mac, bool raw = false) {
    // Fields not assigned below, such as board_code, keep the defaults of BoardConfig.
    sim::BoardConfig c;
    c.variant = v;
    c.serial = std::move(serial);
    c.cpu_id = cpu;
    c.rev = rev;
    c.kern_idx = kern;
    for (int i = 0; i < 6; ++i) c.mac[i] = mac[i];
    c.raw_serial = raw;
    return c;
}

const std::string kFullSerial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // all 32 bytes

std::vector<InfoRow> rows() {
    // The rows pin the number formats: processor_id is padded to six hex digits (0x1 gives
    // 0x000001) but not cut to six (0x12345678 keeps all eight). zorv_r1 follows the variant, 0
    // for K70, 1 for K71 and 2 for K72, while board_type stays 21001.
    return {
        {"k71_default", sim::BoardConfig(),
         "processor_id:        0x01992f\n"
         "board_type:          21001\n"
         "board_serial_number: ZV71A0001234\n"
         "zorv_r1:             1\n"
         "zorv_r2:             3\n"
         "curr_kern_idx:       1\n"
         "mac_addr_base:       00:1c:7e:10:20:30\n"},
        {"k70_extremes",
         make(hw::Variant::K70, "", 0x1, 65535, 255, {0xff, 0xab, 0x00, 0x0a, 0xc0, 0x01}),
         "processor_id:        0x000001\n"
         "board_type:          21001\n"
         "board_serial_number: \n"
         "zorv_r1:             0\n"
         "zorv_r2:             65535\n"
         "curr_kern_idx:       255\n"
         "mac_addr_base:       ff:ab:00:0a:c0:01\n"},
        {"k72_wide_prid", make(hw::Variant::K72, "S", 0x12345678, 0, 0, {1, 2, 3, 4, 5, 6}),
         "processor_id:        0x12345678\n"
         "board_type:          21001\n"
         "board_serial_number: S\n"
         "zorv_r1:             2\n"
         "zorv_r2:             0\n"
         "curr_kern_idx:       0\n"
         "mac_addr_base:       01:02:03:04:05:06\n"},
        // The serial fills its field with no NUL: the code "k71" follows at
        // offset 42 and must not appear on the line.
        {"unterminated_serial",
         make(hw::Variant::K71, kFullSerial, 0x0001992f, 3, 1, {0, 0x1c, 0x7e, 0x10, 0x20, 0x30},
              true),
         "processor_id:        0x01992f\n"
         "board_type:          21001\n"
         "board_serial_number: " +
             kFullSerial +
             "\n"
             "zorv_r1:             1\n"
             "zorv_r2:             3\n"
             "curr_kern_idx:       1\n"
             "mac_addr_base:       00:1c:7e:10:20:30\n"},
    };
}

class BoardInfo : public ::testing::TestWithParam<InfoRow> {};

TEST_P(BoardInfo, SevenLinesByteForByte) {
    sim::Sim s(GetParam().config);
    ASSERT_EQ(s.load(), 0);
    long rc = 0;
    EXPECT_EQ(s.cat(kPath, &rc), GetParam().expected);
    EXPECT_GE(rc, 0);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Boards, BoardInfo, ::testing::ValuesIn(rows()),
                         [](const auto &info) { return std::string(info.param.name); });

// Whatever the read size and start, the pieces are the one text.
TEST(BoardInfoReads, AnySizeAndOffset) {
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    const std::string whole = s.cat(kPath);
    ASSERT_FALSE(whole.empty());
    const long len = static_cast<long>(whole.size());

    for (size_t chunk : {size_t{1}, size_t{3}, size_t{29}, size_t{4096}}) {
        std::string joined;
        // The bound of len + 1 allows one read exactly at the end, which must return 0 and leave
        // the loop. Extra data there would make joined longer than whole, and the bound still ends
        // the loop.
        for (long off = 0; off < len + 1;) {
            std::string piece;
            const long n = s.read(kPath, piece, chunk, off);
            ASSERT_GE(n, 0);
            ASSERT_EQ(static_cast<size_t>(n), piece.size());
            if (n == 0) break;
            ASSERT_LE(static_cast<size_t>(n), chunk);
            joined += piece;
            off += n;
        }
        EXPECT_EQ(joined, whole) << "chunk " << chunk;
    }

    const struct {
        long offset;
        // The cuts include a value without its label (21 is the width of the label column), a last
        // byte asked for as 10, the final MAC address with its newline (17 + 1 bytes), and starts
        // at and past the end.
        size_t count;
    } cuts[] = {{0, 10}, {21, 8}, {len - 1, 10}, {len - 18, 18}, {len, 10}, {len + 100, 10}};
    for (const auto &c : cuts) {
        std::string piece;
        const long n = s.read(kPath, piece, c.count, c.offset);
        // substr throws for a start past the end, so len + 100 needs the explicit empty string; it
        // also shortens a count that overruns, so len - 1 with 10 wants one byte.
        const std::string want = c.offset >= len ? std::string() : whole.substr(c.offset, c.count);
        EXPECT_EQ(n, static_cast<long>(want.size())) << "offset " << c.offset;
        EXPECT_EQ(piece, want) << "offset " << c.offset;
    }
}

TEST(BoardInfoReads, ReadOnlyAndOnlyWhileLoaded) {
    sim::Sim s;
    EXPECT_FALSE(s.exists(kPath));
    ASSERT_EQ(s.load(), 0);
    // Readable by all, writable by none, and no write operation behind it.
    bool listed = false;
    for (const auto &e : s.ls("/proc")) {
        if (e.name != "octeon_info") continue;
        listed = true;
        EXPECT_FALSE(e.is_dir);
        EXPECT_EQ(e.mode, 0444u);
    }
    // Without this check a missing entry would pass, since the expectations in the loop would not
    // run.
    EXPECT_TRUE(listed);
    EXPECT_LT(s.write(kPath, "1"), 0);
    // The refused write must leave the file readable; 13 is the length of the first label with its
    // colon.
    EXPECT_EQ(s.cat(kPath).substr(0, 13), "processor_id:");
    ASSERT_EQ(s.unload(), 0);
    EXPECT_FALSE(s.exists(kPath));
}

}  // namespace
