// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tools/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "hw/nearest_word.h"
#include "tools/printable.h"

#include "hw/access_line.h"

namespace console {
namespace {

// Trace lines come from the monitor thread as well as from the console.
std::mutex g_output_mutex;

// Accesses the console makes itself are neither traced nor counted.
thread_local bool t_console_access = false;

}  // namespace

// The simulated kernel around the console's board, for the hw commands.
class ConsoleHost final : public hw::CommandHost {
public:
    explicit ConsoleHost(sim::Sim &sim) : CommandHost(sim.board_unlocked()), sim_(sim) {}

    void with_board(BoardFn fn, void *ctx) override {
        sim_.with_board([&](hw::Board &b) {
            t_console_access = true;
            fn(b, ctx);
            t_console_access = false;
        });
    }
    hw::u64 busy_delay_ns() override { return sim_.busy_delay_ns(); }
    hw::u64 longest_irq_off_ns() override { return sim_.longest_irq_off_ns(); }
    void reset_time_stats() override { sim_.reset_time_stats(); }

    bool netdev_exists(const char *name) override { return sim_.netdev_exists(name); }
    bool netdev_carrier(const char *name) override { return sim_.netdev_carrier(name); }
    long netdev_add(const char *name, bool running) override {
        sim_.netdev_add(name, running);
        return 0;
    }
    void netdev_remove(const char *name) override { sim_.netdev_remove(name); }
    long netdev_set_running(const char *name, bool running) override {
        sim_.netdev_set_running(name, running);
        return 0;
    }

    bool hooks_installed() override { return sim_.hooks_installed(); }
    int call_is_switch0_member(hw::u32 port) override { return sim_.call_is_switch0_member(port); }
    int call_get_switch0_pvid() override { return sim_.call_get_switch0_pvid(); }

    long read_file(const char *path, hw::u8 *buf, hw::size_t cap) override {
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) return errno ? -errno : -EIO;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        memcpy(buf, bytes.data(), bytes.size() < cap ? bytes.size() : cap);
        return static_cast<long>(bytes.size());
    }
    const char *error_text(long negative_errno) override {
        return std::strerror(static_cast<int>(-negative_errno));
    }

private:
    sim::Sim &sim_;
};

Console::Console(const sim::BoardConfig &config)
    : sim_(new sim::Sim(config)),
      hw_host_(new ConsoleHost(*sim_)),
      hw_shell_(new hw::CommandShell(*hw_host_)) {}

Console::~Console() { sim_->set_trace(nullptr); }

void Console::set_trace(bool on) {
    trace_ = on;
    if (on)
        sim_->set_trace([this](const hw::Access &a) { trace_access(a); });
    else
        sim_->set_trace(nullptr);
}

void Console::out_as_is(const std::string &text) {
    std::lock_guard<std::mutex> guard(g_output_mutex);
    if (sink_) return sink_(1, text);
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

void Console::err_as_is(const std::string &text) {
    std::lock_guard<std::mutex> guard(g_output_mutex);
    if (sink_) return sink_(2, text + "\n");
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
    index_[command.name] = table_.size();
    table_.push_back(std::move(command));
}

int Console::run(const CommandLine &line) {
    if (echo_commands) out("+ " + line.source + "\n");
    if (line.words.empty()) {
        err("sh: syntax error: no command before '>'");
        return 2;
    }
    std::string name = line.words[0];
    if (name == "hw" && line.words.size() > 1) {
        auto sub = index_.find("hw " + line.words[1]);
        if (sub != index_.end()) name = sub->first;
    }
    auto it = index_.find(name);
    if (it == index_.end()) {
        if (name == "hw") return run_hw_command(*this, line);  // it has its own words for this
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
    const Command &cmd = table_[it->second];
    if (line.redirect && cmd.name != "echo") {
        err("sh: " + cmd.name + ": output redirection is for echo only");
        return 2;
    }
    return cmd.run(*this, line);
}

bool Console::run_text(const std::string &text) {
    TokenizeResult parsed = tokenize(text);
    if (!parsed.error.empty()) {
        err("sh: " + parsed.error);
        status = 2;  // a shell's status for a syntax error
        return !stop_on_failure;
    }
    for (const CommandLine &line : parsed.commands) {
        const int st = run(line);
        if (quit_requested) return false;
        status = st;
        if (stop_on_failure && status != 0) return false;
    }
    return true;
}

// Runs in whichever thread made the access: the console's or the monitor's.
void Console::trace_access(const hw::Access &a) {
    if (t_console_access) return;
    char line[128];
    hw::TextBuffer text(line, sizeof line);
    hw::put_access_line(text, a);
    out(std::string(text.text(), text.length()));
}

std::string strerror_text(long negative_errno) {
    return std::strerror(static_cast<int>(-negative_errno));
}

bool parse_u64(const std::string &text, unsigned long long &value) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    errno = 0;
    char *end = nullptr;
    bool is_hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    value = std::strtoull(text.c_str(), &end, is_hex ? 16 : 10);
    return errno == 0 && end && *end == '\0';
}

bool parse_u32(const std::string &text, unsigned &value) {
    unsigned long long v;
    if (!parse_u64(text, v) || v > 0xFFFFFFFFull) return false;
    value = static_cast<unsigned>(v);
    return true;
}

std::string hex(unsigned long long value, int digits) {
    char buf[32];
    snprintf(buf, sizeof buf, "0x%0*llx", digits, value);
    return buf;
}

int usage_error(Console &c, const Command &cmd) {
    c.err("usage: " + cmd.name + (cmd.usage.empty() ? "" : " " + cmd.usage));
    return 2;
}

int usage_error(Console &c, const std::string &name) {
    for (const Command &cmd : c.commands())
        if (cmd.name == name) return usage_error(c, cmd);
    c.err("usage: " + name);
    return 2;
}

}  // namespace console
