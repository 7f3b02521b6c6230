# SPDX-License-Identifier: LicenseRef-Proprietary
# The ioctl fuzz target's inputs on the real kernel (tests/vm/fuzz_replay.sh).
# On x86_64 only: the replay's raw 32-bit addresses can point only at its
# own two pages there; on a 32-bit machine they could land anywhere in the
# replay's own memory.
# vm-arch: x86_64
. /vm/fuzz_replay.sh
fuzz_replay_case ioctl k70 k71 k72
