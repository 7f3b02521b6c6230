// SPDX-License-Identifier: LicenseRef-Proprietary
// The strict JSON check the zorvctl fuzz target holds the --json output
// to: what it must accept, and each kind of fault it must refuse.
#include <gtest/gtest.h>

#include <string>

#include "support/json_document_check.h"

namespace {

using zorv_test::JsonDocumentCheck;

TEST(JsonDocumentCheck, AcceptsDocuments) {
    const char *const good[] = {
        "{}\n",
        " [1, -0, 2.5, -1e-3, 0E+2, true, false, null] ",
        R"({"a":{"b":["\"\\\/\b\f\n\r\t\u00e9\u00FF\ud83d\ude00"]},"c":"x"})",
        "\"caf\xc3\xa9 \xf0\x9f\x98\x80\"",
        "0",
    };
    for (const char *text : good) {
        std::string why;
        EXPECT_TRUE(JsonDocumentCheck::ok(text, &why)) << text << ": " << why;
    }
}

TEST(JsonDocumentCheck, RefusesEachFault) {
    const std::string cases[] = {
        "",
        "{} {}",
        "{\"a\":1,}",
        "[1,]",
        "{\"a\" 1}",
        "{a:1}",
        "{\"a\":1,\"a\":2}",
        "\"tab\there\"",
        std::string("\"nul\0\"", 6),
        "\"\x1f\"",
        "\"\\x41\"",
        "\"\\u00g1\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\xff\"",
        "\"\xc0\xaf\"",
        "\"\xe2\x82\"",
        "\"unterminated",
        "01",
        "1.",
        "-",
        "1e",
        "+1",
        "tru",
        "nulls",
        std::string(100, '[') + std::string(100, ']'),
    };
    for (const std::string &text : cases) EXPECT_FALSE(JsonDocumentCheck::ok(text)) << text;
}

}  // namespace
