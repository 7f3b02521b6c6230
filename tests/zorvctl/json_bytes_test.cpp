// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl --json with every byte value in the texts it passes on: an SFP
// module's identity fields, the board's serial number, a word of the command
// line and a path. Each document must parse with a strict JSON parser (one
// that refuses an unescaped control byte), and each text must come back as
// the bytes it was, as code points U+0000 to U+00FF.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hw/sfp_cage.h"
#include "sim/sim.h"
#include "support/board.h"
#include "support/zorvctl_run.h"
#include "tools/zorvctl_sim_files.h"
#include "zorvctl/tool.h"

namespace {

using nlohmann::json;

struct Answer {
    int status;
    std::string out, err;
};

Answer zorvctl_run(sim::Sim &s, std::vector<const char *> args) {
    console::SimFiles files(s);
    zorv_test::StringOutput out;
    int status = zorv_test::run_zorvctl(files, out, std::move(args));
    return {status, out.out, out.err};
}

// The document, or a failure naming where the parser stopped.
json parsed(const Answer &r) {
    EXPECT_TRUE(json::accept(r.out)) << "not valid JSON: " << r.out;
    return json::parse(r.out, nullptr, false);
}

// Bytes as the document's code points U+0000 to U+00FF, in UTF-8.
std::string as_code_points(const std::string &bytes) {
    std::string u;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            u += static_cast<char>(b);
        } else {
            u += static_cast<char>(0xC0 | b >> 6);
            u += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return u;
}

// A document's string as its bytes, compared as strings: comparing a json
// with a std::string builds a json of the string, where gcc's array-bounds
// analysis at -O2 reports a false out-of-bounds access.
std::string text_of(const json &v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::string all_bytes_from(int first) {
    std::string s;
    for (int b = first; b <= 0xFF; ++b) s += static_cast<char>(b);
    return s;
}

// The identity's text fields, where they lie in the serial-ID memory.
struct Field {
    const char *key;
    size_t at, len;
};
constexpr Field kFields[] = {{"vendor", hw::kSfpVendorName, hw::kSfpVendorNameLen},
                             {"part", hw::kSfpVendorPart, hw::kSfpVendorPartLen},
                             {"rev", hw::kSfpVendorRev, hw::kSfpVendorRevLen},
                             {"serial", hw::kSfpVendorSerial, hw::kSfpVendorSerialLen},
                             {"date", hw::kSfpDateCode, hw::kSfpDateCodeLen}};
constexpr size_t kFieldBytes = hw::kSfpVendorNameLen + hw::kSfpVendorPartLen +
                               hw::kSfpVendorRevLen + hw::kSfpVendorSerialLen + hw::kSfpDateCodeLen;

// What a field shows: its bytes up to a NUL, without the padding spaces
// at its end.
std::string shown(std::string field) {
    field = field.substr(0, field.find('\0'));
    while (!field.empty() && field.back() == ' ') field.pop_back();
    return field;
}

// Modules whose text fields hold the byte values 0x00 to 0xFF between
// them, in order; each is seated, and sfp and status -v show it.
TEST(ZorvctlJson, EveryByteOfAnSfpModulesIdentityIsEscaped) {
    sim::Sim s(zorv_test::board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    // The NUL last: it ends its field's text.
    std::string bytes = all_bytes_from(1) + std::string(1, '\0');
    for (size_t from = 0; from < bytes.size(); from += kFieldBytes) {
        std::vector<uint8_t> image(hw::kSfpIdSize, ' ');
        std::string chunk = bytes.substr(from, kFieldBytes);
        chunk.resize(kFieldBytes, 'x');
        std::vector<std::string> fields;
        size_t at = 0;
        for (const Field &f : kFields) {
            fields.push_back(chunk.substr(at, f.len));
            for (size_t i = 0; i < f.len; ++i)
                image[f.at + i] = static_cast<uint8_t>(chunk[at + i]);
            at += f.len;
        }
        // Pulled first: the monitor reads a module's memory when it is seated.
        zorv_test::pull_module(s);
        zorv_test::cycles(s, 1);
        zorv_test::seat_image(s, image);
        zorv_test::cycles(s, 1);
        const std::string where = "bytes from " + std::to_string(from);
        Answer sfp = zorvctl_run(s, {"--json", "sfp", "eth5"});
        Answer status = zorvctl_run(s, {"--json", "-v", "status", "eth5"});
        ASSERT_EQ(sfp.status, 0) << where << ": " << sfp.out;
        ASSERT_EQ(status.status, 0) << where << ": " << status.out;
        const json identities[] = {parsed(sfp)["identity"], parsed(status)["ports"][0]["sfp"]};
        for (const json &id : identities) {
            ASSERT_TRUE(id.is_object()) << where;
            for (size_t f = 0; f < fields.size(); ++f)
                EXPECT_EQ(text_of(id[kFields[f].key]), as_code_points(shown(fields[f])))
                    << where << ", " << kFields[f].key;
        }
    }
}

// Texts that reach a document's error: a word of the command line in its
// message, a path in its message and file, the board information file's
// serial number in board's answer.
TEST(ZorvctlJson, EveryByteInTheOtherTextsIsEscaped) {
    const std::string bytes = all_bytes_from(1);
    {
        sim::Sim s(zorv_test::board(hw::Variant::K71));
        ASSERT_EQ(s.load(), 0);
        json vlan = parsed(zorvctl_run(s, {"--json", "vlan", "eth2", bytes.c_str()}));
        EXPECT_EQ(text_of(vlan["error"]["message"]),
                  as_code_points("'" + bytes + "' is not a VLAN id"));
        const std::string root = "/sys/module/" + bytes.substr(0, 200);
        json status = parsed(zorvctl_run(s, {"--json", "--root", root.c_str(), "status"}));
        EXPECT_EQ(text_of(status["error"]["file"]), as_code_points(root + "/eth0/on_switch"));
    }

    // The serial's field holds 32 bytes; eight boards between them hold
    // every value but NUL and the newline that ends the file's line.
    for (size_t from = 0; from < bytes.size(); from += 32) {
        std::string serial;
        for (char b : bytes.substr(from, 32))
            if (b != '\n') serial += b;
        sim::BoardConfig config = zorv_test::board(hw::Variant::K72);
        config.serial = serial;
        config.raw_serial = serial.size() == 32;  // a full field has no NUL
        sim::Sim board(config);
        ASSERT_EQ(board.load(), 0);
        json info = parsed(zorvctl_run(board, {"--json", "board"}));
        EXPECT_EQ(text_of(info["serial"]), as_code_points(serial)) << "bytes from " << from;
    }
}

}  // namespace
