# SPDX-License-Identifier: LicenseRef-Proprietary
# Writes through the real sysfs: the module consumes every write whole, and
# what it does not accept it ignores.
board_load variant=k71
load
check "a short write is consumed whole" "$(write_count $ZP/switch0/lock 5)" 1
check "a long write is consumed whole" "$(write_count $ZP/switch0/lock 123456789012345678901234567890)" 30
check "the first owner holds the word" "$(cat $ZP/switch0/lock)" 5
check "text without a number reads as 0 and frees" "$(write_count $ZP/switch0/lock garbage)" 7
check "freed" "$(cat $ZP/switch0/lock)" 0
# The kernel's page (16 KiB on the 6.1 MIPS kernel, 4 KiB elsewhere).
page_size=$(awk '/^KernelPageSize:/ { print $2 * 1024; exit }' /proc/self/smaps)
page=$(head -c "$page_size" /dev/zero | tr '\0' '7')
check "a write of a page minus one byte" "$(write_count $ZP/switch0/lock "${page%7}")" $((page_size - 1))
echo 0 > $ZP/switch0/lock
# A page or more in one write: 3.10's sysfs, as the simulation, gives the
# store a page less one byte and answers with that count; 6.1's gives it
# the whole page.
case $(kernel_line) in
3.10) cut=$((page_size - 1)) ;;
*) cut=$page_size ;;
esac
check "a write of a whole page" "$(write_count $ZP/switch0/lock "$page")" $cut
echo 0 > $ZP/switch0/lock
check "a write of more than a page" "$(write_count $ZP/switch0/lock "${page}7")" $cut
echo 0 > $ZP/switch0/lock
check "a rejected mask is consumed and ignored" "$(write_count $ZP/switch0/switched_ports 4096)" 4
check "nothing switched" "$(cat $ZP/switch0/switched_ports)" 0
check "write-only files refuse reads" "$(read_result $ZP/eth0/power)" "Permission denied"
check "read-only files refuse writes" "$(write_result $ZP/eth0/carrier 1)" "Permission denied"
unload_all
