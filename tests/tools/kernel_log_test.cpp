// SPDX-License-Identifier: LicenseRef-Proprietary
// The running kernel's log as the VM's console reads it: /dev/kmsg records
// taken apart exactly (level, text, the kernel's escapes), and the
// kernel's own lines left out of what dmesg shows while the module's stay.
#include <gtest/gtest.h>

#include "tools/kernel_log.h"

namespace console {
namespace {

// Each record is raw /dev/kmsg text: priority, sequence, time and flags, then a semicolon and the
// message. The priority packs facility times 8 plus level, so 4 is a kernel warning, while 12 is 1
// * 8 + 4, a warning from user space, and is refused.
TEST(KmsgRecord, LevelAndTextAsTheModuleLoggedThem) {
    struct Case {
        const char *what;
        // The doubled backslashes put a literal escape in the record: \\x0d is four characters
        // here, and the expected text holds the single byte they stand for.
        std::string record;
        // When false, the level and text that follow are only fillers and are not compared.
        bool taken;
        int level;
        std::string text;
    };
    const Case cases[] = {
        {"a warning", "4,1203,5551234,-;Registering char device flash0 (200) succeeds\n", true, 4,
         "Registering char device flash0 (200) succeeds"},
        {"the dictionary lines after the text are not text",
         "6,7,100,-;SFP module inserted\n SUBSYSTEM=net\n DEVICE=+net:eth5\n", true, 6,
         "SFP module inserted"},
        {"a control byte and a byte above 0x7E come escaped",
         "6,8,100,-;vendor=AC\\x0dME \\xc3\\xa9\n", true, 6, "vendor=AC\rME \xc3\xa9"},
        {"a backslash comes escaped too", "5,9,100,-;a\\x5cxb\n", true, 5, "a\\xb"},
        {"an escape cut short stays as it is", "5,9,100,-;end \\x4\n", true, 5, "end \\x4"},
        {"a continuation fragment", "4,10,100,c;half\n", true, 4, "half"},
        {"user space's own message has a facility", "12,11,100,-;zorv-console: mark 1\n", false, 0,
         ""},
        {"no header", "just text\n", false, 0, ""},
        {"no priority", ",1,2,-;text\n", false, 0, ""},
    };
    for (const Case &c : cases) {
        // No case expects -9 or "untouched", so a parser that accepts a record without filling in
        // both fields fails the comparisons below.
        LogLine l{-9, "untouched"};
        EXPECT_EQ(c.taken, parse_kmsg_record(c.record, l)) << c.what;
        if (!c.taken) continue;
        EXPECT_EQ(c.level, l.level) << c.what;
        EXPECT_EQ(c.text, l.text) << c.what;
    }
}

// Keeps the order of the lines and drops their levels, so the comparisons below cover which lines
// remain and in what order.
std::vector<std::string> texts(const std::vector<LogLine> &lines) {
    std::vector<std::string> out;
    for (const LogLine &l : lines) out.push_back(l.text);
    return out;
}

// Level alone cannot decide: at level 4 the char device line stays and "Call Trace:" goes, and at
// level 6 the SFP lines stay and the IPv6 one goes. Position counts too: a line starting with
// "zorv_board:" is dropped, one naming zorv_board further in is kept.
TEST(KernelLines, TheKernelsOwnAreLeftOutTheModulesStay) {
    const std::vector<LogLine> log = {
        {4, "zorv_platform: loading out-of-tree module taints kernel."},
        {4, "Registering char device flash0 (200) succeeds"},
        {4, "------------[ cut here ]------------"},
        {4, "proc_dir_entry '/proc/octeon_info' already registered"},
        {4, "WARNING: CPU: 0 PID: 77 at fs/proc/generic.c:381 proc_register+0x10/0x20"},
        {4, "---[ end trace 0000000000000000 ]---"},
        {6, "SFP module inserted"},
        {4, "CPU: 1 PID: 80 Comm: insmod Not tainted 6.1.0 #1"},
        {4, "Call Trace:"},
        {4, " <TASK>"},
        {4, " dump_stack_lvl+0x45/0x5e"},
        {4, " </TASK>"},
        {3, "kobject_add_internal failed for eth3 (error: -12 parent: zorv_platform)"},
        {3, "kobject: can not set name properly!"},
        {6, "IPv6: ADDRCONF(NETDEV_CHANGE): eth0: link becomes ready"},
        {4, "kernel read not supported for file /dev/null (pid: 81 comm: zorv-console)"},
        {7, "kobject: 'eth0' (00000000): kobject_release, parent 00000000 (delayed 750)"},
        {6, "zorv_board: k71 board model ready"},
        {6, "zorv_locktest: holder gone"},
        {6, "SFP set to 100 Mbps Full duplex"},
        {4, "a line that merely mentions zorv_board stays"},
    };
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"Registering char device flash0 (200) succeeds",
                                        "SFP module inserted", "SFP set to 100 Mbps Full duplex",
                                        "a line that merely mentions zorv_board stays"}),
              texts(without_kernel_lines(log)));
}

TEST(KernelLines, ALogOfTheModuleAloneIsKeptWhole) {
    // The -1 lies outside the kernel's levels 0 to 7, and the line must still be kept.
    const std::vector<LogLine> log = {{4, "one"}, {6, "two"}, {-1, "three"}};
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), texts(without_kernel_lines(log)));
}

}  // namespace
}  // namespace console
