// SPDX-License-Identifier: LicenseRef-Proprietary
// Paths as the console takes them: absolute, or relative to the module's
// sysfs directory, where the console starts.
#pragma once

#include <string>

namespace console {

constexpr const char *kModuleDir = "/sys/module/zorv_platform";

inline std::string resolve_path(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path;
    if (path.empty() || path == ".") return kModuleDir;
    std::string rel = path;
    if (rel.compare(0, 2, "./") == 0) rel = rel.substr(2);
    return std::string(kModuleDir) + "/" + rel;
}

}  // namespace console
