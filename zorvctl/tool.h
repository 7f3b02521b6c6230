// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl's core: the options, the command table, and the context every
// command works in (its file access, its output, and how it ended).
#pragma once

#include "zorvctl/files.h"
#include "zorvctl/json.h"
#include "zorvctl/text.h"
#include "zorvctl/vlan_listing.h"

namespace zorvctl {

constexpr const char *kDefaultRoot = "/sys/module/zorv_platform";
constexpr const char *kDefaultProc = "/proc/octeon_info";
constexpr const char *kDefaultDev = "/dev/flash0";
constexpr unsigned kMaxPorts = 8;

struct Options {
    bool json = false;
    bool verbose = false;
    const char *root = kDefaultRoot;
    const char *proc = kDefaultProc;
    const char *dev = kDefaultDev;
};

// How a command ended, in the order of gravity.
enum class Outcome { Shown, Verified, Written, Refused, NotApplied, Error, Usage };

// All the storage a run needs, given by the caller (static on the board,
// where there is no heap).
struct Buffers {
    char out[65536];
    char err[4 * (512 + 512) + 64];  // msg and cause, every byte escaped
    char read[4097];  // one file's text; a sysfs page at most
    char listing[4097];  // the VLAN listing, kept while other files are read
    char path[512];
    char msg[512];
    char cause[512];
    char file[512];
    VlanListing vlans;
};

class Ctx {
public:
    Ctx(Files &f, Output &o, Buffers &b, const Options &opt);

    Files &files;
    Output &output;
    Buffers &b;
    Options opt;
    Text out;  // the command's result text, or its JSON document
    Text msg;  // what went wrong, in plain words
    Text cause;
    Text file;  // the file of a system error
    int err_no = 0;
    Outcome outcome = Outcome::Shown;

    bool failed() const { return outcome >= Outcome::Refused; }

    const char *tree_path(const char *rel);  // ROOT/rel, into b.path
    const char *port_path(unsigned port, const char *name);

    // The whole file into b.read, NUL-terminated: its length or -errno.
    long read_raw(const char *path);
    // As read_raw; an error ends the command as a system error.
    bool read_text(const char *path);
    bool read_number(const char *path, long &value);
    bool write_text(const char *path, const char *text, usize len);
    bool write_text(const char *path, const char *text) {
        return write_text(path, text, str_len(text));
    }

    Text &refuse();  // exit 2, nothing was written
    Text &usage();  // exit 2
    Text &not_applied();  // exit 1: the write went in, the file shows it did not take
    void system_error(const char *path, long negative_errno);
    void unexpected(const char *path);  // a file's text is not what the module prints
    // As unexpected, quoting the line of the file that is wrong (1 first).
    void unexpected_line(const char *path, unsigned line, const char *start);

    // Ports: eth0 .. eth7 directories of the tree.
    int port_exists(unsigned port);  // 1, 0 (no such directory), -1 (error, ended)
    int count_ports();  // -1 on error
    int is_fibre(unsigned port);  // the fibre port has sfp_present; -1 on error
    // A PORT argument naming a port of this board; else usage or refusal.
    bool port_arg(const char *word, unsigned &port);

    // The document's head: {"command":..,"result":..,"error":..; the
    // command adds its own keys and closes it with json_end.
    void json_head(Json &j, const char *command);
    void json_end(Json &j);
    int finish();  // writes the output, returns the exit status
};

// Runs one command line. argv is reordered: the command's words are moved
// down over the options (argv[0] stays).
int run(int argc, const char **argv, Files &files, Output &output, Buffers &buffers);

// The commands; argv[0] is the command's own word.
using CommandFn = int (*)(Ctx &c, int argc, const char *const *argv);
int cmd_status(Ctx &c, int argc, const char *const *argv);
int cmd_sfp(Ctx &c, int argc, const char *const *argv);
int cmd_switch(Ctx &c, int argc, const char *const *argv);
int cmd_vlan(Ctx &c, int argc, const char *const *argv);
int cmd_poe(Ctx &c, int argc, const char *const *argv);
int cmd_led(Ctx &c, int argc, const char *const *argv);
int cmd_phy(Ctx &c, int argc, const char *const *argv);
int cmd_lock(Ctx &c, int argc, const char *const *argv);
int cmd_button(Ctx &c, int argc, const char *const *argv);
int cmd_board(Ctx &c, int argc, const char *const *argv);
int cmd_flash(Ctx &c, int argc, const char *const *argv);

// Shared by the commands.
void port_name(Text &t, unsigned switch_port);  // "eth2", "cpu", "port7"
void ports_list(Text &t, unsigned mask);  // "eth1,eth2" or "none"
void json_ports(Json &j, unsigned mask);
// The port's name, or null when the command never got as far as a port.
void json_port(Json &j, bool have, unsigned port);
void json_vlan_rows(Json &j, const VlanListing &l);
void text_vlan_table(Ctx &c, const VlanListing &l, unsigned ports);
// Reads and parses switch0/port_vlans into b.vlans.
bool read_vlans(Ctx &c);

}  // namespace zorvctl
