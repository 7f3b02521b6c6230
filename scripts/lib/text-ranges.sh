# SPDX-License-Identifier: LicenseRef-Proprietary
# Where an object file's code lies in a built kernel: failslab's stack
# filter (require-start/end, reject-start/end) takes one address range, and
# on a kernel without fail-nth the VM's fault walk uses it to say whose
# allocations may fail (tools/real_backend.cpp). A file's .text is one piece
# of vmlinux's; one of its functions whose name is unique in vmlinux gives
# the offset.
#
#   kernel_text_ranges TREE CROSS_COMPILE OBJ...
# Prints "OBJ START END" (hexadecimal, END excluded) for each OBJ, a path
# in TREE such as lib/kobject.o.
kernel_text_ranges() {
  local tree=$1 cross=$2 obj symbols line name offset size addr start
  shift 2
  symbols=$("${cross}nm" "$tree/vmlinux") || return 1
  for obj; do
    size=$("${cross}objdump" -h "$tree/$obj" | awk '$2 == ".text" { print $3 }')
    [ -n "$size" ] || { echo "text-ranges: $obj has no .text" >&2; return 1; }
    addr=
    while read -r offset name; do
      line=$(awk -v n="$name" '$3 == n' <<< "$symbols")
      [ "$(wc -l <<< "$line")" = 1 ] && [ -n "$line" ] || continue
      addr=${line%% *}
      break
    done < <("${cross}objdump" -t "$tree/$obj" | awk '$3 == "F" && $4 == ".text" { print $1, $6 }')
    [ -n "$addr" ] || { echo "text-ranges: no function of $obj is named once in vmlinux" >&2; return 1; }
    # nm may print a 32-bit kernel's addresses sign-extended to 64 bits.
    start=$(( (0x$addr - 0x$offset) & 0xffffffff ))
    printf '%s 0x%08x 0x%08x\n' "$obj" $start $((start + 0x$size))
  done
}
