// SPDX-License-Identifier: LicenseRef-Proprietary
// The `hw` command language: the board console's hardware commands (hw bus,
// hw mdio, hw sfp, ...), parsed from one command line's words and answered
// into the caller's buffers, the same in every world that runs the board
// models. The console (tools/) and the in-kernel board model (kmod/board/)
// are thin wrappers around it; what differs between them is the
// CommandHost.
#pragma once

#include "hw/bus.h"
#include "hw/command_host.h"
#include "hw/text_buffer.h"
#include "hw/types.h"

namespace hw {

struct CommandInfo {
    const char *name;  // the word after "hw": "mdio"
    const char *usage;  // its arguments
    const char *brief;  // one line for help
};

// The commands, in the order help lists them.
extern const CommandInfo kHwCommands[];
extern const size_t kHwCommandCount;

// Exit statuses, as the console's shell gives them.
constexpr int kStatusOk = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusUnknown = 127;

// Whether `name` is one of the commands above.
bool is_hw_command(const char *name);
// The answer to a command that is none of them.
int unknown_hw_command(const char *name, TextBuffer &err);

class CommandShell {
public:
    explicit CommandShell(CommandHost &host) : host_(host), own_() {}

    // One command: argv[0] is the word after "hw" (argc 0: "hw" alone).
    // The answer goes to out, an error (a line ending in a newline) to err.
    // Returns one of the statuses above.
    int run(int argc, const char *const *argv, TextBuffer &out, TextBuffer &err);

    // The board's access counts without the commands' own accesses: what
    // the users of the board (the module, its thread) did.
    BusCounters module_counters();
    void reset_counters();

    CommandHost &host() { return host_; }

    // Runs f(Board &) under the host's bus lock and keeps its accesses out
    // of module_counters().
    template <typename F>
    void on_board(F &f) {
        struct Ctx {
            F *f;
            BusCounters *own;
        } ctx{&f, &own_};
        host_.with_board(
            [](Board &b, void *p) {
                Ctx &c = *static_cast<Ctx *>(p);
                const BusCounters before = b.counters();
                (*c.f)(b);
                add_difference(*c.own, before, b.counters());
            },
            &ctx);
    }

private:
    static void add_difference(BusCounters &sum, const BusCounters &before,
                               const BusCounters &after);

    CommandHost &host_;
    BusCounters own_;
};

}  // namespace hw
