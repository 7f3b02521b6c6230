# SPDX-License-Identifier: LicenseRef-Proprietary
# The monitor on the kernel's clock, left to run on its own: the kernel-
# clock build (kmod/Kbuild: the target's msleep and jiffies, the board
# model's registers) loaded and unloaded again and again at moments that
# fall anywhere in its once-a-second cycle, while several tasks read every
# file and write every directory, SFP modules are seated and pulled, the
# links flap, interfaces go away and come back, and the Ethernet driver
# calls the hooks from softirq. zorv.soak=S on the kernel command line sets
# how long (vm-test's ZORV_SOAK_S; 60 s by default).
#
# The storm goes on until the loader has what the verdict counts, so on a
# guest whose host is busy with other work it runs several times longer
# (over 600 s for a 60 s soak on two loaded host cores, where every other
# case stays far below that):
# case limit: 2400 s plus the soak
#
# The verdict is counts, never times: no checker report (the runner's scan
# of the case's log), every read of a file of a loaded module answered,
# every unload returned (a thread that misses its stop keeps rmmod in
# kthread_stop: the kernel's hung-task detector reports it, and the case
# ends there), and every statistics call made in an even cycle of the
# module's own count, which the board model keeps by the one SFP presence
# poll each cycle makes (kmod/board/monitor_cycles.h). Objects left behind
# show in the runner's kmemleak scan after the last unload.
KCLOCK_KO=$KO/kclock/zorv_platform.ko
soak_s=$(sed -n 's/.*zorv\.soak=\([0-9]*\).*/\1/p' /proc/cmdline)
soak_s=${soak_s:-60}
S=/tmp/soak
rm -rf $S && mkdir -p $S

board_load variant=k71
hw partner eth1 all > /dev/null
hw fibre eth5 connected > /dev/null
module_a="vendor=ALPHA part=AP-1000-SX-LC rev=B2 serial=AAAAAAAAAAAAAAAA date=230101AA oui=00-11-22 connector=LC rate=13"
module_b="vendor=BETA part=B-FX rev=1 serial=B date=190707 oui=FE-DC-BA connector=SC rate=1"

# The control file keeps one answer, the last command's: the tasks take
# turns (mkdir is atomic), so the loader's questions get their own answers.
board() {
	until mkdir $S/board.lock 2> /dev/null; do sleep 0.05; done
	hw "$@"
	_board_st=$?
	rmdir $S/board.lock
	return $_board_st
}

# The module's state for the readers: "GENERATION up" from a load's return
# to the start of its unload, "GENERATION down" otherwise. Replaced whole
# (rename), so a reader never sees half a line.
set_state() { echo "$1 $2" > $S/state.new && mv $S/state.new $S/state; }
set_state 0 down

# An unload takes a cycle at most (the stop is seen once the thread's sleep
# ends) and a task here never waits uninterruptibly longer: the hung-task
# detector names an rmmod stuck in kthread_stop. On 6.1 within 30 s, as in
# the debug kernels, rather than the distribution's two minutes; 3.10
# keeps its two minutes, since its kmemleak thread sleeps uninterruptibly
# for its first minute after boot.
HUNG=/proc/sys/kernel/hung_task_timeout_secs
if [ -w $HUNG ] && ! kernel_before 4 0 && [ "$(cat $HUNG)" -gt 30 ]; then
	hung_was=$(cat $HUNG)
	echo 30 > $HUNG
fi
restore_hung() { [ -z "${hung_was:-}" ] || echo "$hung_was" > $HUNG; }
# rmmod, watched: status 0 once it has returned, 1 if the detector reports
# it hung first (it stays so; without a detector the case's limit ends it).
# The log is searched every 5 s: a search reads the whole log, and the
# unloads are many.
unload_returns() {
	rmmod zorv_platform &
	_rmmod=$!
	_looks=0
	while kill -0 $_rmmod 2> /dev/null; do
		_looks=$((_looks + 1))
		if [ $((_looks % 25)) = 0 ]; then
			checker_reports > $S/reports.$1
			if grep -q '^hung ' $S/reports.$1; then
				echo "an unload did not return: $(grep '^hung ' $S/reports.$1 | head -n 1)" >> $S/hung
				return 1
			fi
		fi
		sleep 0.2
	done
	wait $_rmmod
}

