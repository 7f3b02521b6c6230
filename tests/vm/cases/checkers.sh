# SPDX-License-Identifier: LicenseRef-Proprietary
# The runner's scans catch what they look for: a module made for it causes
# one report of each checker this kernel has, and the scan that fails the
# other cases finds it. The runner runs this case last (see /init).
insmod $KO/zorv_checker_probe.ko fault=none
rmmod zorv_checker_probe
check "a load that does nothing wrong makes no report" "$(checker_reports)" ""

cpus=$(grep -c '^processor' /proc/cpuinfo)
# set_knob FILE VALUE: a detector's threshold for one probe, put back by
# restore_knob.
set_knob() { _knob=$1; _knob_was=$(cat "$1"); echo "$2" > "$1"; }
restore_knob() { echo "$_knob_was" > "$_knob"; }
WATCHDOG=/proc/sys/kernel/watchdog_thresh
HUNG=/proc/sys/kernel/hung_task_timeout_secs
RCU_STALL=/sys/module/rcupdate/parameters/rcu_cpu_stall_timeout

# FAULT:KIND:OPTION the kernel must have. In this order: a lockdep report
# turns lockdep off, a KASAN report (the kernel's taint) lock debugging,
# and the usercopy report is an oops that kills the reader.
for f in warn:warning: sleep:sleep:DEBUG_ATOMIC_SLEEP lockdep:lockdep:PROVE_LOCKING \
	kasan:kasan:KASAN ubsan:ubsan:UBSAN_SHIFT list:list:DEBUG_LIST \
	odebug:odebug:DEBUG_OBJECTS_TIMERS spin:softlockup:SOFTLOCKUP_DETECTOR \
	spin:rcu:RCU_STALL_COMMON hang:hung:DETECT_HUNG_TASK usercopy:usercopy:HARDENED_USERCOPY \
	race:kcsan:KCSAN; do
	fault=${f%%:*}
	kind=${f#*:}
	option=${kind#*:}
	kind=${kind%%:*}
	# Before 4.13 the soft lockup detector came with the hard one, as
	# LOCKUP_DETECTOR; since, that option is only what both select.
	[ "$option" = SOFTLOCKUP_DETECTOR ] && kernel_before 4 13 && option=LOCKUP_DETECTOR
	[ -z "$option" ] || kernel_has "$option" || continue
	# Where list corruption is a BUG (the distribution's kernel), the probe's
	# load would die in its init and the module could never be removed;
	# the oops rule catches that form.
	[ $kind = list ] && kernel_has BUG_ON_DATA_CORRUPTION && continue
	params=
	case $kind in
	softlockup)
		# Reported after twice the threshold, 2 s, once the watchdog's
		# timer runs on it: before 4.13 the timer keeps the old period
		# (4 s) to its next expiry. The CPU spins 8.
		set_knob $WATCHDOG 1
		params="spin_s=8" ;;
	rcu)
		# With one CPU, the one that spins, no grace period can start
		# while it spins, so there is no stall to report.
		[ "$cpus" -gt 1 ] || continue
		# 3 s, and 5 more with lockdep's RCU checks: the CPU spins 11.
		set_knob $RCU_STALL 3
		params="spin_s=11" ;;
	hung)
		# Two checks of 1 s apart see the task asleep: it sleeps 5.
		set_knob $HUNG 1
		params="hang_s=5" ;;
	kcsan)
		# KCSAN watches one access in some thousands, for 80 us: two
		# seconds of the race on two CPUs give it thousands of chances.
		# Should the host not run the VM's CPUs side by side at all in
		# that time, the race runs again, up to five times.
		for try in 1 2 3 4 5; do
			insmod $KO/zorv_checker_probe.ko fault=race race_ms=2000
			rmmod zorv_checker_probe
			# Read whole: a reader that leaves early would kill the scan.
			checker_reports > /tmp/race-reports
			grep -q '^kcsan ' /tmp/race-reports && break
		done
		expect_report kcsan
		continue ;;
	esac
	insmod $KO/zorv_checker_probe.ko fault=$fault $params
	if [ $fault = usercopy ]; then
		major=$(awk '$2 == "zorv_checker_probe" { print $1 }' /proc/devices)
		mknod /dev/zorv_checker_probe c "$major" 0
		# The kernel kills the reader: its status says nothing here.
		(cat /dev/zorv_checker_probe > /dev/null) 2> /dev/null
		rm -f /dev/zorv_checker_probe
	fi
	rmmod zorv_checker_probe
	case $kind in softlockup|rcu|hung) restore_knob ;; esac
	expect_report $kind
done

if kernel_has DEBUG_KMEMLEAK; then
	# The runner's own scan has run; what it saw is not this case's.
	echo clear > $KMEMLEAK
	insmod $KO/zorv_checker_probe.ko fault=leak
	rmmod zorv_checker_probe
	leaks=$(kmemleak_module_leaks | grep -c '^unreferenced object')
	check_true "kmemleak finds the objects the unloaded module left behind ($leaks of 16)" \
		[ "$leaks" -gt 0 ]
	echo clear > $KMEMLEAK
fi
