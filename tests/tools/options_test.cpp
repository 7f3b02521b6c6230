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

// zorv-sim run with args, `input` on its standard input.
Outcome zorv_sim(const std::vector<std::string> &args, const std::string &input = "") {
    std::vector<char *> argv;
    std::string path = ZORV_SIM_PATH;
    argv.push_back(&path[0]);
    std::vector<std::string> own = args;
    for (std::string &a : own) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // The input goes through a file: a pipe's writer could block on it.
    char in_path[] = "/tmp/zorv-sim-input-XXXXXX";
    const int in = mkstemp(in_path);
    if (in < 0) return {-1, "mkstemp failed"};
    unlink(in_path);
    if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        lseek(in, 0, SEEK_SET) != 0)
        return {-1, "input file failed"};
    int out[2];
    if (pipe(out) != 0) return {-1, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in);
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
        // --mac=TEXT: a value beginning with '-' is given so (alone, the
        // next word is an option, not --mac's value).
        const Outcome r = zorv_sim({std::string("--mac=") + c.text, "-c", "cat /proc/octeon_info"});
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
        {{"-c", "frobnicate"}, 127, "sh: frobnicate: not found (help lists the commands)\n"},
        {{"-c", "cat eth0/power; quit"}, 1, "cat: eth0/power: Permission denied\n"},
        {{"-c", "cat eth0/power; exit"}, 1, "cat: eth0/power: Permission denied\n"},
        {{"-c", "quit now"}, 2, "quit: bad status 'now' (0 to 255)\n"},
        {{"-c", "quit 1 2"}, 2, "usage: quit [N]\n"},
        // exit N leaves at once with status N, as a shell's does.
        {{"-c", "exit 3; cat eth0/on_switch"}, 3, ""},
        {{"-c", "cat eth0/power; exit 0"}, 0, "cat: eth0/power: Permission denied\n"},
        {{"-c", "exit 255"}, 255, ""},
        {{"-c", "exit 256"}, 2, "exit: bad status '256' (0 to 255)\n"},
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

// What a user of the console meets first: combined flags, an option's
// missing value, standard input as the script, the errors of options and
// commands (one line, the nearest word, where to look), and -x printing
// the script's commands only.
TEST(Options, TheConsoleAsAUserMeetsIt) {
    const std::string kTry = "Try 'zorv-sim --help' for the options.\n";
    const struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string input;  // standard input
        int status;
        std::string output;  // the whole output, or with `part` a piece of it
        bool part;
        const char *absent;  // must not be in the output
    } cases[] = {
        {"single-letter flags combine",
         {"-ex", "-c", "cat eth0/power; cat eth0/on_switch"},
         "",
         1,
         "+ cat eth0/power\ncat: eth0/power: Permission denied\n",
         false,
         nullptr},
        {"a combined flag that takes a value",
         {"-xc", "echo hi"},
         "",
         0,
         "+ echo hi\nhi\n",
         false,
         nullptr},
        {"-x prints the script's commands, not the start-up load",
         {"-x", "-c", "echo hi"},
         "",
         0,
         "+ echo hi\nhi\n",
         false,
         nullptr},
        {"an option's missing value does not swallow the next option",
         {"--board", "-x", "-c", "echo hi"},
         "",
         2,
         "zorv-sim: --board needs k70, k71 or k72\n" + kTry,
         false,
         nullptr},
        {"a mistyped option: one line, the nearest, where to look",
         {"--bord", "k72"},
         "",
         2,
         "zorv-sim: unknown option '--bord' (did you mean '--board'?)\n" + kTry,
         false,
         nullptr},
        {"an unknown option",
         {"--frobnicate"},
         "",
         2,
         "zorv-sim: unknown option '--frobnicate'\n" + kTry,
         false,
         nullptr},
        {"an unknown letter among combined flags",
         {"-eq"},
         "",
         2,
         "zorv-sim: unknown option '-q'\n" + kTry,
         false,
         nullptr},
        {"- is standard input",
         {"-x", "-"},
         "cat eth0/on_switch\n",
         0,
         "+ cat eth0/on_switch\n1\n",
         false,
         nullptr},
        // A line the tokenizer refuses stops -e where it is.
        {"-e stops at a line that does not parse",
         {"-e", "-"},
         "echo before\necho \"unterminated\necho after\n",
         2,
         "before\nsh: syntax error: unterminated quoted string\n",
         false,
         nullptr},
        {"without -e the script goes on",
         {"-"},
         "echo before\necho \"unterminated\necho after\n",
         0,
         "before\nsh: syntax error: unterminated quoted string\nafter\n",
         false,
         nullptr},
        {"a mistyped command gets the nearest",
         {"-c", "laod"},
         "",
         127,
         "sh: laod: not found (did you mean 'load'? help lists the commands)\n",
         false,
         nullptr},
        {"help hw lists the hw commands",
         {"-c", "help hw"},
         "",
         0,
         "  hw flash [id 0xXXXXXX]",
         true,
         "  cat FILE"},
        {"help of a mistyped command",
         {"-c", "help laod"},
         "",
         1,
         "help: no command 'laod' (did you mean 'load'?)\n",
         false,
         nullptr},
        {"a failed ioctl call is a failed command",
         {"-e", "-c", "mknod /dev/flash0 c 200 0; ioctl /dev/flash0 1 --bad-record; hw button"},
         "",
         1,
         "result: -14 (Bad address)\n",
         true,
         "button:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = zorv_sim(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.output;
        if (c.part) {
            EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.output, c.output);
        }
        if (c.absent) {
            EXPECT_EQ(r.output.find(c.absent), std::string::npos) << r.output;
        }
    }
}

// The console's own messages print a word from the script or the command
// line in the printed form: every byte outside printable ASCII as \xNN, the
// backslash doubled; what echo prints stays as it is.
TEST(Options, OutsideBytesInTheConsolesOwnMessagesAreEscaped) {
    const struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    } cases[] = {
        {{"-c", "cat '\x1b[31m'"}, 1, "cat: \\x1b[31m: No such file or directory\n"},
        {{"-c", "cat 'a\\b'"}, 1, "cat: a\\\\b: No such file or directory\n"},
        {{"-c", "'\x1b[2J'"}, 127, "sh: \\x1b[2J: not found (help lists the commands)\n"},
        {{"-c", "hw mdio 1 '\x01\xff'"}, 1, "hw mdio: bad register '\\x01\\xff' (0 to 31)\n"},
        {{"-c", "hw '\x07'"}, 127, "hw: \\x07: unknown hardware command (help hw lists them)\n"},
        {{"-c", "hw netdev 'eth5\x1b'"},
         1,
         "hw netdev: bad interface 'eth5\\x1b' (eth0 to eth5)\n"},
        {{"-c", "help '\x1b'"}, 1, "help: no command '\\x1b'\n"},
        {{"-x", "-c", "echo '\x1b'"}, 0, "+ echo '\\x1b'\n\x1b\n"},
        {{"--board", "\x1b"},
         2,
         "zorv-sim: unknown board '\\x1b' (k70, k71 or k72; --board-code for any code)\nTry "
         "'zorv-sim --help' for the options.\n"},
    };
    for (const Case &c : cases) {
        const Outcome r = zorv_sim(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.output, c.output) << c.args.back();
    }
}
