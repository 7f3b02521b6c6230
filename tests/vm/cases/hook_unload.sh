# SPDX-License-Identifier: LicenseRef-Proprietary
# The hooks the Ethernet driver calls, against unloads. The board model's
# caller calls both from softirq (a timer, every jiffy) while the module is
# loaded and unloaded twenty times: every call gets a hook's answer, and
# none is still running once the module's exit has returned. Then, where
# there is a second CPU, a receive path held up between loading
# is_switch0_member and calling it: the module's shutdown must still be
# waiting for it when the call runs. On one CPU the receive path keeps the
# shutdown from running at all, so there is nothing to hold.
board_load variant=k71
caller_field() { hw caller | sed -n "s/.*$1 \\([0-9]*\\).*/\\1/p"; }
hold_state() { hw caller | sed 's/.* hold //'; }
hold_is() { [ "$(hold_state)" = "$1" ]; }

hw caller start > /dev/null
bad=0
i=0
while [ $i -lt 20 ]; do
	load || bad=$((bad + 1))
	# Until this load's hooks have answered (the timer runs every jiffy).
	before=$(caller_field calls)
	n=50
	while [ "$(caller_field calls)" = "$before" ] && [ $n -gt 0 ]; do
		sleep 0.1
		n=$((n - 1))
	done
	[ $n -gt 0 ] || bad=$((bad + 1))
	unload || bad=$((bad + 1))
	i=$((i + 1))
done
check "20 loads, each with its hooks called from softirq, each unloaded" "$bad" 0
check "every answer a hook's, no call outliving the module's exit" \
	"$(caller_field bad) $(caller_field outlived)" "0 0"

cpus=$(nproc)
if [ "$cpus" -ge 2 ]; then
	# The held caller spins on CPU 0: the case's own processes keep off it.
	must_run taskset -p "$(printf '%x' $(((1 << cpus) - 2)))" $$ > /dev/null
	for round in 1 2; do
		load
		hw caller hold > /dev/null
		wait_for "round $round: a receive path holds is_switch0_member" 5 hold_is holding
		unload
		check "round $round: the shutdown waited for the held call" "$(hold_state)" \
			"exit waited for the call"
	done
	must_run taskset -p "$(printf '%x' $(((1 << cpus) - 1)))" $$ > /dev/null
	check "the held calls answered, none outliving the exit" \
		"$(caller_field bad) $(caller_field outlived)" "0 0"
fi
hw caller stop > /dev/null
unload_all
