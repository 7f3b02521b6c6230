#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
# carry-files on console scripts as they are: every file an eeprom= word
# names, bare or quoted, goes where the VM's board model reads it (a
# relative name beside the console's directory, an absolute one at its own
# path under vm/files), and a name that is no file here is left out.
#   carry_files_test.sh
set -u
here=$(cd "${0%/*}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
mkdir -p "$work/base/sub" "$work/abs" "$work/rootfs"
echo a > "$work/base/a.bin"
echo b > "$work/base/sub/b.bin"
echo c > "$work/abs/c.bin"
echo q > "$work/base/quoted.bin"
cat > "$work/script.zsim" <<EOF
hw sfp insert eth5 eeprom=a.bin
hw sfp insert eth4 'eeprom=sub/b.bin'; cat eth4/sfp_data
hw sfp insert eth5 eeprom="$work/abs/c.bin" vendor=X
hw sfp insert eth5 eeprom='quoted.bin'
hw sfp insert eth5 eeprom=nosuch.bin
hw sfp insert eth5 eeprom=sub
echo a.bin
EOF
"$here/carry-files" "$work/rootfs" /vm/run "$work/base" "$work/script.zsim" || fails=$((fails + 1))
expect() {  # DESCRIPTION CONDITION...
	d=$1
	shift
	if "$@"; then echo "ok   $d"; else echo "FAIL $d"; fails=$((fails + 1)); fi
}
expect "a bare relative name, beside the console's directory" \
	cmp -s "$work/base/a.bin" "$work/rootfs/vm/run/a.bin"
expect "a quoted word's name, with its directory" \
	cmp -s "$work/base/sub/b.bin" "$work/rootfs/vm/run/sub/b.bin"
expect "an absolute name, at its own path" \
	cmp -s "$work/abs/c.bin" "$work/rootfs/vm/files$work/abs/c.bin"
expect "a quoted value's name" cmp -s "$work/base/quoted.bin" "$work/rootfs/vm/run/quoted.bin"
expect "nothing else: no missing name, no directory, no other word" \
	[ "$(cd "$work/rootfs" && find . -type f | sort | tr '\n' ' ')" = \
	"./vm/files$work/abs/c.bin ./vm/run/a.bin ./vm/run/quoted.bin ./vm/run/sub/b.bin " ]
[ $fails = 0 ]
