#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
# Reads the log of one run of the kernel's own checkers of C and fails when
# it holds a report that is not one of the exceptions below (each matched
# by its whole text, with its reason). Prints the reports it counts.
#   check-c.sh sparse LOG        # make C=2: every diagnostic line
#   check-c.sh coccinelle LOG    # make coccicheck MODE=report: every finding
set -eu
kind=$1
log=$2
case $kind in
sparse)
	# sparse's diagnostics, and the compiler's should a file be rebuilt:
	# FILE:LINE:COL: ..., and the include trail before one.
	pattern='^[^ :]+:[0-9]+:[0-9]+: |^[^ :]+: note: '
	;;
coccinelle)
	# FILE:LINE:COL-COL: message (report mode), or a script that failed.
	pattern='^[^ :]+:[0-9]+:[0-9]+(-[0-9]+)?: |coccicheck failed|parse error'
	;;
*)
	echo "check-c.sh: unknown checker '$kind' (sparse, coccinelle)" >&2
	exit 2
	;;
esac
reports=$(grep -E "$pattern" "$log" | while IFS= read -r line; do
	case $line in
	# On MIPS the kernel hands sparse the compiler's predefined macros
	# (arch/mips/Makefile's CHECKFLAGS) beside sparse's own for the
	# architecture; the two number the memory orders differently, and
	# sparse says so once per file. Nothing of the project's files.
	"builtin:1:9: warning: preprocessor token __ATOMIC_"*" redefined" | \
	"builtin:0:0: this was the original definition" | \
	"command-line: note: in included file:")
		continue
		;;
	esac
	echo "$line"
done)
if [ -n "$reports" ]; then
	echo "check-c: $kind reports:"
	echo "$reports" | sed 's/^/  /'
	exit 1
fi
# A run that looked at nothing has lost its checker.
case $kind in
sparse) runs=$(grep -c '^  CHECK ' "$log" || true) what="C files checked" ;;
coccinelle)
	runs=$(grep -Eo -- '(--cocci-file|-sp_file) [^ ]+' "$log" | sort -u | wc -l)
	what="scripts run"
	;;
esac
if [ "$runs" = 0 ]; then
	echo "check-c: $kind ran on nothing (see $log)"
	exit 1
fi
echo "check-c: $kind: nothing to report ($runs $what)"
