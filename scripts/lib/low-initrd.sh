# SPDX-License-Identifier: LicenseRef-Proprietary
# Where a 3.10 MIPS kernel finds its initramfs under QEMU's Malta board.
# QEMU puts an -initrd near the top of low memory, and 3.10 hangs there
# after "Early memory node ranges"; just past the kernel's image it boots.
# QEMU's generic loader puts the file there, the kernel takes it from
# rd_start/rd_size on its command line.
#
#   low_initrd VMLINUX INITRD
# Sets low_initrd_qemu (QEMU's options) and low_initrd_append (the kernel's
# command line).
low_initrd() {
  local end phys size
  end=$(mipsel-linux-gnu-nm "$1" | awk '$3 == "_end" { print substr($1, length($1) - 7) }')
  [ -n "$end" ] || { echo "low-initrd: $1 has no _end symbol" >&2; return 1; }
  # The image's end in physical memory (KSEG0 is mapped from 0), rounded up
  # to a megabyte: the kernel clears its bss up to _end.
  phys=$(( ((0x$end & 0x1fffffff) + 0xfffff) & ~0xfffff ))
  size=$(stat -c %s "$2")
  low_initrd_qemu=(-device "loader,file=$2,addr=$(printf '0x%08x' $phys),force-raw=on")
  low_initrd_append=$(printf 'rd_start=0x%08x rd_size=%d' $((0x80000000 | phys)) "$size")
}
