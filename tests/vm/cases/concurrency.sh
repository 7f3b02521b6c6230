# SPDX-License-Identifier: LicenseRef-Proprietary
# Readers of every file of every directory and writers of every directory
# at once, on every CPU the VM has (two on x86_64), with the monitor thread
# running its cycles back to back, the SFP module changing under it, and another kernel module
# taking and freeing the ownership word through its exports in a loop. Every read still gives a
# well-formed answer, sfp_data is always one module's whole text, the
# writes land, and nothing faults (the runner's checkers look at the log).
board_load variant=k71
load
check "the VM runs on the CPUs it was given" "$(nproc)" \
	"$(sed -n 's/.*zorv\.cpus=\([0-9]*\).*/\1/p' /proc/cmdline)"
hw partner eth1 all > /dev/null
hw fibre eth5 connected > /dev/null

# Two modules that differ in every field, so a torn copy shows in any line.
module_a="vendor=ALPHA part=AP-1000-SX-LC rev=B2 serial=AAAAAAAAAAAAAAAA date=230101AA oui=00-11-22 connector=LC rate=13"
module_b="vendor=BETA part=B-FX rev=1 serial=B date=190707 oui=FE-DC-BA connector=SC rate=1"
# The three texts a reader may see, each taken whole from a quiet board.
settle_sfp() {  # 0|1: the monitor has seen the cage that way
	cycles 2
	check "the monitor sees sfp_present $1" "$(cat $ZP/eth5/sfp_present)" $1 > /dev/null
}
settle_sfp 0
cat $ZP/eth5/sfp_data > /tmp/sfp.none
hw sfp insert eth5 $module_a > /dev/null
settle_sfp 1
cat $ZP/eth5/sfp_data > /tmp/sfp.a
hw sfp remove eth5 > /dev/null
settle_sfp 0
hw sfp insert eth5 $module_b > /dev/null
settle_sfp 1
cat $ZP/eth5/sfp_data > /tmp/sfp.b
check_true "the two modules and the empty cage read differently" \
	eval '! cmp -s /tmp/sfp.a /tmp/sfp.b && ! cmp -s /tmp/sfp.a /tmp/sfp.none && ! cmp -s /tmp/sfp.b /tmp/sfp.none'

# Every file that can be read, in every directory.
readable=$(cd $ZP && for d in $(ls -d */ | sort); do
	d=${d%/}
	case $d in holders|notes|sections|drivers|parameters) continue ;; esac
	for f in $(ls $d); do [ $((0$(stat -c %a $d/$f) & 0444)) != 0 ] && echo $d/$f; done
done)
numeric="eth0/carrier eth1/speed eth5/sfp_present switch0/switched_ports switch0/lock global/freset"

insmod $KO/zorv_locktest.ko mode=hammer threads=2
end=$(($(cut -d. -f1 /proc/uptime) + 8))
running() { [ "$(cut -d. -f1 /proc/uptime)" -lt $end ]; }
reader() {
	bad=0
	while running; do
		for f in $readable; do cat $ZP/$f > /dev/null || bad=$((bad + 1)); done
		for f in $numeric; do
			v=$(cat $ZP/$f) || bad=$((bad + 1))
			case $v in ''|*[!0-9-]*) bad=$((bad + 1)) ;; esac
		done
		cat /proc/octeon_info > /dev/null || bad=$((bad + 1))
	done
	echo $bad > /tmp/reader.$1
}
sfp_reader() {
	torn=0 reads=0
	while running; do
		cat $ZP/eth5/sfp_data > /tmp/sfp.now.$1
		cmp -s /tmp/sfp.now.$1 /tmp/sfp.a || cmp -s /tmp/sfp.now.$1 /tmp/sfp.b \
			|| cmp -s /tmp/sfp.now.$1 /tmp/sfp.none || torn=$((torn + 1))
		reads=$((reads + 1))
	done
	echo "$torn $reads" > /tmp/sfp_reader.$1
}
sfp_changer() {
	n=0
	while running; do
		hw sfp remove eth5 > /dev/null
		sleep 0.3
		if [ $((n % 2)) = 0 ]; then hw sfp insert eth5 $module_a > /dev/null
		else hw sfp insert eth5 $module_b > /dev/null; fi
		sleep 0.7
		n=$((n + 1))
	done
}
port_writer() {
	n=0
	while running; do
		p=$ZP/eth$1
		echo 2 > $p/poe; echo 0 > $p/poe
		echo 25616 > $p/change_sda; echo 1 > $p/change_sda
		echo 0 > $p/power; echo 1 > $p/power
		echo 3 > $p/led
		n=$((n + 1))
	done
	echo $n > /tmp/writer.eth$1
}
switch_writer() {
	n=0
	while running; do
		echo 6 > $ZP/switch0/switched_ports
		echo $1 > $ZP/switch0/lock
		echo 0 > $ZP/switch0/lock
		echo 0 > $ZP/switch0/switched_ports
		echo reset > $ZP/switch0/port_vlans
		echo 2 > $ZP/global/last_led; echo 3 > $ZP/global/last_led
		n=$((n + 1))
	done
	echo $n > /tmp/writer.switch$1
}
# The monitor's cycles, one after another, racing everything else.
clock_driver() {
	# The control file's last status is anyone's here: its answer is not read.
	while running; do echo "clock sleep 1000" > $CTL 2>/dev/null; sleep 0.1; done
}
clock_driver &
for r in 1 2; do reader $r & done
for r in 1 2; do sfp_reader $r & done
sfp_changer &
for p in 1 2; do port_writer $p & done
for w in 1 2; do switch_writer $w & done
wait
rmmod zorv_locktest
line=$(case_log | grep 'zorv_locktest: hammer of 2')
took=${line#*took the word }; took=${took%% times*}
check_true "the other module took and freed the word during the storm ($line)" [ "${took:-0}" -gt 0 ]
check "readers saw only well-formed answers" "$(cat /tmp/reader.1 /tmp/reader.2 | tr '\n' ' ')" "0 0 "
check "sfp_data was always one module's whole text (torn, reads)" \
	"$(cat /tmp/sfp_reader.1 /tmp/sfp_reader.2 | awk '{ t += $1; r += $2 } END { print t, (r > 0) }')" "0 1"
check_true "writers of every directory got through" \
	[ "$(cat /tmp/writer.eth1)" -gt 0 -a "$(cat /tmp/writer.eth2)" -gt 0 -a "$(cat /tmp/writer.switch1)" -gt 0 -a "$(cat /tmp/writer.switch2)" -gt 0 ]
if kernel_has PROVE_LOCKING; then
	check_true "lockdep has seen the module's lock by its name" grep -qw _mod_lock /proc/lockdep
fi
check "the word is free again" "$(cat $ZP/switch0/lock)" 0
check "no port switched at the end" "$(cat $ZP/switch0/switched_ports)" 0
unload
check "unload after the storm" "$(ls -d $ZP 2>/dev/null)" ""
unload_all
