// SPDX-License-Identifier: LicenseRef-Proprietary
// Feeds the board console's script language any text: the console's
// tokenizer (tools/tokenizer.h), then every `hw` command it yields through
// the console's own runner of them (tools/hw_line.h) and the board models'
// shared command language (hw/command_shell.h), on a bare board of the
// fuzzed variant (ZORV_FUZZ_BOARD) with nothing else on its buses.
//
// An input is the text itself, lines and all. A file a command names
// (hw sfp insert eeprom=FILE) is FILE bytes long when FILE is a decimal
// number, else it does not exist. The board goes back to power-on before
// each input.
//
// Checks: the tokenizer either refuses the text with one of its syntax
// errors or yields commands whose words, quoted again and tokenized, come
// back unchanged, each with its source taken from the text. A `hw` command
// answers one of the shell's statuses; a failure says why in a line on the
// error stream, a success writes no error; nothing is cut to fit a buffer,
// and no word is cut at a NUL byte (the commands take C strings): such a
// word is refused as a usage error that names it.
#include <cstdint>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/command_host.h"
#include "hw/command_shell.h"
#include "tests/fuzz/fuzz_board.h"
#include "tools/hw_line.h"
#include "tools/tokenizer.h"

namespace {

constexpr const char *kSyntaxErrors[] = {
    "syntax error: no file after '>'",
    "syntax error: unexpected '>'",
    "syntax error: unterminated quoted string",
};

hw::Board g_board;

class FuzzHost final : public hw::CommandHost {
public:
    explicit FuzzHost(hw::Board &b) : CommandHost(b) {}
    long read_file(const char *path, hw::u8 *buf, hw::size_t cap) override {
        char *end = nullptr;
        const unsigned long size = std::strtoul(path, &end, 10);
        if (!*path || *end || size > (1u << 20)) return -2;
        for (hw::size_t i = 0; i < size && i < cap; ++i) buf[i] = static_cast<hw::u8>(i * 7);
        return static_cast<long>(size);
    }
    const char *error_text(long) override { return "No such file or directory"; }
};

// The word as a single-quoted shell word: a quote closes, is escaped, reopens.
std::string quoted(const std::string &w) {
    std::string out = "'";
    for (char c : w) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void check_tokens(const std::string &text, const console::TokenizeResult &r) {
    if (!r.error.empty()) {
        for (const char *e : kSyntaxErrors)
            if (r.error == e) return;
        fuzz::fail("an unknown tokenizer error: " + r.error);
    }
    for (const console::CommandLine &c : r.commands) {
        if (text.find(c.source) == std::string::npos) fuzz::fail("a source not in the text");
        std::string again;
        for (const std::string &w : c.words) again += quoted(w) + " ";
        if (c.redirect) again += "> " + quoted(c.redirect_to);
        const console::TokenizeResult r2 = console::tokenize(again);
        if (!r2.error.empty() || r2.commands.size() != 1 || r2.commands[0].words != c.words ||
            r2.commands[0].redirect != c.redirect || r2.commands[0].redirect_to != c.redirect_to)
            fuzz::fail("words quoted again do not come back: " + again);
    }
}

void check_answer(const console::CommandLine &c, const console::HwAnswer &a) {
    const int s = a.status;
    for (const std::string &w : c.words)
        if (w.find('\0') != std::string::npos &&
            (s != hw::kStatusUsage || a.err.find("NUL") == std::string::npos))
            fuzz::fail("a word with a NUL byte not refused: the commands would see it cut");
    if (s != hw::kStatusOk && s != hw::kStatusFailed && s != hw::kStatusUsage &&
        s != hw::kStatusUnknown)
        fuzz::fail("hw status " + std::to_string(s));
    if (a.cut) fuzz::fail("an answer cut to fit: " + a.err);
    if (s == hw::kStatusOk && !a.err.empty()) fuzz::fail("a success with an error: " + a.err);
    if (s != hw::kStatusOk && (a.err.empty() || a.err.back() != '\n'))
        fuzz::fail("a failure without its error line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const console::TokenizeResult r = console::tokenize(text);
    check_tokens(text, r);
    g_board.power_on(fuzz::board());
    FuzzHost host(g_board);
    hw::CommandShell shell(host);
    for (const console::CommandLine &c : r.commands)
        if (!c.words.empty() && c.words[0] == "hw")
            check_answer(c, console::run_hw_line(shell, c.words));
    return 0;
}
