// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl on the board and in the VMs: the real files.
#include "zorvctl/posix_files.h"
#include "zorvctl/tool.h"

namespace {
zorvctl::Buffers g_buffers;  // no heap on the static build
}

int main(int argc, char **argv) {
    zorvctl::PosixFiles files;
    zorvctl::PosixOutput output;
    return zorvctl::run(argc, const_cast<const char **>(argv), files, output, g_buffers);
}
