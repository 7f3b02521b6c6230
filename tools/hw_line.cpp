// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/hw_line.h"

namespace console {

namespace {

// Large enough for the longest answer: every upd_eth_stats call the driver
// keeps.
constexpr size_t kAnswerSize = 512 * 1024;
// An error line is a short text around at most a few of the words; with
// room for all of them it is never cut, however long a script's word.
constexpr size_t kErrorSize = 1024;

}  // namespace

std::string nul_word_refusal(const std::vector<std::string> &words) {
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].find('\0') != std::string::npos)
            return "hw: word " + std::to_string(i) +
                   " holds a NUL byte, which a command cannot take\n";
    return "";
}

HwAnswer run_hw_line(hw::CommandShell &shell, const std::vector<std::string> &words) {
    const std::string refusal = nul_word_refusal(words);
    if (!refusal.empty()) return {hw::kStatusUsage, "", refusal, false};
    std::vector<const char *> argv;
    size_t text = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        argv.push_back(words[i].c_str());
        text += words[i].size();
    }
    // Kept from one command to the next: the console runs one at a time.
    static std::vector<char> answer, error;
    if (answer.size() < kAnswerSize + text) answer.resize(kAnswerSize + text);
    if (error.size() < kErrorSize + text) error.resize(kErrorSize + text);
    hw::TextBuffer out(answer.data(), answer.size());
    hw::TextBuffer err(error.data(), error.size());
    const int status = shell.run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, std::string(out.text(), out.length()), std::string(err.text(), err.length()),
            out.truncated() || err.truncated()};
}

}  // namespace console
