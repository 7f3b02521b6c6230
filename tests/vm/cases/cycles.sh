# SPDX-License-Identifier: LicenseRef-Proprietary
# A hundred loads and unloads: every start-up builds the whole tree, every
# shutdown takes all of it away (directories, /proc file, device, thread),
# and the kernel stays clean.
board_load variant=k71
i=0
bad=0
while [ $i -lt 100 ]; do
	load || bad=$((bad + 1))
	[ -f $ZP/eth5/sfp_data ] && [ -f /proc/octeon_info ] || bad=$((bad + 1))
	unload || bad=$((bad + 1))
	i=$((i + 1))
done
check "100 cycles, each with the tree up and then gone" "$bad" 0
check "no directory left" "$(ls -d $ZP 2>/dev/null)" ""
check "no /proc file left" "$(ls /proc/octeon_info 2>/dev/null)" ""
check "no device left" "$(grep -c ' flash0$' /proc/devices)" 0
check "no thread left" "$(grep -l plat_kthread /proc/[0-9]*/comm 2>/dev/null)" ""
check "hooks cleared" "$(hw hooks)" "is_switch0_member: not set
get_switch0_pvid: not set"
check "start-up logged once per load" "$(case_log | grep -c 'Registering char device flash0 (200) succeeds')" 100
unload_all
