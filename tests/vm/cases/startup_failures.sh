# SPDX-License-Identifier: LicenseRef-Proprietary
# Start-up that does not complete: an unknown board is a positive result
# (the kernel warns and keeps the module, which created nothing), and a
# taken major fails the load and leaves nothing behind.
board_load variant=k71 board_code=k73
check "an unknown board loads" "$(load 2>&1)" ""
check_true "the kernel warns about the positive result" \
	log_has "<4>do_init_module: 'zorv_platform'->init suspiciously returned 1, it should follow 0/-E convention"
check "the module stays" "$(grep -c '^zorv_platform ' /proc/modules)" 1
check "no directory of ours" "$(cd $ZP && ls -d */ | tr -d / | tr '\n' ' ')" "holders notes sections "
check "no /proc file" "$(ls /proc/octeon_info 2>/dev/null)" ""
check "no device" "$(grep -c ' flash0$' /proc/devices)" 0
check "no hooks" "$(hw hooks | sed -n 1p)" "is_switch0_member: not set"
check "its unload touches nothing" "$(unload 2>&1)" ""

echo "== major 200 held by another driver"
board_load variant=k71 take_major=200
check "the load fails with the registration's error" "$(load 2>&1)" \
	"insmod: can't insert 'zorv_platform.ko': Device or resource busy"
check_true "the failure is logged at warning level" log_has "<4>Fail to register char device flash0 (200)"
check "the module is gone" "$(grep -c '^zorv_platform ' /proc/modules)" 0
check "no directory left" "$(ls -d $ZP 2>/dev/null)" ""
check "no /proc file left" "$(ls /proc/octeon_info 2>/dev/null)" ""
check "no thread left" "$(grep -l plat_kthread /proc/[0-9]*/comm 2>/dev/null)" ""
check "no hooks left" "$(hw hooks | sed -n 1p)" "is_switch0_member: not set"
hw major free
check "once the major is free the load succeeds" "$(load 2>&1)" ""
check_true "and logs its device line" log_has "<4>Registering char device flash0 (200) succeeds"
unload_all
