#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
# Which SoC registers the target build of zorv_platform.ko can reach: every
# KSEG1 address the code materialises (a "lui" of the 0xbe00 segment and the
# offset its register is then used with, by a load, a store or an addiu)
# must be one of the GPIO, pin-function and SPI controller registers.
#   check-mmio.sh MODULE.ko [CROSS_COMPILE]
ko=$1
cross=${2:-mipsel-linux-gnu-}
${cross}objdump -d --no-show-raw-insn "$ko" | awk '
	# A new function: no register holds anything yet.
	/^[0-9a-f]+ <.*>:$/ { split("", base); next }
	!/^ +[0-9a-f]+:\t/ { next }
	{
		op = $2
		split($NF, a, ",")
		if (op == "lui") {
			if (a[2] == "0xbe00") base[a[1]] = 1; else delete base[a[1]]
			next
		}
		# Uses: a load or store through a held register, or an addiu of it.
		if (op ~ /^(lw|sw|lbu|lb|sb|lhu|lh|sh)$/ && split(a[2], m, "(") == 2) {
			r = m[2]; sub(/\)$/, "", r)
			if (r in base) { printf "0xbe00%04x\n", m[1]; found++ }
		} else if (op == "addiu" && (a[2] in base)) {
			printf "0xbe00%04x\n", a[3]; found++
		}
		# Whatever the instruction writes no longer holds the segment.
		if (op !~ /^(sw|sb|sh|b.*|j|jr|jalr|jal|nop|sync)$/ && (a[1] in base)) delete base[a[1]]
	}
	END { if (!found) print "none" }
' | sort -u > "$ko.mmio"
allowed() {
	case $1 in
	0xbe000600|0xbe000620|0xbe000060) return 0 ;;
	0xbe000b[0-2][048c]) return 0 ;;
	esac
	return 1
}
fail=0
for a in $(cat "$ko.mmio"); do
	if allowed "$a"; then echo "check-mmio: $a"; else echo "check-mmio: $a is not a register of the module" >&2; fail=1; fi
done
[ "$(cat "$ko.mmio")" = none ] && { echo "check-mmio: no KSEG1 address found in $ko" >&2; fail=1; }
exit $fail
