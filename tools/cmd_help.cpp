// SPDX-License-Identifier: LicenseRef-Proprietary
// help, quit, exit.
#include <cstdio>

#include "hw/nearest_word.h"
#include "tools/console.h"

namespace console {
namespace {

// `help WORDS` shows the commands named WORDS: "cat", "hw vtbl" or just
// "vtbl", and "hw" for every hw command.
bool wanted(const Command &cmd, const std::string &want) {
    if (want.empty() || cmd.name == want || cmd.name == "hw " + want) return true;
    return want == "hw" && cmd.name.compare(0, 3, "hw ") == 0;
}

int help(Console &c, const CommandLine &line) {
    std::string want;
    for (size_t i = 1; i < line.words.size(); ++i) want += (i > 1 ? " " : "") + line.words[i];
    std::string text;
    for (const Command &cmd : c.commands()) {
        if (!wanted(cmd, want)) continue;
        std::string head = cmd.name + (cmd.usage.empty() ? "" : " " + cmd.usage);
        char buf[512];
        if (head.size() < 40)
            snprintf(buf, sizeof buf, "  %-40s %s\n", head.c_str(), cmd.brief.c_str());
        else
            snprintf(buf, sizeof buf, "  %s\n  %-40s %s\n", head.c_str(), "", cmd.brief.c_str());
        text += buf;
    }
    if (text.empty()) {
        std::vector<const char *> names;
        for (const Command &cmd : c.commands()) names.push_back(cmd.name.c_str());
        const char *near = hw::nearest_word(want.c_str(), names.data(), names.size());
        c.err("help: no command '" + want + "'" +
              (near ? " (did you mean '" + std::string(near) + "'?)" : ""));
        return 1;
    }
    if (want.empty())
        text =
            "Commands (quote with '...' or \"...\", separate with ';', '#' starts a comment;\n"
            "relative paths start at /sys/module/zorv_platform):\n" +
            text;
    c.out(text);
    return 0;
}

// As a shell's exit: without N the status stays the last command's.
int leave(Console &c, const CommandLine &line) {
    if (line.words.size() > 2) return usage_error(c, line.words[0]);
    if (line.words.size() == 2) {
        unsigned long long n = 0;
        if (!parse_u64(line.words[1], n) || n > 255) {
            c.err(line.words[0] + ": bad status '" + line.words[1] + "' (0 to 255)");
            return 2;
        }
        c.status = static_cast<int>(n);
    }
    c.quit_requested = true;
    return 0;
}

}  // namespace

void register_help_commands(Console &c) {
    c.add({"help", "[COMMAND]", "this list, or a command's usage ('help hw': the hw commands)",
           help});
    c.add({"quit", "[N]", "leave the console, with status N if given (also exit, Ctrl-D)", leave});
    c.add({"exit", "[N]", "leave the console, with status N if given", leave});
}

}  // namespace console
