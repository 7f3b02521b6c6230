// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "hw/nearest_word.h"
#include "tools/printable.h"

namespace console {
namespace {

// Trace lines come from the monitor thread as well as from the console.
std::mutex g_output_mutex;

}  // namespace

void register_all_commands(Console &c) {
    register_module_commands(c);
    register_fs_commands(c);
    register_time_commands(c);
    register_hw_commands(c);
    register_boardctl_commands(c);
    register_zorvctl_command(c);
    register_help_commands(c);
}

Console::Console(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

// Members are destroyed in reverse order, sink_ before backend_, so a trace callback left in place
// could call out() on a console already half gone.
Console::~Console() { backend_->set_trace(nullptr); }

void Console::set_trace(bool on) {
    trace_ = on;
    if (on)
        backend_->set_trace([this](const std::string &line) { out(line); });
    else
        backend_->set_trace(nullptr);
}

void Console::out_as_is(const std::string &text) {
    // What the trace kept comes first: it happened before this was printed.
    backend_->flush_trace();
    // Locked only after the flush: kept trace lines come back through out() into this function,
    // and one thread must not lock a std::mutex twice.
    std::lock_guard<std::mutex> guard(g_output_mutex);
    // The sink runs with the mutex held, so it must not print through the console itself.
    if (sink_) return sink_(1, text);
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

void Console::err_as_is(const std::string &text) {
    backend_->flush_trace();
    std::lock_guard<std::mutex> guard(g_output_mutex);
    if (sink_) return sink_(2, text + "\n");
    // Earlier results leave stdout's buffer first, which keeps the order when both streams go to
    // one place.
    fflush(stdout);
    fwrite(text.data(), 1, text.size(), stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

void Console::out(const std::string &text) { out_as_is(printable_lines(text)); }
void Console::err(const std::string &text) { err_as_is(printable(text)); }

void Console::errno_err(const std::string &prefix, long negative_errno) {
    err(prefix + ": " + strerror_text(negative_errno));
}

void Console::add(Command command) {
    // Must come before the push_back: the size is the new entry's position, and the name is moved
    // away after it. With a repeated name the later command is the one found, though both stay in
    // the table.
    index_[command.name] = table_.size();
    table_.push_back(std::move(command));
}

// Leaves the status field alone; run_text stores the result there. The statuses made here are a
// shell's: 2 for a line that cannot run, 127 for a command not found.
int Console::run(const CommandLine &line) {
    if (echo_commands) out("+ " + line.source + "\n");
    if (line.words.empty()) {
        err("sh: syntax error: no command before '>'");
        return 2;
    }
    std::string name = line.words[0];
    // "hw bus" is tried as a two-word name first; if the table has none, the name stays "hw" and
    // the line goes to run_hw_command below, unless "hw" itself is registered.
    if (name == "hw" && line.words.size() > 1) {
        auto sub = index_.find("hw " + line.words[1]);
        if (sub != index_.end()) name = sub->first;
    }
    auto it = index_.find(name);
    if (it == index_.end()) {
        if (name == "hw") return run_hw_command(*this, line);  // it has its own words for this
        // The pointers refer to names inside table_, which must not change until nearest_word is
        // done. A single "hw" stands for the sub-commands.
        std::vector<const char *> names;
        for (const Command &cmd : table_)
            if (cmd.name.compare(0, 3, "hw ") != 0) names.push_back(cmd.name.c_str());
        names.push_back("hw");
        const char *near = hw::nearest_word(name.c_str(), names.data(), names.size());
        err("sh: " + name + ": not found (" +
            (near ? "did you mean '" + std::string(near) + "'? " : "") +
            "help lists the commands)");
        return 127;
    }
    // A command must not call add() while it runs: a growing table_ would move the entry being
    // run.
    const Command &cmd = table_[it->second];
    // Checked here once, so the other commands need not look at the redirection.
    if (line.redirect && cmd.name != "echo") {
        err("sh: " + cmd.name + ": output redirection is for echo only");
        return 2;
    }
    const int st = cmd.run(*this, line);
    backend_->flush_trace();  // the accesses of a command that printed nothing after them
    return st;
}

bool Console::run_text(const std::string &text) {
    // The whole text is tokenized before anything runs, so a syntax error at its end also stops
    // the commands before it.
    TokenizeResult parsed = tokenize(text);
    if (!parsed.error.empty()) {
        err("sh: " + parsed.error);
        status = 2;  // a shell's status for a syntax error
        return !stop_on_failure;
    }
    for (const CommandLine &line : parsed.commands) {
        const int st = run(line);
        // Tested before st is stored: when quit follows a command that returned 1, the status
        // stays 1.
        if (quit_requested) return false;
        status = st;
        if (stop_on_failure && status != 0) return false;
    }
    return true;
}

std::string strerror_text(long negative_errno) {
    // Takes the kernel's sign: -ENOENT is turned back into ENOENT before the lookup.
    return std::strerror(static_cast<int>(-negative_errno));
}

bool parse_u64(const std::string &text, unsigned long long &value) {
    // strtoull would take a sign or a leading space, and turn "-1" into the largest value.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    errno = 0;
    char *end = nullptr;
    // The base is chosen here because base 0 would read "010" as octal 8; here it is 10. A bare
    // "0x" is read as decimal and fails at the x.
    bool is_hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    value = std::strtoull(text.c_str(), &end, is_hex ? 16 : 10);
    // errno catches overflow, and *end catches trailing text such as "12k". On failure value may
    // already have been overwritten.
    return errno == 0 && end && *end == '\0';
}

bool parse_u32(const std::string &text, unsigned &value) {
    unsigned long long v;
    // Unlike parse_u64, a failure here leaves value untouched.
    if (!parse_u64(text, v) || v > 0xFFFFFFFFull) return false;
    value = static_cast<unsigned>(v);
    return true;
}

std::string hex(unsigned long long value, int digits) {
    char buf[32];
    // digits is a least width, not a limit: with 4, 0x1f prints as 0x001f and 0x12345 in full.
    snprintf(buf, sizeof buf, "0x%0*llx", digits, value);
    return buf;
}

int usage_error(Console &c, const Command &cmd) {
    c.err("usage: " + cmd.name + (cmd.usage.empty() ? "" : " " + cmd.usage));
    return 2;
}

// For handlers, which know only their name: the usage text comes from the table, or is the bare
// name if no entry matches.
int usage_error(Console &c, const std::string &name) {
    for (const Command &cmd : c.commands())
        if (cmd.name == name) return usage_error(c, cmd);
    c.err("usage: " + name);
    return 2;
}

}  // namespace console
