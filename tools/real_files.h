// SPDX-License-Identifier: LicenseRef-Proprietary
// The running kernel's files as the console's commands read and write
// them: a whole file as cat reads it, one write(2) as a shell's echo makes
// it, and a directory's entries in the order they were made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/backend.h"

namespace console {

// The whole file; -errno in *rc (0 when read).
std::string read_whole_file(const std::string &path, long *rc);
// Opened as a shell's redirection opens it (created, truncated), one write:
// its count, or -errno of the open or the write.
long write_once(const std::string &path, const std::string &data);
// Entries but "." and ".." and those `skip` names, in the order the kernel
// made them: sysfs and procfs number their inodes as they make them.
std::vector<DirEntry> list_in_creation_order(const std::string &dir,
                                             const std::function<bool(const std::string &)> &skip);

}  // namespace console
