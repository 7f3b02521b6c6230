#!/bin/sh
# SPDX-License-Identifier: LicenseRef-Proprietary
# The checker scan of the VM helpers (lib.sh's checker_reports) on stored
# kernel logs with KCSAN reports: a report is the project's when a frame of
# one of its modules is in it, and only those count; a report of the
# kernel's own races is dropped whole, and nothing after it with it.
#   race_reports_test.sh [SHELL]
set -u
here=$(cd "${0%/*}" && pwd)
shell=$(command -v "${1:-sh}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/tmp"
printf '#!/bin/sh\nexec cat "$KLOG"\n' > "$work/bin/dmesg"
chmod +x "$work/bin/dmesg"

rule="=================================================================="
# Two accesses of the kernel's own, with no frame of the project's modules.
kernel_race="$rule
BUG: KCSAN: data-race in tick_nohz_idle_stop_tick / tick_nohz_next_event

write to 0xffff88803ec1a0e8 of 8 bytes by task 0 on cpu 1:
 tick_nohz_idle_stop_tick+0x3b/0x120
 do_idle+0x1c5/0x230

read to 0xffff88803ec1a0e8 of 8 bytes by task 0 on cpu 0:
 tick_nohz_next_event+0x4e/0x210
 do_idle+0x1a1/0x230

Reported by Kernel Concurrency Sanitizer on:
CPU: 0 PID: 0 Comm: swapper/0 Not tainted 6.1.196 #1
$rule"
# One access in a module of the project's, the other in the kernel.
module_race="$rule
BUG: KCSAN: data-race in zk_sysfs_show [zorv_platform] / zk_kobj_release [zorv_platform]

write to 0xffffffffa0012340 of 8 bytes by task 77 on cpu 1:
 memset+0x1f/0x40
 zk_kobj_release+0x52/0xa0 [zorv_platform]
 kobject_put+0x9e/0x1a0

read to 0xffffffffa0012340 of 8 bytes by task 80 on cpu 0:
 zk_sysfs_show+0x2a/0x90 [zorv_platform]
 sysfs_kf_seq_show+0x101/0x1b0

Reported by Kernel Concurrency Sanitizer on:
CPU: 0 PID: 80 Comm: cat Tainted: P           O       6.1.196 #1
$rule"
# The module's frame only further down the stack: still the project's.
deep_race="$rule
BUG: KCSAN: data-race in netif_carrier_on / dev_get_stats

write to 0xffff8880061a4040 of 8 bytes by task 91 on cpu 1:
 netif_carrier_on+0x20/0x70
 zk_netif_carrier_on+0x9/0x10 [zorv_platform]
 plat_kthread_fn+0x120/0x1a0 [zorv_platform]

read to 0xffff8880061a4040 of 8 bytes by task 95 on cpu 0:
 dev_get_stats+0x31/0x140

Reported by Kernel Concurrency Sanitizer on:
CPU: 0 PID: 95 Comm: cat Not tainted 6.1.196 #1
$rule"
# The log ends inside the report (the VM stopped while it was printed).
module_race_cut=$(printf '%s\n' "$module_race" | sed '$d')
oops="BUG: kernel NULL pointer dereference, address: 0000000000000008"

failures=0
# NAME | LOG (variables, in order) | EXPECTED checker_reports, kinds only
while IFS='|' read -r name parts expect; do
	: > "$work/kernel.log"
	for p in $parts; do eval "printf '%s\\n' \"\$$p\"" >> "$work/kernel.log"; done
	got=$(cd "$work" && PATH="$work/bin:$PATH" TMPDIR="$work/tmp" KLOG="$work/kernel.log" \
		"$shell" -c ". '$here/lib.sh'; _log_start=0; checker_reports" 2>&1 | awk '{ print $1 }' | tr '\n' ' ')
	if [ "$got" = "$expect" ]; then
		echo "ok   $name"
	else
		echo "FAIL $name: expected '$expect', got '$got'"
		failures=$((failures + 1))
	fi
done <<'CASES'
the kernel's own race is not the project's|kernel_race|
a race with a module's access is a kcsan report|module_race|kcsan 
a module's frame deeper in a stack makes it the project's|deep_race|kcsan 
only the project's of several, one line each|kernel_race module_race kernel_race deep_race|kcsan kcsan 
a dropped report takes nothing after it along|kernel_race oops|oops 
a report cut off before its closing rule still counts|module_race_cut|kcsan 
CASES
[ $failures = 0 ]
