// SPDX-License-Identifier: LicenseRef-Proprietary
// Splits console input into commands the way a small shell would: words
// separated by blanks, single and double quotes, backslash escapes, ';' and
// newlines between commands, '#' comments and '>' / '>>' output redirection.
#pragma once

#include <string>
#include <vector>

namespace console {

struct CommandLine {
    std::vector<std::string> words;
    std::string source;  // the command's own text, as typed (for -x)
    bool redirect = false;  // '>' or '>>' was given
    std::string redirect_to;  // its target
};

struct TokenizeResult {
    std::vector<CommandLine> commands;
    std::string error;  // empty when the text parsed
};

TokenizeResult tokenize(const std::string &text);

}  // namespace console
