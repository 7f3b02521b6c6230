// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl's output kept as strings, standard output and error apart.
#pragma once

#include <string>

#include "zorvctl/files.h"

namespace zorv_test {

class StringOutput final : public zorvctl::Output {
public:
    void write(int stream, const char *text, zorvctl::usize len) override {
        (stream == 1 ? out : err).append(text, len);
    }
    std::string out, err;
};

}  // namespace zorv_test
