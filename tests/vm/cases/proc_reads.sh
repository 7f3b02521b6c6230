# SPDX-License-Identifier: LicenseRef-Proprietary
# /proc/octeon_info through the real seq-file layer: reads of any size and
# from any offset give the same bytes as one whole read.
board_load variant=k72 serial=SERIAL-0042 rev=65535 kern_idx=255 mac=02:00:00:ab:cd:ef cpu_id=0x12345
load
whole=$(cat /proc/octeon_info)
check "the seven lines" "$whole" "processor_id:        0x012345
board_type:          21001
board_serial_number: SERIAL-0042
zorv_r1:             2
zorv_r2:             65535
curr_kern_idx:       255
mac_addr_base:       02:00:00:ab:cd:ef"
for bs in 1 7 64; do
	check "reads of $bs bytes" "$(dd if=/proc/octeon_info bs=$bs 2>/dev/null)" "$whole"
done
check "a read from offset 100" "$(dd if=/proc/octeon_info bs=1 skip=100 2>/dev/null)" "$(printf '%s' "$whole" | dd bs=1 skip=100 2>/dev/null)"
check "a read past the end is empty" "$(dd if=/proc/octeon_info bs=1 skip=4000 2>/dev/null | wc -c)" 0
# The file has no write operation; root may open it for writing, and the
# kernel then refuses the write itself.
check "writing is refused by the kernel" "$(write_count /proc/octeon_info 1)" "-5 (Input/output error)"
unload_all
