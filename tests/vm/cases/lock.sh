# SPDX-License-Identifier: LicenseRef-Proprietary
# The ownership word from another kernel module: its exports take and free
# the same word the switch0/lock file shows, and of several takers racing
# on different CPUs exactly one gets it.
board_load variant=k71
load
insmod $KO/zorv_locktest.ko mode=basic owner=5 other=7 release=1
check_true "take 5 on a free word gets it; 7 and 5 again see holder 5" \
	log_has "<6>zorv_locktest: lock(5)=0 lock(7)=5 lock(5)=5"
check "the file shows the holder" "$(cat $ZP/switch0/lock)" 5
check "the module using the exports cannot go first" "$(rmmod zorv_platform 2>&1 >/dev/null | sed 's/.*: //')" \
	"Resource temporarily unavailable"
rmmod zorv_locktest
check "unlock from the other module frees the word" "$(cat $ZP/switch0/lock)" 0

echo -1 > $ZP/switch0/lock
insmod $KO/zorv_locktest.ko mode=basic owner=3 other=4
check_true "a word taken through the file is held against the exports" \
	log_has "<6>zorv_locktest: lock(3)=-1 lock(4)=-1 lock(3)=-1"
rmmod zorv_locktest
echo 0 > $ZP/switch0/lock

insmod $KO/zorv_locktest.ko mode=race threads=8
line=$(case_log | grep 'zorv_locktest: race of 8')
check "of eight racing takers exactly one wins" "${line%%, holder*}" "<6>zorv_locktest: race of 8: 1 winner(s)"
holder=${line##*holder }
check "the word holds the winner" "$(cat $ZP/switch0/lock)" "$holder"
rmmod zorv_locktest
unload_all