# Every file that can be read, in every directory, as the module makes them.
insmod $KCLOCK_KO
readable=$(cd $ZP && for d in $(ls -d */ | sort); do
	d=${d%/}
	case $d in holders|notes|sections|drivers|parameters) continue ;; esac
	for f in $(ls $d); do [ $((0$(stat -c %a $d/$f) & 0444)) != 0 ] && echo $d/$f; done
done)
if ! unload_returns main; then
	check "every unload returned" "$(cat $S/hung)" ""
	restore_hung
	return
fi
check_true "the module has files to read" [ -n "$readable" ]

# The loader ends the storm, once the time is up and it has seen what the
# verdict counts: several loads, more of the monitor's cycles than loads,
# and statistics calls. A slow machine runs longer rather than less; a
# monitor that never cycles ends at the case's time limit.
end=$(($(cut -d. -f1 /proc/uptime) + soak_s))
min_loads=4
running() { [ ! -e $S/stop ]; }
enough() {
	[ "$(cut -d. -f1 /proc/uptime)" -ge $end ] && [ $loads -ge $min_loads ] && [ $calls -gt 0 ] &&
		[ "$(board cycles | sed -n 's/^polls //p')" -gt $loads ]
}

# A read that fails while the state read before and after is the same
# "up" is a fault; one that overlaps an unload or a load is not.
reader() {
	bad=0 reads=0
	while running; do
		for f in $readable; do
			read -r before < $S/state
			if ! cat $ZP/$f > /dev/null 2>&1; then
				read -r after < $S/state
				if [ "$before" = "$after" ] && [ "${before#* }" = up ]; then
					bad=$((bad + 1))
					echo "$f unreadable while loaded ($before)" >> $S/unreadable
				fi
			fi
			reads=$((reads + 1))
		done
	done
	echo "$bad $reads" > $S/reader.$1
}
# Writes may fail while the module is away; only that they run is counted.
port_writer() {
	n=0
	while running; do
		p=$ZP/eth$1
		{ echo 2 > $p/poe; echo 0 > $p/poe
		  echo 25616 > $p/change_sda; echo 1 > $p/change_sda
		  echo 0 > $p/power; echo 1 > $p/power
		  echo 3 > $p/led; } 2> /dev/null
		n=$((n + 1))
	done
	echo $n > $S/writer.eth$1
}
switch_writer() {
	n=0
	while running; do
		# Never 0: a cycle with no switched port makes no statistics call.
		{ echo 6 > $ZP/switch0/switched_ports
		  echo $1 > $ZP/switch0/lock
		  echo 0 > $ZP/switch0/lock
		  echo 2 > $ZP/switch0/switched_ports
		  echo 2 > $ZP/global/last_led; echo 3 > $ZP/global/last_led; } 2> /dev/null
		n=$((n + 1))
	done
	echo $n > $S/writer.switch$1
}
sfp_changer() {
	n=0
	while running; do
		board sfp remove eth5 > /dev/null 2>&1
		sleep 0.3
		if [ $((n % 2)) = 0 ]; then board sfp insert eth5 $module_a > /dev/null 2>&1
		else board sfp insert eth5 $module_b > /dev/null 2>&1; fi
		sleep 0.7
		n=$((n + 1))
	done
}
link_flapper() {
	while running; do
		board fibre eth5 disconnected > /dev/null 2>&1
		board partner eth1 none > /dev/null 2>&1
		sleep 0.6
		board fibre eth5 connected > /dev/null 2>&1
		board partner eth1 all > /dev/null 2>&1
		sleep 0.9
	done
}
# The interface the fibre link is mirrored onto, and a copper one.
netdev_changer() {
	while running; do
		board netdev eth5 absent > /dev/null 2>&1
		board netdev eth1 down > /dev/null 2>&1
		sleep 1.1
		board netdev eth5 up > /dev/null 2>&1
		board netdev eth1 up > /dev/null 2>&1
		sleep 1.7
	done
}
# Loads for lengths that are not whole cycles, so each unload falls at
# another point of one; between an unload and the next load, when the
# thread is gone, the board's stamps of the statistics calls are taken
# and the presence polls counted: a call stamped P after the load that
# began at P0 was made in cycle P - P0 - 1 (the poll comes first in a
# cycle).
loader() {
	g=0 loads=0 unloads=0 calls=0 odd=0 failed_loads=0
	while ! enough; do
		for hold in 1.3 2.7 0.4 3.5 1.9 0.8 2.2; do
			enough && break
			p0=$(board cycles | sed -n 's/^polls //p')
			if ! insmod $KCLOCK_KO; then
				failed_loads=$((failed_loads + 1))
				break 2
			fi
			loads=$((loads + 1))
			echo 6 > $ZP/switch0/switched_ports
			g=$((g + 1))
			set_state $g up
			sleep $hold
			set_state $g down
			if ! unload_returns loader; then
				set_state $g stuck
				break 2
			fi
			unloads=$((unloads + 1))
			board cycles take > $S/stamps
			while read -r stamp dropped; do
				if [ "$stamp" = dropped ]; then
					odd=$((odd + dropped))
					echo "load $g: $dropped statistics calls not stamped" >> $S/odd
					continue
				fi
				calls=$((calls + 1))
				cycle=$((stamp - p0 - 1))
				if [ $cycle -lt 0 ] || [ $((cycle % 2)) != 0 ]; then
					odd=$((odd + 1))
					echo "load $g: a statistics call in cycle $cycle" >> $S/odd
				fi
			done < $S/stamps
		done
	done
	echo "$loads $unloads $failed_loads $calls $odd $(board cycles | sed -n 's/^polls //p')" > $S/loader
	touch $S/stop
}

