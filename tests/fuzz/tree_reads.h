// SPDX-License-Identifier: LicenseRef-Proprietary
// A read of every file the module shows a user: each readable file of the
// control tree under /sys/module/zorv_platform, and /proc/octeon_info.
//
// What holds for every one of them is checked on the way (a failed check
// ends the run): the read succeeds; a sysfs file's text fits the page the
// kernel hands its show function, less the byte it keeps for a NUL, and no
// show reported a count past the page; the text is not empty, ends in a
// newline (every format of docs/abi/ ends its last line) and holds no NUL
// byte (no format prints one: a NUL in a read is page content that nothing
// formatted). Nothing slept with the tree's lock held.
#pragma once

#include <map>
#include <string>

#include "sim/sim.h"

namespace fuzz {

constexpr const char *kTreeRoot = "/sys/module/zorv_platform";
constexpr const char *kBoardInfo = "/proc/octeon_info";
constexpr size_t kPage = 4096;

// Every readable file: its path and its text.
std::map<std::string, std::string> read_every_file(sim::Sim &s);

// One file as read_every_file reads and checks it.
std::string read_checked(sim::Sim &s, const std::string &path);

// The kernel log and the lock checks: no show overran its page, nothing
// slept in atomic context, no "BUG:" line.
void check_kernel_clean(sim::Sim &s);

}  // namespace fuzz
