# SPDX-License-Identifier: LicenseRef-Proprietary
# The store fuzz target's inputs on the real kernel (tests/vm/fuzz_replay.sh).
. /vm/fuzz_replay.sh
fuzz_replay_case store k70 k71 k72
