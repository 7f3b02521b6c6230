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
check "a write of a page minus one byte" "$(write_count $ZP/switch0/lock "$(head -c 4095 /dev/zero | tr '\0' '7')")" 4095
echo 0 > $ZP/switch0/lock
# A page or more in one write: 3.10's sysfs, as the simulation, gives the
# store a page less one byte and answers with that count; 6.1's gives it
# the whole page and refuses a longer write.
page=$(head -c 4096 /dev/zero | tr '\0' '7')
case $(kernel_line) in
3.10) whole=4095 longer=4095 ;;
*) whole=4096 longer="-7 (Argument list too long)" ;;
esac
check "a write of a whole page" "$(write_count $ZP/switch0/lock "$page")" "$whole"
echo 0 > $ZP/switch0/lock
check "a write of more than a page" "$(write_count $ZP/switch0/lock "${page}7")" "$longer"
echo 0 > $ZP/switch0/lock
check "a rejected mask is consumed and ignored" "$(write_count $ZP/switch0/switched_ports 4096)" 4
check "nothing switched" "$(cat $ZP/switch0/switched_ports)" 0
check "write-only files refuse reads" "$(read_result $ZP/eth0/power)" "Permission denied"
check "read-only files refuse writes" "$(write_result $ZP/eth0/carrier 1)" "Permission denied"
unload_all
