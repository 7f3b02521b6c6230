// SPDX-License-Identifier: LicenseRef-Proprietary
// One `hw` command line of the console, run by the board models' command
// language (hw/command_shell.h) into buffers that hold its whole answer.
#pragma once

#include <string>
#include <vector>

#include "hw/command_shell.h"

namespace console {

struct HwAnswer {
    int status;
    std::string out;  // the answer
    std::string err;  // an error line, newline included, or empty
    bool cut;  // the answer or the error did not fit its buffer
};

// The refusal of a line whose word holds a NUL byte (the commands take C
// strings: the word would end there), or nothing. words[0] is "hw".
std::string nul_word_refusal(const std::vector<std::string> &words);

// words[0] is "hw"; the rest are the command and its arguments.
HwAnswer run_hw_line(hw::CommandShell &shell, const std::vector<std::string> &words);

}  // namespace console
