// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl sfp and status -v with modules whose text fields hold what reads
// as the file's own lines: each field is shown as the module holds it, or
// the command says the identity cannot be read and shows no field.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hw/sfp_cage.h"
#include "sim/sim.h"
#include "support/board.h"
#include "support/zorvctl_run.h"
#include "tools/zorvctl_sim_files.h"

namespace {

using nlohmann::json;

struct Answer {
    int status;
    std::string out, err;
};

// A module's text fields, space-padded as its memory holds them.
struct Module {
    std::string vendor, part, rev, serial, date;
    uint8_t oui[3];
};

class SfpCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(s.load(), 0); }

    void seat(const Module &m) {
        std::vector<uint8_t> image(hw::kSfpIdSize, ' ');
        image[hw::kSfpConnector] = hw::kSfpConnectorLc;
        const struct {
            const std::string &text;
            size_t at, len;
        } fields[] = {{m.vendor, hw::kSfpVendorName, hw::kSfpVendorNameLen},
                      {m.part, hw::kSfpVendorPart, hw::kSfpVendorPartLen},
                      {m.rev, hw::kSfpVendorRev, hw::kSfpVendorRevLen},
                      {m.serial, hw::kSfpVendorSerial, hw::kSfpVendorSerialLen},
                      {m.date, hw::kSfpDateCode, hw::kSfpDateCodeLen}};
        for (const auto &f : fields) {
            ASSERT_LE(f.text.size(), f.len) << f.text;
            for (size_t i = 0; i < f.text.size(); ++i)
                image[f.at + i] = static_cast<uint8_t>(f.text[i]);
        }
        for (size_t i = 0; i < 3; ++i) image[hw::kSfpVendorOui + i] = m.oui[i];
        zorv_test::seat_image(s, image);
        zorv_test::cycles(s, 1);
    }

    Answer run(std::vector<const char *> args) {
        console::SimFiles files(s);
        zorv_test::StringOutput out;
        int status = zorv_test::run_zorvctl(files, out, std::move(args));
        return {status, out.out, out.err};
    }

    sim::Sim s{zorv_test::board(hw::Variant::K71)};
};

TEST_F(SfpCommand, AFieldHoldingAnotherKeysLineIsShownAsTheModuleHoldsIt) {
    // The vendor's 16 bytes hold an "oui=" line of their own.
    seat({"\noui=11-22-33\nXX", "LL-FX13", "1.0", "S1", "2401", {0xAB, 0xCD, 0xEF}});
    Answer sfp = run({"--json", "sfp", "eth5"});
    ASSERT_EQ(sfp.status, 0) << sfp.out;
    json doc = json::parse(sfp.out);
    EXPECT_EQ(doc["result"].get<std::string>(), "shown");
    EXPECT_EQ(doc["identity"]["vendor"].get<std::string>(), "\noui=11-22-33\nXX");
    EXPECT_EQ(doc["identity"]["oui"].get<std::string>(), "AB-CD-EF");
    EXPECT_EQ(doc["identity"]["part"].get<std::string>(), "LL-FX13");

    Answer text = run({"sfp", "eth5"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("vendor     \\x0aoui=11-22-33\\x0aXX\noui        AB-CD-EF\n"),
              std::string::npos)
        << text.out;
}

TEST_F(SfpCommand, TheTextTellsAWrittenEscapeFromTheByte) {
    // The part holds the four characters "\x01", the revision the byte 0x01.
    seat({"V", "\\x01", "\x01", "S", "D", {0x00, 0x17, 0x6A}});
    Answer text = run({"sfp", "eth5"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\npart       \\\\x01\nrev        \\x01\n"), std::string::npos)
        << text.out;
}

TEST_F(SfpCommand, AnIdentityThatReadsTwoWaysIsAnErrorWithNoFieldShown) {
    // Serial "S\ndate=D" and date "E", or serial "S" and date "D\ndate=E",
    // each ended by a NUL: sfp_data is the same text for both modules.
    const std::string nul(1, '\0');
    seat({"V", "P", "R", "S\ndate=D" + nul, "E" + nul, {0x00, 0x17, 0x6A}});
    const std::vector<std::vector<const char *>> commands = {{"sfp", "eth5"},
                                                             {"-v", "status", "eth5"}};
    for (const auto &words : commands) {
        std::vector<const char *> args = words;
        Answer text = run(args);
        EXPECT_EQ(text.status, 1) << words[0];
        EXPECT_EQ(text.out, "") << words[0];
        EXPECT_NE(text.err.find("eth5/sfp_data: the SFP identity reads more than one way"),
                  std::string::npos)
            << text.err;

        args.insert(args.begin(), "--json");
        Answer j = run(args);
        EXPECT_EQ(j.status, 1) << words[0];
        json doc = json::parse(j.out);
        EXPECT_EQ(doc["result"].get<std::string>(), "error") << j.out;
        EXPECT_EQ(doc["error"]["file"].get<std::string>(),
                  "/sys/module/zorv_platform/eth5/sfp_data");
        if (doc.contains("identity")) {
            EXPECT_TRUE(doc["identity"].is_null()) << j.out;
        } else {
            EXPECT_TRUE(doc["ports"].empty() || doc["ports"][0]["sfp"].is_null()) << j.out;
        }
    }
}

}  // namespace
