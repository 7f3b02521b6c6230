#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
# Turns the "->NAME value" markers of the compiled layout probe into the
# header that platform/layout.h includes (ZK_LAYOUT_HEADER). Both marker
# forms are understood: inside .ascii (newer kernels) and bare (3.10).
set -e
in=$1
out=$2
{
	echo "// Generated from the kernel tree the module is built against: do not edit."
	echo "#pragma once"
	sed -n -e 's/^[[:space:]]*\.ascii[[:space:]]*"\(.*\)".*/\1/' \
	       -e 's/^->\([A-Z_][A-Z0-9_]*\) [$#]*\([0-9][0-9]*\) .*/#define \1 \2/p' "$in"
} > "$out.tmp"
for name in ZK_KOBJECT_SIZE ZK_KOBJECT_ALIGN ZK_SPINLOCK_SIZE ZK_SPINLOCK_ALIGN \
	ZK_COMPLETION_SIZE ZK_COMPLETION_ALIGN; do
	grep -q "^#define $name " "$out.tmp" || { echo "gen-layout: $name missing in $in" >&2; rm -f "$out.tmp"; exit 1; }
done
mv "$out.tmp" "$out"
