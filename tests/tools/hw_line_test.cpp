// SPDX-License-Identifier: LicenseRef-Proprietary
// The console's runner of `hw` lines: a word the commands could only see
// cut (at a NUL byte) is refused, and an error about a word of any length
// comes out whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/command_host.h"
#include "hw/command_shell.h"
#include "tools/hw_line.h"

namespace {

class BareHost final : public hw::CommandHost {
public:
    using CommandHost::CommandHost;
};

TEST(HwLine, WordsReachTheCommandsWholeOrNotAtAll) {
    static hw::Board board;
    board.power_on(hw::Variant::K71);
    BareHost host(board);
    hw::CommandShell shell(host);
    const std::string long_word(5000, '9');
    struct Case {
        const char *what;
        std::vector<std::string> words;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"a register cut at a NUL byte would read register 1",
         {"hw", "mdio", "1",
          std::string("1\0"
                      "7",
                      3)},
         hw::kStatusUsage,
         "hw: word 3 holds a NUL byte, which a command cannot take\n"},
        {"a NUL byte in the command's own word",
         {"hw", std::string("bus\0", 4)},
         hw::kStatusUsage,
         "hw: word 1 holds a NUL byte, which a command cannot take\n"},
        {"an error quoting a long word",
         {"hw", "mdio", "1", long_word},
         hw::kStatusFailed,
         "hw mdio: bad register '" + long_word + "' (0 to 31)\n"},
        {"a word of the right shape", {"hw", "mdio", "1", "1"}, hw::kStatusOk, ""},
    };
    for (const Case &c : cases) {
        const console::HwAnswer a = console::run_hw_line(shell, c.words);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.err, c.err) << c.what;
        EXPECT_FALSE(a.cut) << c.what;
    }
}

}  // namespace
