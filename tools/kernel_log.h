// SPDX-License-Identifier: LicenseRef-Proprietary
// The running kernel's log as the console's dmesg shows it: records read
// from /dev/kmsg, and the kernel's own lines a simulated kernel does not
// write left out.
#pragma once

#include <string>
#include <vector>

#include "tools/backend.h"

namespace console {

// One /dev/kmsg record ("PRI,SEQ,TIME,FLAGS;TEXT", then " KEY=VALUE"
// lines): its level and its text, the kernel's \xNN escapes undone. False
// for a record that is not the kernel's own (a user-space message, which
// has a facility) or is not one at all.
bool parse_kmsg_record(const std::string &record, LogLine &line);

// The lines of the module and the board's other drivers, without what the
// kernel adds around them: taint notes, stack dumps and warning blocks, the
// kobject core's and the loader's notes on an injected failure, the
// network stack's notes, the file reader's refusal of a special file, and
// the lines of the project's test modules.
std::vector<LogLine> without_kernel_lines(const std::vector<LogLine> &lines);

}  // namespace console
