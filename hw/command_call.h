// SPDX-License-Identifier: LicenseRef-Proprietary
// Inside the `hw` command language: what each command gets, and the
// helpers the command files share. Not for the language's users.
#pragma once

#include "hw/command_shell.h"

namespace hw {

struct CommandCall {
    CommandShell &shell;
    const CommandInfo &info;
    int argc;  // argv[0] is the command's own word
    const char *const *argv;
    TextBuffer &out;
    TextBuffer &err;

    // "usage: hw NAME USAGE" on err; returns kStatusUsage.
    int usage() const;
    // Starts an error line "hw NAME: " on err; end it with fail_end().
    TextBuffer &fail() const;
    int fail_end() const;  // the newline; returns kStatusFailed
    // "hw NAME: bad WHAT 'ARG'" for argv[i].
    int bad(const char *what, int i, const char *hint = nullptr) const;

    template <typename F>
    void board(F &&f) const {
        shell.on_board(f);
    }
};

// Words.
bool same(const char *a, const char *b);
// When s begins with prefix: true, and *rest is what follows it.
bool starts(const char *s, const char *prefix, const char **rest);
// Decimal, or hexadecimal after 0x; the whole word, no sign.
bool parse_u64(const char *s, u64 *value);
bool parse_u32(const char *s, u32 *value);
// The timing of a part that answers through a busy bit (the VLAN table
// engine, the SPI controller), from argv[1..]: `stuck`, `normal` (the
// power-on timing) or `busy N` (busy for N polls after each command); the
// older `busy stuck` and `busy normal` mean the same as the short words.
// Returns kStatusOk, or the status of the error it wrote: the usage for
// words of another shape, "bad count 'N'" for a count beyond 32 bits.
struct BusyTiming {
    enum Kind { Stuck, Normal, Polls } kind;
    u32 polls;
};
int parse_busy_timing(const CommandCall &c, BusyTiming *timing);
// A port by its tree name ("eth5") on this board; -1 when it is none, with
// "hw NAME: PORT: no such port on this board" on err.
int port_arg(const CommandCall &c, const char *name);
bool is_fibre_port(const CommandCall &c, int port);

// The command groups.
int cmd_bus(const CommandCall &c);
int cmd_mdio(const CommandCall &c);
int cmd_i2c(const CommandCall &c);
int cmd_mmio(const CommandCall &c);
int cmd_gpio(const CommandCall &c);
int cmd_partner(const CommandCall &c);
int cmd_sfp(const CommandCall &c);
int cmd_fibre(const CommandCall &c);
int cmd_netdev(const CommandCall &c);
int cmd_traffic(const CommandCall &c);
int cmd_ethstats(const CommandCall &c);
int cmd_vtbl(const CommandCall &c);
int cmd_vlan(const CommandCall &c);
int cmd_hooks(const CommandCall &c);
int cmd_object(const CommandCall &c);
int cmd_poe(const CommandCall &c);
int cmd_button(const CommandCall &c);
int cmd_interlock(const CommandCall &c);
int cmd_spi(const CommandCall &c);
int cmd_flash(const CommandCall &c);

}  // namespace hw
