// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl run as the board runs it, over any back end: its output kept as
// strings, standard output and error apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zorvctl/files.h"
#include "zorvctl/tool.h"

namespace zorv_test {

class StringOutput final : public zorvctl::Output {
public:
    void write(int stream, const char *text, zorvctl::usize len) override {
        (stream == 1 ? out : err).append(text, len);
    }
    std::string out, err;
};

// `zorvctl ARGS...`: its exit status.
inline int run_zorvctl(zorvctl::Files &files, StringOutput &out, std::vector<const char *> args) {
    args.insert(args.begin(), "zorvctl");
    auto buffers = std::make_unique<zorvctl::Buffers>();
    return zorvctl::run(static_cast<int>(args.size()), args.data(), files, out, *buffers);
}

}  // namespace zorv_test
