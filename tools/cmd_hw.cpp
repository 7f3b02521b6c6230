// SPDX-License-Identifier: LicenseRef-Proprietary
// trace, and the `hw` commands: the board seen from the hardware side,
// bypassing the module. The commands themselves are the board models' own
// command language (hw/command_shell.h), which the in-kernel board model
// answers as well; the console lends it its simulated kernel.
#include <cstdio>
#include <vector>

#include "hw/command_shell.h"
#include "tools/console.h"

namespace console {
namespace {

// Large enough for the longest answer: every upd_eth_stats call the driver
// keeps.
constexpr size_t kAnswerSize = 512 * 1024;
constexpr size_t kErrorSize = 1024;

int trace(Console &c, const CommandLine &line) {
    if (line.words.size() == 1) {
        c.out(std::string("trace ") + (c.trace() ? "on" : "off") + "\n");
        return 0;
    }
    if (line.words.size() != 2 || (line.words[1] != "on" && line.words[1] != "off"))
        return usage_error(c, "trace");
    c.set_trace(line.words[1] == "on");
    return 0;
}

}  // namespace

int run_hw_command(Console &c, const CommandLine &line) {
    std::vector<const char *> argv;
    for (size_t i = 1; i < line.words.size(); ++i) argv.push_back(line.words[i].c_str());
    static std::vector<char> answer(kAnswerSize);
    char error[kErrorSize];
    hw::TextBuffer out(answer.data(), answer.size());
    hw::TextBuffer err(error, sizeof error);
    int status = c.hw_shell().run(static_cast<int>(argv.size()), argv.data(), out, err);
    if (out.length()) c.out(std::string(out.text(), out.length()));
    if (err.length()) {
        std::string text(err.text(), err.length());
        if (text.back() == '\n') text.pop_back();
        c.err(text);
    }
    return status;
}

void register_hw_commands(Console &c) {
    c.add({"trace", "on|off", "print every bus access as it happens", trace});
    for (size_t i = 0; i < hw::kHwCommandCount; ++i) {
        const hw::CommandInfo &info = hw::kHwCommands[i];
        c.add({std::string("hw ") + info.name, info.usage, info.brief, run_hw_command});
    }
}

}  // namespace console
