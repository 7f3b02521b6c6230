// SPDX-License-Identifier: LicenseRef-Proprietary
// Which board the module believes it runs on, from the variant code of the
// board data alone, and what it then shows of itself.
#include <gtest/gtest.h>

#include <string>

#include "core/board_identity.h"
#include "core/port_table.h"
#include "sim/sim.h"

namespace {

struct CodeRow {
    std::string code;
    hw::Variant hardware;
    int result;  // of start-up
    int rev_major;  // -1: unknown board
    const zorv::plat_attr_tbl *table;
    int ports;
};

void PrintTo(const CodeRow &row, std::ostream *os) {
    *os << '"';
    for (char c : row.code) {
        if (c == '\0')
            *os << "\\0";
        else
            *os << c;
    }
    *os << '"';
}

class Identification : public ::testing::TestWithParam<CodeRow> {};

TEST_P(Identification, CodeSelectsIdentityAndTable) {
    const CodeRow &row = GetParam();
    sim::BoardConfig c;
    c.variant = row.hardware;
    c.board_code = row.code;
    c.rev = 7;
    sim::Sim s(c);
    ASSERT_EQ(s.load(), row.result);

    EXPECT_EQ(zorv::plat_attr, row.table);
    EXPECT_EQ(zorv::board_rev_major, row.rev_major);
    if (row.rev_major < 0) {
        EXPECT_EQ(zorv::board_type, -1);
        EXPECT_EQ(zorv::board_rev_minor, -1);
        EXPECT_FALSE(s.exists("/proc/octeon_info"));
        EXPECT_TRUE(s.ls("/sys/module/zorv_platform").empty());
        return;
    }
    EXPECT_EQ(zorv::board_type, 21001);
    EXPECT_EQ(zorv::board_rev_minor, 7);

    int port_dirs = 0;
    for (const auto &e : s.ls("/sys/module/zorv_platform"))
        port_dirs += e.is_dir && e.name.rfind("eth", 0) == 0;
    EXPECT_EQ(port_dirs, row.ports);

    const std::string info = s.cat("/proc/octeon_info");
    EXPECT_NE(info.find("board_type:          21001\n"), std::string::npos) << info;
    EXPECT_NE(info.find("zorv_r1:             " + std::to_string(row.rev_major) + "\n"),
              std::string::npos)
        << info;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Identification,
    ::testing::Values(
        CodeRow{"k70", hw::Variant::K70, 0, 0, &zorv::plat_attr_k70, 5},
        CodeRow{"k71", hw::Variant::K71, 0, 1, &zorv::plat_attr_k71, 6},
        // Same table as k71, own variant number.
        CodeRow{"k72", hw::Variant::K72, 0, 2, &zorv::plat_attr_k71, 6},
        // Near misses are unknown boards: suffix, case, prefix, truncation.
        CodeRow{"k70a", hw::Variant::K70, 1, -1, nullptr, 0},
        CodeRow{"k71 ", hw::Variant::K71, 1, -1, nullptr, 0},
        CodeRow{"K70", hw::Variant::K70, 1, -1, nullptr, 0},
        CodeRow{"K72", hw::Variant::K72, 1, -1, nullptr, 0},
        CodeRow{" k71", hw::Variant::K71, 1, -1, nullptr, 0},
        CodeRow{"k7", hw::Variant::K71, 1, -1, nullptr, 0},
        CodeRow{"k73", hw::Variant::K71, 1, -1, nullptr, 0},
        // The comparison ends at the code's NUL: what the field holds after
        // it does not count, and a NUL inside the code cuts it short.
        CodeRow{std::string("k71\0junk", 8), hw::Variant::K71, 0, 1, &zorv::plat_attr_k71, 6},
        CodeRow{std::string("k70\0k71", 7), hw::Variant::K70, 0, 0, &zorv::plat_attr_k70, 5},
        CodeRow{std::string("k7\0"
                            "1",
                            4),
                hw::Variant::K71, 1, -1, nullptr, 0}),
    [](const auto &info) { return "row" + std::to_string(info.index); });

// The board revision reaches the identity unchanged, across its whole range.
TEST(Identification, RevisionCopiedUnchanged) {
    for (uint16_t rev : {uint16_t{0}, uint16_t{1}, uint16_t{0x8000}, uint16_t{65535}}) {
        for (hw::Variant v : {hw::Variant::K70, hw::Variant::K71, hw::Variant::K72}) {
            sim::BoardConfig c;
            c.variant = v;
            c.rev = rev;
            sim::Sim s(c);
            ASSERT_EQ(s.load(), 0);
            EXPECT_EQ(zorv::board_rev_minor, rev) << hw::variant_code(v);
            EXPECT_NE(s.cat("/proc/octeon_info")
                          .find("zorv_r2:             " + std::to_string(rev) + "\n"),
                      std::string::npos);
        }
    }
}

}  // namespace
