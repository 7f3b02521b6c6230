#!/bin/sh
# Which SoC registers the target build of zorv_platform.ko can reach: every
# KSEG1 address the code materialises (a "lui" of the 0xbe00 segment and the
# offset its register is then used with, by a load, a store or an addiu)
# must be one of the GPIO, pin-function and SPI controller registers.
#   check-mmio.sh MODULE.ko [CROSS_COMPILE]
ko=$1
cross=${2:-mipsel-linux-gnu-}
${cross}objdump -d --no-show-raw-insn "$ko" | awk '
	/\tlui\t/ {
		split($NF, a, ",")
		if (a[2] == "0xbe00") base[a[1]] = 1; else delete base[a[1]]
		next
	}
	/\t(lw|sw|addiu|lbu|sb|lhu|sh)\t/ {
		split($NF, a, ",")
		if ($0 ~ /\taddiu\t/) {
			if (a[2] in base) { printf "0xbe00%04x\n", a[3]; found++ }
			if ((a[1] in base) && a[1] != a[2]) delete base[a[1]]
		} else if (split(a[2], m, "(") == 2) {
			r = m[2]; sub(/\)$/, "", r)
			if (r in base) { printf "0xbe00%04x\n", m[1]; found++ }
		}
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
