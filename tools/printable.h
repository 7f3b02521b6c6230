// SPDX-License-Identifier: LicenseRef-Proprietary
// The console's own messages and readouts in the one printed form of
// outside bytes that zorvctl uses too (zorvctl/escape_bytes.h): printable
// ASCII as it is, the backslash as "\\", every other byte "\xNN". What cat
// and tree show is not passed through here: showing a file as it is, is
// their job.
#pragma once

#include <string>

namespace console {

// Every byte of text in the printed form: for a message that is one line.
std::string printable(const std::string &text);
// The same, except that line ends stay line ends: for a readout of lines.
std::string printable_lines(const std::string &text);

}  // namespace console
