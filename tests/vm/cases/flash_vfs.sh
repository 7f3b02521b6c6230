# SPDX-License-Identifier: LicenseRef-Proprietary
# Command 2 of flash0 on a real kernel. On x86 the plain number 2 is the
# VFS's own FIGETBSZ, which the kernel answers itself for every file before
# any driver sees it, writing the file system's block size over the
# record's first word; a 32-bit caller's compat ioctl goes the same way.
# MIPS encodes its generic ioctls with a direction bit (FIGETBSZ is
# 0x20000002 there), so on the board's instruction set the number reaches
# the driver. The simulation has no VFS layer; this pins the real behaviour
# down on both.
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

# The driver's own handler for every command, on every kernel, through
# vfs_ioctl() (zorv_ioctl_relay.ko): the record read and the user copies
# run there under the debug kernels' checkers (KASAN on x86_64), with the
# caller's own addresses. COMMAND|OPTION|what comes back: the result, the
# status word, the first line of the buffer the command fills (id for 1,
# data otherwise; the tool presets every byte to ee).
insmod $KO/zorv_ioctl_relay.ko
while IFS='|' read -r cmd option want; do
	out=$(run_tool /vm/flash_ioctl /dev/flash0 $cmd $option --relay)
	buf=data
	[ $cmd = 1 ] && buf=id
	got="$(echo "$out" | sed -n 's/^result: *//p')|$(echo "$out" | sed -n 's/^status: *//p')"
	got="$got|$(echo "$out" | sed -n "s/^$buf: *//p")"
	check "command $cmd ${option:-with good buffers} through the handler" "$got" "$want"
	[ "$option" = --bad-record ] || check "command $cmd ${option:-with good buffers}: the reserved word untouched" \
		"$(echo "$out" | sed -n 's/^reserved: *//p')" 0xaaaaaaaa
done <<EOF
2||0|0x00000000|53 46 44 50 06 01 00 ff 00 06 01 10 30 00 00 ff
2|--bad-data-buf|-14 (Bad address)|0x00000000|(not mapped)
2|--bad-record|-14 (Bad address)||ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee
1||0|0x00000000|5a 70 18
1|--bad-id-buf|-14 (Bad address)|0x00000000|(not mapped)
3||0|0x55555555|ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee
EOF
rmmod zorv_ioctl_relay
unload_all