# The storm yields to the loader. At one priority, on a guest slowed down
# by other work on its host, the loader's steps queued behind nine busy
# tasks and the soak ran on past the case's limit before it had the loads
# the verdict counts. The storm still runs whenever the loader sleeps or
# waits (its holds, an unload in kthread_stop), and on a second CPU
# throughout.
storm() {
	"$@" &
	renice -n 19 -p $! > /dev/null
}
board caller start > /dev/null
for r in 1 2; do storm reader $r; done
for p in 1 2; do storm port_writer $p; done
for w in 1 2; do storm switch_writer $w; done
storm sfp_changer
storm link_flapper
storm netdev_changer
loader &
wait
restore_hung
check "every unload returned" "$(cat $S/hung 2> /dev/null)" ""
[ -s $S/hung ] && return
board caller stop > /dev/null
caller=$(hw caller)

read -r loads unloads failed_loads calls odd polls < $S/loader
echo "@@NOTE soak of $soak_s s: $loads loads, $polls cycles, $calls statistics calls, $(cat $S/reader.1 $S/reader.2 | awk '{ r += $2 } END { print r }') reads"
check "every load loaded and every unload succeeded (failed loads, unloads missing)" \
	"$failed_loads $((loads - unloads))" "0 0"
check_true "the module was loaded and unloaded again and again ($loads loads)" [ "$loads" -gt 1 ]
check_true "the monitor ran its cycles on the kernel's clock ($polls presence polls)" [ "$polls" -gt "$loads" ]
check_true "statistics calls were made ($calls)" [ "$calls" -gt 0 ]
check "no statistics call outside an even cycle" "$odd $(cat $S/odd 2> /dev/null | head -n 5)" "0 "
check "no file of the loaded module failed a read" \
	"$(cat $S/reader.1 $S/reader.2 | awk '{ b += $1; r += $2 } END { print b, (r > 0) }') $(head -n 5 $S/unreadable 2> /dev/null)" "0 1 "
check_true "writers of every directory got through" \
	[ "$(cat $S/writer.eth1)" -gt 0 -a "$(cat $S/writer.eth2)" -gt 0 -a "$(cat $S/writer.switch1)" -gt 0 -a "$(cat $S/writer.switch2)" -gt 0 ]
check "the driver's hook calls got valid answers and none outlived an unload (bad, outlived)" \
	"$(echo "$caller" | sed -n 's/.*bad \([0-9]*\) outlived \([0-9]*\).*/\1 \2/p')" "0 0"
unload_all
