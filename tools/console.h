// SPDX-License-Identifier: LicenseRef-Proprietary
// The board console: one simulated board, the module loaded into its kernel,
// and a table of commands that drive it the way a user on the board would.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/backend.h"
#include "tools/tokenizer.h"

namespace console {

class Console;

// A command gets its words (words[0] is its name, or "hw" for the hardware
// commands) and the redirection, and returns a shell-like exit status.
using CommandFn = std::function<int(Console &, const CommandLine &)>;

struct Command {
    std::string name;  // "cat", or "hw bus" for a hardware sub-command
    std::string usage;  // the arguments, for help
    std::string brief;  // one line for help
    CommandFn run;
};

class Console {
public:
    explicit Console(std::unique_ptr<Backend> backend);
    ~Console();

    Backend &backend() { return *backend_; }

    // Output: stdout for results, stderr for errors ("cat: PATH: reason").
    // The console's own readouts and messages print every byte outside
    // printable ASCII, and the backslash, escaped (tools/printable.h): out
    // keeps the line ends of its lines, err is one line (a newline is
    // added). The _as_is forms are for what is shown as it is: a file by
    // cat and tree, echo's words, zorvctl's text (in that form already).
    void out(const std::string &text);
    void err(const std::string &text);
    void errno_err(const std::string &prefix, long negative_errno);
    void out_as_is(const std::string &text);
    void err_as_is(const std::string &text);  // a newline is added

    // Where the output goes: stdout (1) and stderr (2) unless a sink is
    // set, which then gets every write (from any thread, one at a time).
    using Sink = std::function<void(int stream, const std::string &bytes)>;
    void set_sink(Sink sink) { sink_ = std::move(sink); }

    void add(Command command);
    const std::vector<Command> &commands() const { return table_; }

    // Runs one parsed command; returns its status.
    int run(const CommandLine &line);
    // Runs a whole text (one line or a -c argument); false after `quit`,
    // or after a failing command when stop_on_failure is set.
    bool run_text(const std::string &text);

    bool echo_commands = false;  // -x: print "+ command" before each
    bool stop_on_failure = false;  // -e: stop at the first command that fails
    // The status of the last command run, as a shell's $?: the console's
    // exit status. quit and exit leave it as it was.
    int status = 0;

    // Device nodes made with mknod (the kernel's listing does not tell a
    // node from a file): path -> major, minor.
    std::map<std::string, std::pair<unsigned, unsigned>> nodes;
    bool quit_requested = false;

    // Bus trace of every access as it happens.
    void set_trace(bool on);
    bool trace() const { return trace_; }

private:
    std::unique_ptr<Backend> backend_;
    std::vector<Command> table_;
    std::map<std::string, size_t> index_;
    Sink sink_;
    bool trace_ = false;
};

// Shared helpers for the command files.
std::string strerror_text(long negative_errno);
bool parse_u64(const std::string &text, unsigned long long &value);  // decimal or 0x hex
bool parse_u32(const std::string &text, unsigned &value);
std::string hex(unsigned long long value, int digits);
int usage_error(Console &c, const Command &cmd);
int usage_error(Console &c, const std::string &name);

// Each command group registers its commands.
void register_module_commands(Console &c);
void register_fs_commands(Console &c);
void register_time_commands(Console &c);
void register_hw_commands(Console &c);  // trace and the hw commands
// A line beginning with "hw", run by the board models' command language.
int run_hw_command(Console &c, const CommandLine &line);
void register_boardctl_commands(Console &c);
void register_zorvctl_command(Console &c);
void register_help_commands(Console &c);
// Every command group, in the order help lists them.
void register_all_commands(Console &c);

}  // namespace console
