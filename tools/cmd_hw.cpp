// SPDX-License-Identifier: LicenseRef-Proprietary
// trace, and the `hw` commands: the board seen from the hardware side,
// bypassing the module. The commands themselves are the board models' own
// command language (hw/command_shell.h), which the in-kernel board model
// answers as well; the console lends it its simulated kernel.
#include "hw/command_shell.h"
#include "tools/console.h"
#include "tools/hw_line.h"

namespace console {
namespace {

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
    HwAnswer a = c.backend().run_hw(line.words);
    if (!a.out.empty()) c.out(a.out);
    if (!a.err.empty()) {
        if (a.err.back() == '\n') a.err.pop_back();
        c.err(a.err);
    }
    if (a.cut) {
        c.err("hw: the answer was cut: it does not fit the console's buffer");
        return hw::kStatusFailed;
    }
    return a.status;
}

void register_hw_commands(Console &c) {
    c.add({"trace", "on|off", "print every bus access as it happens", trace});
    for (size_t i = 0; i < hw::kHwCommandCount; ++i) {
        const hw::CommandInfo &info = hw::kHwCommands[i];
        c.add({std::string("hw ") + info.name, info.usage, info.brief, run_hw_command});
    }
}

}  // namespace console
