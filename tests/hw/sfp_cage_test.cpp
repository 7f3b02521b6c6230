// SPDX-License-Identifier: LicenseRef-Proprietary
// The SFP cage model: the module memory its builder lays out and the images
// it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hw/sfp_cage.h"

namespace {

using namespace hw;

// Checks the module memory at both ends: sfp_build_a0h() lays fields out at fixed offsets with two
// checksums, and the cage serves a raw image byte by byte. Reads succeed only while a module is
// seated, whether it leaves by remove() or by a scheduled pull.
TEST(SfpModel, FieldsBuildAConsistentMemory) {
    SfpModuleFields f;
    // Longer than its 16-byte field, so it is cut there; shorter strings are padded with spaces,
    // not terminated.
    f.vendor = "A VENDOR NAME THAT IS TOO LONG";
    f.oui[0] = 0x0A;
    f.oui[1] = 0x1B;
    f.oui[2] = 0xC2;
    f.part = "P1";
    f.rev = "A1";
    f.serial = "S";
    f.date = "201215";
    f.connector = kSfpConnectorSc;
    f.nominal_rate = kSfpRate100M;
    u8 m[kSfpA0Size];
    sfp_build_a0h(f, m);
    EXPECT_EQ(m[0], 0x03);
    EXPECT_EQ(m[2], kSfpConnectorSc);
    EXPECT_EQ(m[12], kSfpRate100M);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 20), 16), "A VENDOR NAME TH");
    EXPECT_EQ(m[37], 0x0A);
    EXPECT_EQ(m[39], 0xC2);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 40), 16), "P1              ");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 56), 4), "A1  ");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m + 84), 8), "201215  ");
    u8 base = 0, ext = 0;
    // Each checksum is the low byte of a sum: 0xFF + 0x03 gives 0x02. Byte 63 covers 0 to 62, byte
    // 95 covers 64 to 94.
    for (int i = 0; i < 63; ++i) base = static_cast<u8>(base + m[i]);
    for (int i = 64; i < 95; ++i) ext = static_cast<u8>(ext + m[i]);
    EXPECT_EQ(m[63], base);
    EXPECT_EQ(m[95], ext);
}

TEST(SfpModel, ImagesOf96Or256BytesOnly) {
    SfpCage cage;
    cage.power_on();
    u8 v = 0;
    EXPECT_FALSE(cage.read_byte(0, &v));  // empty: no acknowledge
    std::vector<u8> img(256);
    // Differs at every offset, and byte 96 is 0x3A, so the zero expected there cannot come from
    // the buffer.
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i ^ 0x5A);
    // 257 exceeds the buffer, so the size has to be refused before the data is read.
    for (size_t bad : {0u, 95u, 97u, 128u, 255u, 257u}) {
        EXPECT_FALSE(cage.insert_image(img.data(), bad)) << bad;
        EXPECT_FALSE(cage.seated());
    }
    ASSERT_TRUE(cage.insert_image(img.data(), 96));
    ASSERT_TRUE(cage.read_byte(95, &v));
    EXPECT_EQ(v, img[95]);
    ASSERT_TRUE(cage.read_byte(96, &v));
    EXPECT_EQ(v, 0);  // past a 96-byte image
    // Replaces the seated module without a remove() first.
    ASSERT_TRUE(cage.insert_image(img.data(), 256));
    ASSERT_TRUE(cage.read_byte(200, &v));
    EXPECT_EQ(v, img[200]);
    cage.remove();
    EXPECT_FALSE(cage.read_byte(0, &v));
    EXPECT_EQ(cage.nominal_rate(), 0);
}

// A module pulled mid-read answers exactly the reads asked for, then the
// cage is empty; a removal drops a pending pull.
TEST(SfpModel, PulledAfterGivenReads) {
    SfpCage cage;
    cage.power_on();
    std::vector<u8> img(96, 0x41);
    ASSERT_TRUE(cage.insert_image(img.data(), img.size()));
    cage.pull_after_reads(3);
    u8 v = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cage.read_byte(static_cast<u32>(i), &v)) << i;
        EXPECT_EQ(v, 0x41);
    }
    // The third read still succeeds and empties the cage; no fourth read is needed to trigger it.
    EXPECT_FALSE(cage.seated());
    EXPECT_FALSE(cage.read_byte(3, &v));

    ASSERT_TRUE(cage.insert_image(img.data(), img.size()));
    cage.pull_after_reads(1);
    cage.remove();
    ASSERT_TRUE(cage.insert_image(img.data(), img.size()));
    // Five reads outlast the pull set for one, so a leftover count would fail the second.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(cage.read_byte(0, &v)) << i;
}

}  // namespace
