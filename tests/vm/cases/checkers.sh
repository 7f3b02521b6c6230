# SPDX-License-Identifier: LicenseRef-Proprietary
# The runner's scans catch what they look for: a module made for it causes
# one report of each checker this kernel has, and the scan that fails the
# other cases finds it. The runner runs this case last (see /init).
insmod $KO/zorv_checker_probe.ko fault=none
rmmod zorv_checker_probe
check "a load that does nothing wrong makes no report" "$(checker_reports)" ""

for f in warn:warning sleep:sleep lockdep:lockdep; do
	case ${f%:*} in
	sleep) kernel_has DEBUG_ATOMIC_SLEEP || continue ;;
	lockdep) kernel_has PROVE_LOCKING || continue ;;
	esac
	insmod $KO/zorv_checker_probe.ko fault=${f%:*}
	rmmod zorv_checker_probe
	expect_report ${f#*:}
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
