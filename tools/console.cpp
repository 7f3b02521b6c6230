#include "tools/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace console {
namespace {

// Trace lines come from the monitor thread as well as from the console.
std::mutex g_output_mutex;

// Accesses the console makes itself are neither traced nor counted.
thread_local bool t_console_access = false;

}  // namespace

Console::Console(const sim::BoardConfig &config) : sim_(new sim::Sim(config)) {}

Console::~Console() { sim_->set_trace(nullptr); }

void Console::set_trace(bool on) {
    trace_ = on;
    if (on)
        sim_->set_trace([this](const hw::Access &a) { trace_access(a); });
    else
        sim_->set_trace(nullptr);
}

void Console::out(const std::string &text) {
    std::lock_guard<std::mutex> guard(g_output_mutex);
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

void Console::err(const std::string &text) {
    std::lock_guard<std::mutex> guard(g_output_mutex);
    fflush(stdout);
    fprintf(stderr, "%s\n", text.c_str());
    fflush(stderr);
}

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
        if (name == "hw")
            err(line.words.size() > 1 ? "hw: " + line.words[1] + ": unknown hardware command (try help)"
                                      : "hw: which part of the board? (try help)");
        else
            err("sh: " + name + ": not found");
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
        return true;
    }
    for (const CommandLine &line : parsed.commands) {
        run(line);
        if (quit_requested) return false;
    }
    return true;
}

// Runs in whichever thread made the access: the console's or the monitor's.
void Console::trace_access(const hw::Access &a) {
    if (t_console_access) return;
    std::string line = "trace: ";
    line += hw::bus_name(a.bus);
    if (a.bus == hw::BusKind::I2c) line += " ";
    line += a.write ? " write " : " read  ";
    switch (a.bus) {
    case hw::BusKind::Mdio:
        line += std::to_string(a.dev) + " " + hex(a.reg, a.dev == hw::kMdioSwitchAddr ? 4 : 2);
        line += a.write ? " <- " : " -> ";
        line += hex(a.value, a.dev == hw::kMdioSwitchAddr ? 8 : 4);
        break;
    case hw::BusKind::I2c:
        line += hex(a.dev, 2) + " " + hex(a.reg, 2) + (a.write ? " <- " : " -> ") + hex(a.value, 2);
        break;
    case hw::BusKind::Mmio:
        line += hex(a.reg, 8) + (a.write ? " <- " : " -> ") + hex(a.value, 8);
        break;
    }
    out(line + "\n");
}

void Console::hw(const std::function<void(hw::Board &)> &fn) {
    sim_->with_board([&](hw::Board &b) {
        hw::BusCounters before = b.counters();
        t_console_access = true;
        fn(b);
        t_console_access = false;
        const hw::BusCounters &after = b.counters();
        for (int i = 0; i < hw::kBusKinds; ++i) {
            own_.reads[i] += after.reads[i] - before.reads[i];
            own_.writes[i] += after.writes[i] - before.writes[i];
            own_.time_ns[i] += after.time_ns[i] - before.time_ns[i];
        }
    });
}

hw::BusCounters Console::module_counters() {
    hw::BusCounters result{};
    sim_->with_board([&](hw::Board &b) { result = b.counters(); });
    for (int i = 0; i < hw::kBusKinds; ++i) {
        result.reads[i] -= own_.reads[i];
        result.writes[i] -= own_.writes[i];
        result.time_ns[i] -= own_.time_ns[i];
    }
    return result;
}

void Console::reset_counters() {
    sim_->with_board([](hw::Board &b) { b.reset_counters(); });
    own_ = hw::BusCounters{};
    sim_->reset_time_stats();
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

std::string format_ns(unsigned long long ns) {
    char buf[64];
    if (ns < 1000ull)
        snprintf(buf, sizeof buf, "%llu ns", ns);
    else if (ns < 1000000ull)
        snprintf(buf, sizeof buf, "%llu.%03llu us", ns / 1000, ns % 1000);
    else if (ns < 1000000000ull)
        snprintf(buf, sizeof buf, "%llu.%03llu ms", ns / 1000000, ns / 1000 % 1000);
    else
        snprintf(buf, sizeof buf, "%llu.%03llu s", ns / 1000000000, ns / 1000000 % 1000);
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

int port_by_name(Console &c, const std::string &name) {
    int ports = c.sim().config().variant == hw::Variant::K70 ? 5 : 6;
    if (name.size() == 4 && name.compare(0, 3, "eth") == 0 && name[3] >= '0' && name[3] < '0' + ports)
        return name[3] - '0';
    return -1;
}

}  // namespace console
