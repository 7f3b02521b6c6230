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
//
// Then every command runs through the whole console (tools/console.h,
// every command registered, -x on) over a kernel whose every answer is
// made of the input's bytes: file texts, directory entries, log lines, the
// module record, ioctl results, trace lines; hw lines go to the board
// above. Check: no byte below 0x20 or above 0x7E reaches standard output or
// standard error raw through the console's own messages and readouts (a
// line end between the lines of a readout aside). Showing a file as it is
// (cat, tree) and printing its words (echo) are those commands' job.
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/command_host.h"
#include "hw/command_shell.h"
#include "tests/fuzz/fuzz_board.h"
#include "tools/backend.h"
#include "tools/console.h"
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

// Pages of user memory, each mapped as a whole.
class FuzzMemory final : public console::UserMemory {
public:
    uint32_t map(uint32_t size) override {
        const uint32_t at = next_;
        next_ += (size + 0xFFF) & ~0xFFFu;
        pages_[at] = std::vector<uint8_t>(size);
        return at;
    }
    void unmap(uint32_t addr) override { pages_.erase(addr); }
    bool poke(uint32_t addr, const void *src, uint32_t n) override {
        uint8_t *p = at(addr, n);
        if (p) std::memcpy(p, src, n);
        return p != nullptr;
    }
    bool peek(uint32_t addr, void *dst, uint32_t n) const override {
        const uint8_t *p = const_cast<FuzzMemory *>(this)->at(addr, n);
        if (p) std::memcpy(dst, p, n);
        return p != nullptr;
    }

private:
    uint8_t *at(uint32_t addr, uint32_t n) {
        for (auto &pg : pages_)
            if (addr >= pg.first && addr - pg.first + uint64_t{n} <= pg.second.size())
                return pg.second.data() + (addr - pg.first);
        return nullptr;
    }
    uint32_t next_ = 0x10000;
    std::map<uint32_t, std::vector<uint8_t>> pages_;
};

// A kernel that answers with the input's bytes wherever it answers text.
class FuzzBackend final : public console::Backend {
public:
    FuzzBackend(const std::string &bytes, hw::CommandShell &shell) : bytes_(bytes), shell_(shell) {}

    int load() override { return loaded_ ? -EEXIST : (loaded_ = true, 0); }
    int unload() override { return loaded_ ? (loaded_ = false, 0) : -ENOENT; }
    bool loaded() override { return loaded_; }
    console::ModuleInfo modinfo() override { return {bytes_, bytes_, bytes_, bytes_, {bytes_}}; }

    std::string cat(const std::string &path, long *rc) override {
        *rc = missing(path) ? -ENOENT : 0;
        return *rc ? "" : bytes_;
    }
    long write(const std::string &path, const std::string &data) override {
        if (missing(path)) return -EACCES;
        bytes_ = data;  // what the log and the files give from now on
        return static_cast<long>(data.size());
    }
    bool exists(const std::string &path) override { return !missing(path); }
    bool is_dir(const std::string &path) override { return path.size() % 2 == 0; }
    std::vector<console::DirEntry> ls(const std::string &dir) override {
        std::vector<console::DirEntry> entries{{bytes_, false, 0644}};
        // Three levels deep at most: tree walks every directory listed.
        if (dir.size() < 40) entries.push_back({"d", true, 0755});
        return entries;
    }

    int mknod(const std::string &, unsigned, unsigned) override { return 0; }
    int open(const std::string &path) override { return missing(path) ? -ENOENT : 3; }
    long ioctl(int, unsigned cmd, uint32_t) override { return -static_cast<long>(cmd % 140); }
    int close(int) override { return 0; }
    console::UserMemory &user() override { return memory_; }

    void sleep_ms(uint64_t) override {}
    void tick(uint64_t) override {}

    std::vector<console::LogLine> dmesg() override { return {{6, bytes_}, {-1, bytes_}}; }
    void dmesg_clear() override {}

    console::HwAnswer run_hw(const std::vector<std::string> &words) override {
        if (trace_) trace_(bytes_ + "\n");
        return console::run_hw_line(shell_, words);
    }
    void set_trace(std::function<void(const std::string &line)> sink) override {
        trace_ = std::move(sink);
    }

private:
    // A path of the input that holds an 'm' is not there.
    static bool missing(const std::string &path) { return path.find('m', 5) != std::string::npos; }

    std::string bytes_;
    hw::CommandShell &shell_;
    bool loaded_ = true;
    FuzzMemory memory_;
    std::function<void(const std::string &)> trace_;
};

// The commands whose output is the text they show as it is.
bool shows_as_is(const std::string &command) {
    return command == "cat" || command == "tree" || command == "echo";
}

void check_console(const std::string &text, const console::TokenizeResult &r,
                   hw::CommandShell &shell) {
    console::Console c(std::unique_ptr<console::Backend>(new FuzzBackend(text, shell)));
    console::register_all_commands(c);
    c.echo_commands = true;
    std::string running;  // the command running
    bool echo_line = false;  // the next write is its -x line, the console's own
    c.set_sink([&](int, const std::string &bytes) {
        const bool own = echo_line || !shows_as_is(running);
        echo_line = false;
        if (!own) return;
        for (unsigned char ch : bytes)
            if ((ch < 0x20 && ch != '\n') || ch > 0x7E)
                fuzz::fail("a raw byte " + std::to_string(ch) + " in the console's own text of '" +
                           running + "': " + bytes);
    });
    for (const console::CommandLine &line : r.commands) {
        running = line.words.empty() ? "" : line.words[0];
        echo_line = c.echo_commands;
        c.run(line);
        if (c.quit_requested) break;
    }
    c.set_trace(false);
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
    g_board.power_on(fuzz::board());
    check_console(text, r, shell);
    return 0;
}
