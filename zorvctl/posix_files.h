// SPDX-License-Identifier: LicenseRef-Proprietary
// The back end of the board and the VMs: the real files, through system calls.
#pragma once

#include "zorvctl/files.h"

namespace zorvctl {

class PosixFiles final : public Files {
public:
    long read_file(const char *path, char *buf, usize cap) override;
    long write_file(const char *path, const char *data, usize len) override;
    long ioctl(const char *path, unsigned cmd, FlashArg &arg) override;
};

class PosixOutput final : public Output {
public:
    void write(int stream, const char *text, usize len) override;
};

}  // namespace zorvctl
