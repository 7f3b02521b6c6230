// SPDX-License-Identifier: LicenseRef-Proprietary
// The console's command line as a user meets it: zorv-sim run with the
// options, its exit status and what it printed. A board option it cannot
// honour exactly is refused with status 2 before any board boots.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;  // the exit status, or -1 when it did not exit
    std::string output;  // stdout and stderr, in order
};

Outcome zorv_sim(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    std::string path = ZORV_SIM_PATH;
    argv.push_back(&path[0]);
    std::vector<std::string> own = args;
    for (std::string &a : own) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {-1, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    Outcome r{-1, ""};
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    return r;
}

// The line of the board information file that starts with `key`.
std::string info_line(const std::string &output, const std::string &key) {
    const size_t at = output.find(key);
    if (at == std::string::npos) return "";
    return output.substr(at, output.find('\n', at) - at);
}

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

TEST(Options, MacWithoutItsValue) {
    const Outcome r = zorv_sim({"--mac"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(first_line(r.output), "zorv-sim: --mac needs XX:XX:XX:XX:XX:XX");
}

TEST(Options, MacAddresses) {
    const struct {
        const char *text;
        const char *shown;  // in /proc/octeon_info; null: refused
    } cases[] = {
        {"00:1c:7e:10:20:30", "00:1c:7e:10:20:30"},
        {"AA:bB:Cc:dD:Ee:FF", "aa:bb:cc:dd:ee:ff"},
        {"0:1:2:3:a:B", "00:01:02:03:0a:0b"},
        {"ff:ff:ff:ff:ff:ff", "ff:ff:ff:ff:ff:ff"},
        // What a scanf conversion would take: a sign, a 0x prefix, blanks.
        {"-1:02:03:04:05:06", nullptr},
        {"+1:02:03:04:05:06", nullptr},
        {"0x:02:03:04:05:06", nullptr},
        {"00:0x2:03:04:05:06", nullptr},
        {" 1:02:03:04:05:06", nullptr},
        {"01: 2:03:04:05:06", nullptr},
        {"01:02:03:04:05:-6", nullptr},
        // Other shapes.
        {"00-11-22-33-44-55", nullptr},
        {"001:02:03:04:05:06", nullptr},
        {"00:11:22:33:44", nullptr},
        {"00:11:22:33:44:55:66", nullptr},
        {"00:11:22:33:44:55:", nullptr},
        {"00:11:22:33:44:55 ", nullptr},
        {"00:11::33:44:55", nullptr},
        {"00:11:22:33:44:5g", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const Outcome r = zorv_sim({"--mac", c.text, "-c", "cat /proc/octeon_info"});
        if (c.shown) {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(info_line(r.output, "mac_addr_base:"),
                      std::string("mac_addr_base:       ") + c.shown);
        } else {
            EXPECT_EQ(r.status, 2) << r.output;
            EXPECT_EQ(first_line(r.output), std::string("zorv-sim: bad --mac '") + c.text +
                                                "' (six hex bytes: XX:XX:XX:XX:XX:XX)");
            EXPECT_EQ(info_line(r.output, "mac_addr_base:"), "") << "a board was booted";
        }
    }
}

// The serial field holds 32 bytes and needs no NUL: every length up to 32
// is shown exactly as given, with or without --raw-serial at 32; longer is
// refused.
TEST(Options, SerialNumbers) {
    const std::string k31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
    const std::string k32 = k31 + "5";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string shown_or_error;
    } cases[] = {
        {{"--serial", "S"}, 0, "S"},
        {{"--serial", k31}, 0, k31},
        {{"--serial", k32}, 0, k32},
        {{"--serial", k32, "--raw-serial"}, 0, k32},
        {{"--serial=" + k32}, 0, k32},
        {{"--serial", k32 + "6"}, 2, "zorv-sim: --serial takes at most 32 characters"},
        {{"--serial", k31, "--raw-serial"},
         2,
         "zorv-sim: --raw-serial needs a --serial of exactly 32 characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-c", "cat /proc/octeon_info"});
        const Outcome r = zorv_sim(args);
        EXPECT_EQ(r.status, c.status) << r.output;
        if (c.status == 0)
            EXPECT_EQ(info_line(r.output, "board_serial_number:"),
                      "board_serial_number: " + c.shown_or_error);
        else
            EXPECT_EQ(first_line(r.output), c.shown_or_error);
    }
}

}  // namespace

// The exit status is the last command's, as a shell's; -e stops at the
// first command that fails, with its status. The start-up load is not one
// of the script's commands.
TEST(Options, ExitStatusIsTheLastCommandsAndDashEStopsAtTheFirstFailure) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char *output;
    } cases[] = {
        {{"-c", "zorvctl poe eth9 off"}, 2, "zorvctl: eth9: no such port on this board\n"},
        {{"-c", "zorvctl poe eth9 off; cat eth0/on_switch"},
         0,
         "zorvctl: eth9: no such port on this board\n1\n"},
        {{"-c", "cat eth0/on_switch; cat eth0/power"},
         1,
         "1\ncat: eth0/power: Permission denied\n"},
        {{"-c", "frobnicate"}, 127, "sh: frobnicate: not found\n"},
        {{"-c", "cat eth0/power; quit"}, 1, "cat: eth0/power: Permission denied\n"},
        {{"-c", "cat eth0/power; exit"}, 1, "cat: eth0/power: Permission denied\n"},
        {{"-c", "quit now"}, 2, "usage: quit\n"},
        {{"-c", "echo 'open"}, 2, "sh: syntax error: unterminated quoted string\n"},
        {{"-e", "-c", "cat eth0/on_switch; cat eth0/power; cat eth0/on_switch"},
         1,
         "1\ncat: eth0/power: Permission denied\n"},
        {{"-e", "-c", "hw spi 3; cat eth0/on_switch"}, 2, "usage: hw spi [stuck|normal|busy N]\n"},
        {{"-e", "-c", "echo 'open"}, 2, "sh: syntax error: unterminated quoted string\n"},
        {{"-e", "-c", "cat eth0/on_switch"}, 0, "1\n"},
        {{"--fail", "chrdev", "-e", "-c", "hw button"},
         0,
         "insmod: can't insert 'zorv_platform.ko': Device or resource busy\nbutton: released\n"},
    };
    for (const auto &c : cases) {
        Outcome r = zorv_sim(c.args);
        std::string line;
        for (const std::string &a : c.args) line += " " + a;
        EXPECT_EQ(r.status, c.status) << "zorv-sim" << line;
        EXPECT_EQ(r.output, c.output) << "zorv-sim" << line;
    }
    // A script file, and the end of it without a newline, the same.
    char path[] = "/tmp/zorv-sim-status-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string script = "cat eth0/on_switch\ncat eth0/power";
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    EXPECT_EQ(zorv_sim({path}).status, 1);
    EXPECT_EQ(zorv_sim({"-e", path}).status, 1);
    unlink(path);
}
