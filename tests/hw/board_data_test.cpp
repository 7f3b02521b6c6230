// SPDX-License-Identifier: LicenseRef-Proprietary
// The board-data record as the board-support code lays it out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hw/board_data.h"

namespace {

// Checks the byte layout that BoardDataBuilder writes into a 256-byte record: where fields start,
// how long texts are cut, and that unset bytes become zero. Record supplies a buffer prefilled
// with a nonzero pattern, the builder's chained setters fill it, and the tests then read the raw
// bytes back. The setters run in varying order, since none may disturb a field set earlier.
struct Record {
    hw::u8 bytes[256];
    Record() { std::memset(bytes, 0xEE, sizeof bytes); }  // the builder must clear this
    // Takes an explicit length, so NULs inside or after a text take part in the comparison.
    std::string text(size_t off, size_t n) const {
        return std::string(reinterpret_cast<const char *>(bytes + off), n);
    }
};

TEST(BoardData, FieldsLandAtTheirOffsetsAndEverythingElseIsZero) {
    Record r;
    const hw::u8 mac[6] = {0x00, 0x1c, 0x7e, 0x10, 0x20, 0x30};
    hw::BoardDataBuilder(r.bytes)
        .code("k71")
        .serial("ZV71A0001234")
        .mac(mac)
        .rev(0x1234)
        .kern_idx(2);

    EXPECT_EQ(0, std::memcmp(r.bytes + 2, mac, 6));
    hw::u16 rev;
    // Offset 8 is reached by memcpy, which needs neither alignment nor a cast of the byte buffer
    // to u16.
    std::memcpy(&rev, r.bytes + 8, 2);  // CPU byte order
    EXPECT_EQ(rev, 0x1234);
    EXPECT_STREQ(reinterpret_cast<const char *>(r.bytes + 10), "ZV71A0001234");
    EXPECT_STREQ(reinterpret_cast<const char *>(r.bytes + 42), "k71");
    EXPECT_EQ(r.bytes[128], 2);
    for (size_t i = 0; i < 256; ++i) {
        // The serial has 12 characters and the code 3, so only bytes 10 to 21 and 42 to 44 count
        // as text; the rest of both fields must be zero.
        const bool field =
            (i >= 2 && i < 10) || (i >= 10 && i < 10 + 12) || (i >= 42 && i < 45) || i == 128;
        if (!field) {
            EXPECT_EQ(r.bytes[i], 0) << i;
        }
    }
}

TEST(BoardData, TextsNeverSpillIntoTheNextField) {
    struct Case {
        const char *what;
        std::string serial;
        bool terminated;
        std::string code;
        std::string serial_field;  // all 32 bytes
        std::string code_start;
    };
    // Both are longer than their fields: the serial has 32 bytes from 10 to 41, the code 86 bytes
    // from 42 to 127.
    const std::string s40(40, 'S'), c100(100, 'c');
    const Case cases[] = {
        {"terminated serial cut to 31", s40, true, "k70", std::string(31, 'S') + '\0', "k70"},
        {"raw serial fills the field", s40, false, "k70", std::string(32, 'S'), "k70"},
        {"raw short serial is padded", "AB", false, "k72",
         std::string("AB") + std::string(30, '\0'), "k72"},
        {"long code cut to 85", "X", true, c100, std::string("X") + std::string(31, '\0'),
         std::string(85, 'c') + '\0'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Record r;
        // The kernel index at byte 128 goes in first, so a code running past its field would
        // overwrite the 9 and be caught.
        hw::BoardDataBuilder(r.bytes)
            .kern_idx(9)
            .serial(c.serial.c_str(), c.terminated)
            .code(c.code.c_str());
        EXPECT_EQ(r.text(10, 32), c.serial_field);
        EXPECT_EQ(r.text(42, c.code_start.size()), c.code_start);
        EXPECT_EQ(r.bytes[128], 9) << "the kernel index was overwritten";
    }
}

TEST(BoardData, RawCodeBytesKeepEmbeddedNulsAndStopAtTheField) {
    Record r;
    hw::BoardDataBuilder(r.bytes).code_bytes("k70\0xy", 6).kern_idx(1);
    EXPECT_EQ(r.text(42, 7), std::string("k70\0xy\0", 7));

    Record full;
    const std::string c90(90, 'z');
    // 90 bytes are cut to 86, ending at byte 127, right before the kernel index.
    hw::BoardDataBuilder(full.bytes).kern_idx(3).code_bytes(c90.data(), 90);
    EXPECT_EQ(full.text(42, 86), std::string(86, 'z'));  // no room for a NUL
    EXPECT_EQ(full.bytes[128], 3);
}

TEST(BoardData, RevisionExtremesAndNullTexts) {
    Record r;
    // 65535 gives 0xFF in both bytes whatever the CPU byte order. A null text leaves its field
    // starting with a NUL, and a null MAC is accepted.
    hw::BoardDataBuilder(r.bytes).rev(65535).serial(nullptr).code(nullptr).mac(nullptr);
    EXPECT_EQ(r.bytes[8], 0xFF);
    EXPECT_EQ(r.bytes[9], 0xFF);
    EXPECT_EQ(r.bytes[10], 0);
    EXPECT_EQ(r.bytes[42], 0);
}

}  // namespace
