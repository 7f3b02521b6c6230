# SPDX-License-Identifier: LicenseRef-Proprietary
# Command 2 of flash0 on a real kernel. On x86 the plain number 2 is the
# VFS's own FIGETBSZ, which the kernel answers itself for every file before
# any driver sees it, writing the file system's block size over the
# record's first word. MIPS encodes its generic ioctls with a direction bit
# (FIGETBSZ is 0x20000002 there), so on the board's instruction set the
# number reaches the driver. The simulation has no VFS layer; this pins the
# real behaviour down on both.
board_load variant=k71
load
mknod /dev/flash0 c 200 0
out=$(/vm/flash_ioctl /dev/flash0 2)
case $(uname -m) in
mips*)
	check "command 2 reaches the driver: status 0" "$(echo "$out" | grep '^status')" "status:   0x00000000"
	check "the record arrives (SFDP header first)" "$(echo "$out" | sed -n 's/^data: *//p')" \
		"53 46 44 50 06 01 00 ff 00 06 01 10 30 00 00 ff"
	;;
*)
	check "the driver never sees command 2: status stays preset" "$(echo "$out" | grep '^status')" "status:   0x55555555"
	check "the kernel wrote the block size over id_buf" "$(echo "$out" | grep '^id_buf')" "id_buf:   0x00001000"
	;;
esac
out=$(/vm/flash_ioctl /dev/flash0 1)
check "command 1 reaches the driver" "$(echo "$out" | grep -E '^(status|id):' | tr -s ' ')" "status: 0x00000000
id: 5a 70 18"
unload_all
