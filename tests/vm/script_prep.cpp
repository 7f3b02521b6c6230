// SPDX-License-Identifier: LicenseRef-Proprietary
// Turns a console script into the lines tests/vm/console.sh runs in the VM.
// The console's own tokenizer splits and unquotes every command, so a
// script means the same in both worlds; each command becomes one shell line
// with its words quoted for sh:
//   _x 'SOURCE'; _cmd 'WORD'...          a command (_x prints it under -x)
//   _x 'SOURCE'; _to 'FILE' 'WORD'...    one with "> FILE"
//   _syntax 'TEXT'                       a line the console cannot parse
// A line ending in a backslash continues on the next, as in the console.
//   script-prep < SCRIPT > SHELL-LINES
//   script-prep -c < COMMANDS > SHELL-LINES   (one text, as zorv-sim -c)
//   script-prep --options < TEXT > WORDS     (a script's "# zorv-sim:" options,
//                                             one word a line; an empty one stays)
#include <iostream>
#include <iterator>
#include <string>

#include "tools/tokenizer.h"

namespace {

std::string quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void emit(const std::string &text) {
    console::TokenizeResult parsed = console::tokenize(text);
    if (!parsed.error.empty()) {
        std::cout << "_syntax " << quote("sh: " + parsed.error) << "\n";
        return;
    }
    for (const console::CommandLine &c : parsed.commands) {
        std::string line = "_x " + quote(c.source) + "; ";
        line += c.redirect ? "_to " + quote(c.redirect_to) : std::string("_cmd");
        for (const std::string &w : c.words) line += " " + quote(w);
        std::cout << line << "\n";
    }
}

}  // namespace

// The words of an options text, split and unquoted as the console splits a
// command, so `--serial ""` is two words as it is on a command line.
int print_words(const std::string &text) {
    console::TokenizeResult parsed = console::tokenize(text);
    if (!parsed.error.empty()) {
        std::cerr << "script-prep: options: " << parsed.error << "\n";
        return 1;
    }
    for (const console::CommandLine &c : parsed.commands)
        for (const std::string &w : c.words) std::cout << w << "\n";
    return 0;
}

int main(int argc, char **argv) {
    std::string line, pending;
    if (argc == 2 && std::string(argv[1]) == "--options") {
        std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
        return print_words(text);
    }
    if (argc == 2 && std::string(argv[1]) == "-c") {
        std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
        emit(text);
        return 0;
    }
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continue;
        }
        emit(pending + line);
        pending.clear();
    }
    if (!pending.empty()) emit(pending);
    return 0;
}
