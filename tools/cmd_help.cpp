// SPDX-License-Identifier: LicenseRef-Proprietary
// help, quit.
#include <cstdio>

#include "tools/console.h"

namespace console {
namespace {

// Prints the command table held by Console, whole or for one command, and ends the console by
// raising quit_requested, which quit and exit share as one handler. What help can show is whatever
// has been registered through Console::add.
int help(Console &c, const CommandLine &line) {
    std::string text;
    bool found = false;
    for (const Command &cmd : c.commands()) {
        if (line.words.size() > 1) {
            // The remaining words are joined with single spaces, so "help hw bus" looks for "hw
            // bus"; "help bus" finds the same entry through the "hw " prefix below.
            std::string want = line.words[1];
            for (size_t i = 2; i < line.words.size(); ++i) want += " " + line.words[i];
            if (cmd.name != want && cmd.name != "hw " + want) continue;
        }
        found = true;
        std::string head = cmd.name + (cmd.usage.empty() ? "" : " " + cmd.usage);
        char buf[512];
        // A head of 40 characters or more would push the brief out of its column, so the brief
        // then goes on a padded second line.
        if (head.size() < 40)
            snprintf(buf, sizeof buf, "  %-40s %s\n", head.c_str(), cmd.brief.c_str());
        else
            snprintf(buf, sizeof buf, "  %s\n  %-40s %s\n", head.c_str(), "", cmd.brief.c_str());
        text += buf;
    }
    if (!found) {
        c.err("help: no command '" + line.words[1] + "'");
        return 1;
    }
    if (line.words.size() == 1)
        text =
            "Commands (quote with '...' or \"...\", separate with ';', '#' starts a comment;\n"
            "relative paths start at /sys/module/zorv_platform):\n" +
            text;
    c.out(text);
    return 0;
}

int quit(Console &c, const CommandLine &line) {
    if (line.words.size() != 1) return usage_error(c, "quit");
    c.quit_requested = true;
    return 0;
}

}  // namespace

void register_help_commands(Console &c) {
    c.add({"help", "[COMMAND]", "this list", help});
    c.add({"quit", "", "leave the console (also exit, Ctrl-D)", quit});
    c.add({"exit", "", "leave the console", quit});
}

}  // namespace console
