# SPDX-License-Identifier: LicenseRef-Proprietary
"""The VM runner: python3 scripts/lib/vmrunner test-all|vm-test|vm-console ARGS.
scripts/test-all, scripts/vm-test and scripts/vm-console call it."""
import subprocess
import sys

import test_all
import vm_console
import vm_test

COMMANDS = {"test-all": test_all.main, "packages": test_all.packages_main, "vm-test": vm_test.main, "vm-console": vm_console.main}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        print(f"usage: {sys.argv[0]} {'|'.join(COMMANDS)} ARGS...", file=sys.stderr)
        sys.exit(2)
    try:
        sys.exit(COMMANDS[sys.argv[1]](sys.argv[2:]))
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        # A step that cannot go on (a tree that does not build, a tool that
        # fails): said in one line, and the run fails.
        what = f"{' '.join(map(str, e.cmd))} failed (status {e.returncode})" \
            if isinstance(e, subprocess.CalledProcessError) else str(e)
        print(f"{sys.argv[1]}: {what}", file=sys.stderr)
        sys.exit(1)
