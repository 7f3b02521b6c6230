// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl's commands against the module on a simulated board, through a
// back end that records every file access: the exit status, and that a
// refusal writes nothing, a failed change is written once, and only the
// commands about VLANs read the VLAN listing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hw/board.h"
#include "hw/board_controls.h"
#include "sim/sim.h"
#include "support/zorvctl_run.h"
#include "tools/zorvctl_sim_files.h"
#include "zorvctl/tool.h"

namespace {

// Runs the tool in-process through run_zorvctl on a simulator whose module is loaded first, then
// compares exit status, both output texts and file traffic with expected values. The tool's file
// calls go to console::SimFiles and on into sim::Sim, with RecordingFiles in between where a test
// checks the traffic; StringOutput catches the text. The table of commands builds a new simulator
// for each row, because rows change the board or break it on purpose, while the later tests share
// one among their command lines. The tree prefix below is cut from recorded paths and put before
// the paths that set-up steps use on the simulator directly.
constexpr const char *kTree = "/sys/module/zorv_platform/";

// Passes each call on unchanged and notes it beforehand, so an access that fails is recorded too.
// It keeps only a reference to the wrapped back end, which must outlive it.
class RecordingFiles final : public zorvctl::Files {
public:
    explicit RecordingFiles(zorvctl::Files &inner) : inner_(inner) {}
    long read_file(const char *path, char *buf, zorvctl::usize cap) override {
        reads.push_back(short_path(path));
        return inner_.read_file(path, buf, cap);
    }
    long write_file(const char *path, const char *data, zorvctl::usize len) override {
        // The text is taken by length, exactly as sent, so a trailing newline counts: mode 2 for
        // eth3 is recorded as "eth3/poe=2\n".
        writes.push_back(short_path(path) + "=" + std::string(data, len));
        return inner_.write_file(path, data, len);
    }
    long ioctl(const char *path, unsigned cmd, zorvctl::FlashArg &arg) override {
        // An ioctl is listed among the writes, so a row that expects no writes rules out a device
        // command as well.
        writes.push_back(short_path(path) + " ioctl " + std::to_string(cmd));
        return inner_.ioctl(path, cmd, arg);
    }
    // Each list keeps its own order, but the order of a read relative to a write is not recorded.
    std::vector<std::string> reads, writes;

private:
    // "/sys/module/zorv_platform/eth3/poe" becomes "eth3/poe"; a path outside the tree, such as
    // "/dev/flash0", stays whole. compare() clamps its length to the string, so a path shorter
    // than the prefix simply does not match.
    static std::string short_path(const std::string &p) {
        return p.compare(0, std::string(kTree).size(), kTree) == 0
                   ? p.substr(std::string(kTree).size())
                   : p;
    }
    zorvctl::Files &inner_;
};

using zorv_test::run_zorvctl;
using zorv_test::StringOutput;

// One command line with the board it runs on and everything expected of it. A row with nothing to
// prepare gives nullptr for setup, which makes an empty std::function that the loop tests before
// calling.
struct Case {
    const char *what;
    hw::Variant board;
    std::function<void(sim::Sim &)> setup;
    std::vector<const char *> args;
    // In this table 2 goes with a command refused before any write, and 1 with one that was tried
    // and failed, such as a change that did not take or a tree that is not there.
    int exit;
    std::vector<std::string> writes;  // every write, in order
    // True means the VLAN listing is read exactly once, not at least once; false means it is not
    // read at all.
    bool reads_vlans;
};

// On the k72 rows this makes a PoE write to eth0 fail while the same write to eth1 still succeeds.
void interlock_high(sim::Sim &s) {
    s.with_board([](hw::Board &b) { hw::set_interlock(b, hw::kInterlockLine15, true); });
}
void vtbl_stuck(sim::Sim &s) {
    s.with_board([](hw::Board &b) { b.sw.vlan.set_stuck(true); });
}
// The listing read once before the engine sticks: the next one is empty.
void vtbl_stuck_after_listing(sim::Sim &s) {
    // The text is dropped; only the effect of having read once matters. Sticking the table before
    // this read would repeat the plain vtbl_stuck case.
    s.cat(std::string(kTree) + "switch0/port_vlans");
    vtbl_stuck(s);
}
// Holder 7 differs from the 9 that the row tries to take, so reading the lock back can tell a
// refused take from a successful one.
void lock_held(sim::Sim &s) { s.write(std::string(kTree) + "switch0/lock", "7\n"); }

TEST(ZorvctlCommands, ExitStatusWritesAndListingReads) {
    const hw::Variant k70 = hw::Variant::K70, k71 = hw::Variant::K71, k72 = hw::Variant::K72;
    // Expected writes are exact bytes: values for port_vlans end without a newline, the other file
    // writes end with one. "eth1,eth2" goes out as 6, bits 1 and 2 set, and a VLAN change as the
    // port number followed by its ids, "2 100 200". A row that uses --json must expect success,
    // because a JSON refusal leaves standard error empty and the last check in the loop would
    // fail.
    const Case cases[] = {
        {"status reads no listing", k71, nullptr, {"status"}, 0, {}, false},
        {"status -v of the fibre port", k71, nullptr, {"-v", "status", "eth5"}, 0, {}, false},
        {"poe verified", k71, nullptr, {"poe", "eth3", "2"}, 0, {"eth3/poe=2\n"}, false},
        {"poe mode not accepted: nothing written",
         k71,
         nullptr,
         {"poe", "eth3", "4"},
         2,
         {},
         false},
        {"poe on a port without PoE", k70, nullptr, {"poe", "eth0", "4"}, 2, {}, false},
        {"poe on a port the board lacks", k70, nullptr, {"poe", "eth5", "4"}, 2, {}, false},
        {"poe on a port no board has", k71, nullptr, {"poe", "eth8", "2"}, 2, {}, false},
        {"a port name with a leading zero", k71, nullptr, {"poe", "eth03", "2"}, 2, {}, false},
        {"k72 interlock: written once, exit 1",
         k72,
         interlock_high,
         {"poe", "eth0", "2"},
         1,
         {"eth0/poe=2\n"},
         false},
        {"k72 interlock holds eth0 only",
         k72,
         interlock_high,
         {"poe", "eth1", "2"},
         0,
         {"eth1/poe=2\n"},
         false},
        {"switch ports verified without the listing",
         k71,
         nullptr,
         {"switch", "ports", "eth1,eth2"},
         0,
         {"switch0/switched_ports=6\n"},
         false},
        {"switch ports with a missing port",
         k70,
         nullptr,
         {"switch", "ports", "eth1,eth5"},
         2,
         {},
         false},
        {"switch shows the listing", k71, nullptr, {"switch"}, 0, {}, true},
        {"switch on a stuck table: its stale rows are no listing, exit 1",
         k71,
         vtbl_stuck,
         {"switch"},
         1,
         {},
         true},
        {"switch on a table stuck after a listing: an empty one, exit 1",
         k71,
         vtbl_stuck_after_listing,
         {"switch"},
         1,
         {},
         true},
        {"vlan verified",
         k71,
         nullptr,
         {"vlan", "eth2", "100", "200"},
         0,
         {"switch0/port_vlans=2 100 200"},
         true},
        {"vlan id out of range", k71, nullptr, {"vlan", "eth2", "4095"}, 2, {}, false},
        {"vlan on a stuck table: written once, exit 1",
         k72,
         vtbl_stuck,
         {"vlan", "eth3", "310"},
         1,
         {"switch0/port_vlans=3 310"},
         true},
        {"vlan reset: the keyword without a newline",
         k71,
         nullptr,
         {"vlan", "reset"},
         0,
         {"switch0/port_vlans=reset"},
         true},
        {"vlan reset on a stuck table",
         k71,
         vtbl_stuck,
         {"vlan", "reset"},
         1,
         {"switch0/port_vlans=reset"},
         true},
        {"led on a port whose file does nothing",
         k71,
         nullptr,
         {"led", "eth4", "high"},
         2,
         {},
         false},
        {"led on the last port: written, no read-back",
         k71,
         nullptr,
         {"led", "eth5", "high"},
         0,
         {"eth5/led=2\n"},
         false},
        {"led last", k70, nullptr, {"led", "last", "phy"}, 0, {"global/last_led=3\n"}, false},
        {"phy forced verified",
         k71,
         nullptr,
         {"phy", "eth1", "100full"},
         0,
         {"eth1/change_sda=25616\n"},
         false},
        {"phy forced 1000 full",
         k71,
         nullptr,
         {"phy", "eth1", "1000full"},
         0,
         {"eth1/change_sda=256016\n"},
         false},
        {"phy mode on the fibre port", k71, nullptr, {"phy", "eth5", "auto"}, 2, {}, false},
        {"phy power: written, no read-back",
         k72,
         nullptr,
         {"phy", "eth2", "power", "off"},
         0,
         {"eth2/power=0\n"},
         false},
        {"lock take verified",
         k70,
         nullptr,
         {"lock", "take", "-1"},
         0,
         {"switch0/lock=-1\n"},
         false},
        {"lock take while held: written once, exit 1",
         k70,
         lock_held,
         {"lock", "take", "9"},
         1,
         {"switch0/lock=9\n"},
         false},
        {"lock take 0 is no take", k70, nullptr, {"lock", "take", "0"}, 2, {}, false},
        {"button", k71, nullptr, {"button"}, 0, {}, false},
        {"board", k72, nullptr, {"--json", "board"}, 0, {}, false},
        {"flash id without a node",
         k71,
         nullptr,
         {"flash", "id"},
         1,
         {"/dev/flash0 ioctl 1"},
         false},
        {"unknown command", k71, nullptr, {"frobnicate"}, 2, {}, false},
        {"tree elsewhere", k71, nullptr, {"--root", "/sys/module/none", "status"}, 1, {}, false},
    };
    for (const Case &c : cases) {
        sim::BoardConfig config;
        config.variant = c.board;
        sim::Sim s(config);
        // ASSERT leaves the whole test, so the remaining rows are not run once a load has failed.
        ASSERT_EQ(s.load(), 0);
        // Set-up comes after the load, so a fault meets the running module and not its start-up,
        // and the tree's files are there to be read and written. It works on the simulator
        // directly, so its own accesses are not recorded.
        if (c.setup) c.setup(s);
        console::SimFiles sim_files(s);
        RecordingFiles files(sim_files);
        StringOutput out;
        int status = run_zorvctl(files, out, c.args);
        EXPECT_EQ(status, c.exit) << c.what << "\n" << out.out << out.err;
        // Comparing whole vectors catches a repeated, extra or reordered write, which is how
        // "written once" is checked for a change that fails.
        EXPECT_EQ(files.writes, c.writes) << c.what;
        int listing_reads = 0;
        for (const std::string &r : files.reads) listing_reads += r == "switch0/port_vlans";
        // A verified VLAN change is also held to one read of the listing.
        EXPECT_EQ(listing_reads, c.reads_vlans ? 1 : 0) << c.what;
        // Text mode: a failure says so on standard error, a success does not.
        EXPECT_EQ(out.err.empty(), c.exit == 0) << c.what << ": " << out.err;
    }
}

// The words of a command line however many there are: each command's own
// refusal, an option after them all still read.
TEST(ZorvctlCommands, EveryWordOfALongCommandLineIsSeen) {
    // The argument vectors hold pointers into these strings, so the list must be complete before
    // line() is used and must outlive the cases. A later push_back could move the strings and
    // leave the pointers dangling.
    std::vector<std::string> numbers;
    for (int i = 1; i <= 300; ++i) numbers.push_back(std::to_string(i));
    // Builds head, then the numbers from "1" up to count, then tail; count may not exceed the 300
    // strings prepared above. With three head words and 65 numbers the result is 68 words.
    auto line = [&](std::vector<const char *> head, int count, std::vector<const char *> tail) {
        for (int i = 0; i < count; ++i) head.push_back(numbers[static_cast<size_t>(i)].c_str());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The 65 ids after the first are one more than the 64 allowed; 200 must give the same message.
    // In the last two rows the option stands behind 300 words: an unknown one is still named, and
    // -j still turns the refusal into JSON on standard output.
    const struct {
        std::vector<const char *> args;
        int exit;
        const char *out, *err;
    } cases[] = {
        {line({"vlan", "eth2", "100"}, 65, {}), 2, "",
         "zorvctl: at most 64 further VLAN ids (the module ignores the rest)\n"},
        {line({"vlan", "eth2", "100"}, 200, {}), 2, "",
         "zorvctl: at most 64 further VLAN ids (the module ignores the rest)\n"},
        {line({"status"}, 97, {}), 2, "", "zorvctl: usage: zorvctl status [PORT]\n"},
        {line({"status"}, 300, {"--colour"}), 2, "",
         "zorvctl: unknown option '--colour' (zorvctl --help lists them)\n"},
        {line({"button"}, 300, {"-j"}), 2,
         "{\"command\":\"button\",\"result\":\"usage\",\"error\":{\"kind\":\"usage\","
         "\"message\":\"usage: zorvctl button\",\"cause\":null,\"file\":null,\"errno\":null},"
         "\"pressed\":null}\n",
         ""},
    };
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    console::SimFiles sim_files(s);
    for (const auto &c : cases) {
        RecordingFiles files(sim_files);
        StringOutput out;
        int status = run_zorvctl(files, out, c.args);
        EXPECT_EQ(status, c.exit) << c.args.size() << " words";
        EXPECT_EQ(out.out, c.out);
        EXPECT_EQ(out.err, c.err);
        // Too many ids must stop the command before it writes, not cut the list to the first 64.
        EXPECT_TRUE(files.writes.empty());
    }
}

// Covers a PoE request, a plain status and an unknown command. Only the shape of the output is
// checked here; the exit status is ignored.
TEST(ZorvctlCommands, JsonGoesToStandardOutputOnlyAsOneDocument) {
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    console::SimFiles files(s);
    const std::vector<std::vector<const char *>> runs = {{"--json", "poe", "eth3", "4"},
                                                         {"--json", "status"},
                                                         {"--json", "nope"}};
    for (const auto &args : runs) {
        StringOutput out;
        run_zorvctl(files, out, args);
        EXPECT_TRUE(out.err.empty()) << out.err;
        // Must stay fatal, since front() and size() - 1 below need at least one character.
        ASSERT_FALSE(out.out.empty());
        EXPECT_EQ(out.out.front(), '{');
        // The first newline has to be the last character, which rules out a second line and also a
        // missing newline, as find() then returns npos.
        EXPECT_EQ(out.out.find('\n'), out.out.size() - 1) << out.out;
    }
}

// The text of "help" is compared with that of "--help" and not with a copy, so the wording can
// change without touching this test. A further word after "help" is a usage error.
TEST(ZorvctlCommands, HelpIsACommandToo) {
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    console::SimFiles files(s);
    StringOutput option, command, extra;
    ASSERT_EQ(run_zorvctl(files, option, {"--help"}), 0);
    EXPECT_EQ(run_zorvctl(files, command, {"help"}), 0);
    EXPECT_EQ(command.out, option.out);
    EXPECT_EQ(command.err, "");
    EXPECT_EQ(run_zorvctl(files, extra, {"help", "status"}), 2);
    EXPECT_EQ(extra.err, "zorvctl: usage: zorvctl help\n");
}

}  // namespace

namespace {

// A mistyped command or option gets the one meant, as other tools with
// commands do; a word far from every known one gets only the pointer.
TEST(ZorvctlCommands, AMistypedWordGetsTheNearestKnownOne) {
    // The suggestion applies to options as well as commands. "--jsn" does not switch JSON on, so
    // its refusal is still text on standard error and standard output stays empty.
    const struct {
        std::vector<const char *> args;
        const char *err;
    } cases[] = {
        {{"stauts"},
         "zorvctl: unknown command 'stauts' (did you mean 'status'? zorvctl --help lists them)\n"},
        {{"--jsn", "status"},
         "zorvctl: unknown option '--jsn' (did you mean '--json'? zorvctl --help lists them)\n"},
        {{"swtich", "eth1"},
         "zorvctl: unknown command 'swtich' (did you mean 'switch'? zorvctl --help lists them)\n"},
        {{"frobnicate"}, "zorvctl: unknown command 'frobnicate' (zorvctl --help lists them)\n"},
        {{"--colour", "status"},
         "zorvctl: unknown option '--colour' (zorvctl --help lists them)\n"},
    };
    sim::Sim s;
    ASSERT_EQ(s.load(), 0);
    console::SimFiles files(s);
    for (const auto &c : cases) {
        zorv_test::StringOutput out;
        EXPECT_EQ(zorv_test::run_zorvctl(files, out, c.args), 2) << c.args[0];
        EXPECT_EQ(out.err, c.err);
        EXPECT_EQ(out.out, "");
    }
}

}  // namespace
