// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tests/fuzz/tree_reads.h"

#include <vector>

#include "tests/fuzz/fuzz_board.h"

namespace fuzz {

namespace {

constexpr unsigned kReadBits = 0444;

void check_text(const std::string &path, const std::string &text) {
    if (text.empty()) fail(path + ": empty read");
    if (text.back() != '\n') fail(path + ": no newline at the end of \"" + text + "\"");
    if (text.find('\0') != std::string::npos) fail(path + ": a NUL byte in the text");
}

// Descends depth first and skips files with no read bit for owner, group or other: mode 0200 &
// 0444 is 0, so a write-only file never reaches read_checked.
void walk(sim::Sim &s, const std::string &dir, std::map<std::string, std::string> &out) {
    for (const sim::DirEntry &e : s.ls(dir)) {
        const std::string path = dir + "/" + e.name;
        if (e.is_dir) {
            walk(s, path, out);
        } else if (e.mode & kReadBits) {
            out[path] = read_checked(s, path);
        }
    }
}

}  // namespace

std::string read_checked(sim::Sim &s, const std::string &path) {
    std::string text;
    long rc = 0;
    // rfind from position 0 can match only at the start, which makes this a prefix test. The
    // limits differ by branch: a /proc text of exactly 4096 bytes passes, while a sysfs text may
    // hold 4095 at most.
    if (path.rfind("/proc/", 0) == 0) {
        text = s.cat(path, &rc);
        if (rc < 0) fail(path + ": read failed: " + std::to_string(rc));
        if (text.size() > kPage) fail(path + ": more than a page");
    } else {
        // Asked for two pages: whatever the show left in its page comes out.
        rc = s.read(path, text, 2 * kPage);
        if (rc < 0) fail(path + ": read failed: " + std::to_string(rc));
        if (text.size() >= kPage) fail(path + ": the text fills the page");
    }
    check_text(path, text);
    return text;
}

std::map<std::string, std::string> read_every_file(sim::Sim &s) {
    std::map<std::string, std::string> out;
    walk(s, kTreeRoot, out);
    if (s.exists(kBoardInfo)) out[kBoardInfo] = read_checked(s, kBoardInfo);
    // Runs after the reads so that log lines and lock violations they caused are counted.
    check_kernel_clean(s);
    return out;
}

void check_kernel_clean(sim::Sim &s) {
    if (s.atomic_sleep_violations() != 0) fail("a sleep with a lock held or interrupts off");
    for (const sim::LogLine &l : s.dmesg()) {
        // Linux sysfs logs this when a show returns a page or more and then cuts the count short,
        // so the length check in read_checked alone could miss it.
        if (l.text.find("bad count") != std::string::npos)
            fail("a show returned more than its page: " + l.text);
        if (l.text.find("BUG:") != std::string::npos) fail("kernel: " + l.text);
    }
}

}  // namespace fuzz
