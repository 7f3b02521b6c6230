// SPDX-License-Identifier: LicenseRef-Proprietary
// eth5/sfp_data: the module identity rendered from the monitor's copy,
// field by field, with no bus access of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sfp_cage.h"

namespace {

using namespace zorv_test;

TEST_F(Cage, EmptyCageRendersTheZeroCopy) {
    long rc = 0;
    const std::string text = s.cat(kRoot + "eth5/sfp_data", &rc);
    EXPECT_EQ(text, kEmptyCageText);
    EXPECT_EQ(text.size(), 64u);
}

TEST_F(Cage, ModuleDumpsRenderExactly) {
    const struct {
        const std::vector<uint8_t> &dump;
        const std::string &text;
    } cases[] = {{kGigabitDump, kGigabitText}, {kFastDump, kFastText}};
    for (const auto &c : cases) {
        seat_image(s, c.dump);
        cycles(s, 1);
        EXPECT_EQ(data(), c.text);
        pull_module(s);
        cycles(s, 1);
        EXPECT_EQ(data(), kEmptyCageText);
    }
}

// Reading renders the copy: no bus access at all.
TEST_F(Cage, ReadingMakesNoBusAccess) {
    seat_image(s, kGigabitDump);
    cycles(s, 1);
    BusRecorder rec(s);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(data(), kGigabitText);
    EXPECT_TRUE(rec.all().empty());
}

// A 96-byte image with every byte outside the seven fields set to '#',
// so any byte that leaks into the text shows.
std::vector<uint8_t> fenced_image() {
    std::vector<uint8_t> m(96, '#');
    auto put = [&](size_t at, const std::string &t) {
        for (size_t i = 0; i < t.size(); ++i) m[at + i] = static_cast<uint8_t>(t[i]);
    };
    m[2] = 7;
    put(20, "ABCDEFGHIJKLMNOP");
    m[37] = 0x0A;
    m[38] = 0x1B;
    m[39] = 0xC2;
    put(40, "PART-0123456789Z");
    put(56, "A1  ");
    put(68, "SERIAL9876543210");
    put(84, "20240229");
    return m;
}

TEST_F(Cage, FullFieldsPrintAllTheirBytesAndNothingAround) {
    seat_image(s, fenced_image());
    cycles(s, 1);
    EXPECT_EQ(data(),
              "connector=LC\n"
              "vendor=ABCDEFGHIJKLMNOP\n"
              "oui=0A-1B-C2\n"
              "part=PART-0123456789Z\n"
              "rev=A1  \n"
              "serial=SERIAL9876543210\n"
              "date=20240229\n");
}

TEST_F(Cage, EmbeddedNulEndsTheField) {
    std::vector<uint8_t> m = fenced_image();
    m[25] = 0;  // vendor: five characters
    m[56] = 0;  // rev: empty
    m[91] = 0;  // date: the last byte
    seat_image(s, m);
    cycles(s, 1);
    const std::string text = data();
    EXPECT_NE(text.find("\nvendor=ABCDE\noui="), std::string::npos) << text;
    EXPECT_NE(text.find("\nrev=\nserial="), std::string::npos) << text;
    EXPECT_NE(text.find("\ndate=2024022\n"), std::string::npos) << text;
}

TEST_F(Cage, ConnectorCodes) {
    const struct {
        uint8_t code;
        const char *name;
    } cases[] = {{0, "Unknown"}, {1, "SC"},      {2, "Unknown"},  {6, "Unknown"},
                 {7, "LC"},      {8, "Unknown"}, {255, "Unknown"}};
    for (const auto &c : cases) {
        std::vector<uint8_t> m(96, 0);
        m[2] = c.code;
        seat_image(s, m);
        cycles(s, 1);
        EXPECT_EQ(data().substr(0, data().find('\n')), std::string("connector=") + c.name)
            << int(c.code);
        pull_module(s);
        cycles(s, 1);
    }
}

}  // namespace
