// SPDX-License-Identifier: LicenseRef-Proprietary
// Texts from outside (a word of the command line, a path, a file's text, the
// board's serial number) in zorvctl's plain output and messages: printable
// ASCII as it is, the backslash and every other byte escaped, so that nothing
// of them acts on a terminal. A wrong board information file is quoted at
// the line that is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim.h"
#include "support/board.h"
#include "support/zorvctl_run.h"
#include "tools/zorvctl_sim_files.h"
#include "zorvctl/tool.h"

namespace {

struct Answer {
    int status;
    std::string out, err;
};

// A back end whose every file holds one text: what a file the tool did not
// expect, or a board information file of another kind, gives.
class OneTextFiles final : public zorvctl::Files {
public:
    explicit OneTextFiles(std::string text) : text_(std::move(text)) {}
    long read_file(const char *, char *buf, zorvctl::usize cap) override {
        zorvctl::usize n = text_.size() < cap ? text_.size() : cap;
        text_.copy(buf, n);
        return static_cast<long>(n);
    }
    long write_file(const char *, const char *, zorvctl::usize len) override {
        return static_cast<long>(len);
    }
    long ioctl(const char *, unsigned, zorvctl::FlashArg &) override { return -25; }

private:
    std::string text_;
};

Answer run(zorvctl::Files &files, std::vector<const char *> args) {
    zorv_test::StringOutput out;
    int status = zorv_test::run_zorvctl(files, out, std::move(args));
    return {status, out.out, out.err};
}

Answer run(sim::Sim &s, std::vector<const char *> args) {
    console::SimFiles files(s);
    return run(files, std::move(args));
}

// Every byte printable ASCII, or the line end that the tool's own lines end
// with.
void expect_printable(const std::string &text, const std::string &what) {
    for (unsigned char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7e)) {
            ADD_FAILURE() << what << ": raw byte 0x" << std::hex << unsigned(c) << " in: " << text;
            return;
        }
}

TEST(ZorvctlOutsideBytes, MessagesEscapeWordsPathsAndFileTexts) {
    sim::Sim s(zorv_test::board(hw::Variant::K71));
    ASSERT_EQ(s.load(), 0);
    const std::string root = "/sys/\x1b]0;x\x07";
    const struct {
        const char *what;
        std::vector<const char *> args;
        int status;
        std::string err;
    } cases[] = {
        {"a terminal's escape sequence in a VLAN id",
         {"vlan", "eth2", "\x1b[31m1"},
         2,
         "zorvctl: '\\x1b[31m1' is not a VLAN id\n"},
        {"a control byte in a command",
         {"frob\x07"},
         2,
         "zorvctl: unknown command 'frob\\x07' (zorvctl --help lists them)\n"},
        {"a backslash and an upper-half byte in a port name",
         {"sfp", "e\\th\xff"},
         2,
         "zorvctl: 'e\\\\th\\xff' is not a port name (eth0, eth1, ...)\n"},
        {"a path with control bytes",
         {"--root", root.c_str(), "status"},
         1,
         "zorvctl: /sys/\\x1b]0;x\\x07/eth0/on_switch: No such file or directory (is "
         "zorv_platform loaded?)\n"},
    };
    for (const auto &c : cases) {
        Answer a = run(s, c.args);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.err, c.err) << c.what;
        expect_printable(a.err, c.what);
    }
}

TEST(ZorvctlOutsideBytes, AFilesUnexpectedTextIsQuotedEscaped) {
    OneTextFiles files("\x1b[2J\\1\n");
    Answer a = run(files, {"button"});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.err,
              "zorvctl: /sys/module/zorv_platform/global/freset: unexpected text "
              "\"\\x1b[2J\\\\1\\x0a\"\n");
    expect_printable(a.err, "button");
}

TEST(ZorvctlOutsideBytes, TheBoardsSerialIsShownEscaped) {
    sim::BoardConfig config = zorv_test::board(hw::Variant::K72);
    config.serial = "Z\x1b[2J\\x01\x7f";
    sim::Sim s(config);
    ASSERT_EQ(s.load(), 0);
    Answer a = run(s, {"board"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("\nserial        Z\\x1b[2J\\\\x01\\x7f\n"), std::string::npos) << a.out;
    expect_printable(a.out, "board");
}

TEST(ZorvctlOutsideBytes, ABoardFileThatIsWrongIsQuotedAtTheWrongLine) {
    const std::string head = "processor_id:        0x01992f\nboard_type:          21001\n";
    const std::string tail =
        "zorv_r1:             2\nzorv_r2:             3\ncurr_kern_idx:       1\n"
        "mac_addr_base:       00:1c:7e:10:20:30\n";
    const struct {
        const char *what;
        std::string text, err;
    } cases[] = {
        {"a serial holding a line end", head + "board_serial_number: AB\n\x1b[2JCD\n" + tail,
         "zorvctl: /proc/octeon_info: line 4: unexpected text \"\\x1b[2JCD\"\n"},
        {"a serial longer than its 32-byte field",
         head + "board_serial_number: " + std::string(33, 'S') + "\n" + tail,
         "zorvctl: /proc/octeon_info: line 3: unexpected text \"board_serial_number: " +
             std::string(19, 'S') + "\"\n"},
        {"a line after the last", head + "board_serial_number: A\n" + tail + "extra\n",
         "zorvctl: /proc/octeon_info: line 8: unexpected text \"extra\"\n"},
        {"no final line end", head.substr(0, head.size() - 1),
         "zorvctl: /proc/octeon_info: line 2: unexpected text \"board_type:          21001\"\n"},
    };
    for (const auto &c : cases) {
        OneTextFiles files(c.text);
        Answer a = run(files, {"board"});
        EXPECT_EQ(a.status, 1) << c.what;
        EXPECT_EQ(a.out, "") << c.what;
        EXPECT_EQ(a.err, c.err) << c.what;
    }
}

}  // namespace
