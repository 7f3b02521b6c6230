# Several readers and writers at once on the real kernel's two CPUs, with
# the monitor thread running: every read still gives a well-formed answer,
# the writes land, and nothing faults.
board_load variant=k71
load
hw partner eth1 all
hw sfp insert eth5 rate=13 vendor=LOOPCO
hw fibre eth5 connected
end=$(($(cut -d. -f1 /proc/uptime) + 6))
reader() {
	bad=0
	while [ "$(cut -d. -f1 /proc/uptime)" -lt $end ]; do
		for f in eth0/carrier eth1/speed eth5/sfp_present switch0/switched_ports switch0/lock global/freset; do
			v=$(cat $ZP/$f) || bad=$((bad + 1))
			case $v in ''|*[!0-9-]*) bad=$((bad + 1)) ;; esac
		done
		cat $ZP/switch0/port_vlans > /dev/null || bad=$((bad + 1))
		cat $ZP/eth5/sfp_data > /dev/null || bad=$((bad + 1))
		cat /proc/octeon_info > /dev/null || bad=$((bad + 1))
	done
	echo $bad > /tmp/reader.$1
}
writer() {
	n=0
	while [ "$(cut -d. -f1 /proc/uptime)" -lt $end ]; do
		echo 6 > $ZP/switch0/switched_ports
		echo $1 > $ZP/switch0/lock
		echo 0 > $ZP/switch0/lock
		echo 0 > $ZP/switch0/switched_ports
		echo 2 > $ZP/eth$1/poe
		echo 0 > $ZP/eth$1/poe
		n=$((n + 1))
	done
	echo $n > /tmp/writer.$1
}
for r in 1 2 3; do reader $r & done
for w in 1 2; do writer $w & done
wait
check "readers saw only well-formed answers" "$(cat /tmp/reader.1 /tmp/reader.2 /tmp/reader.3 | tr '\n' ' ')" "0 0 0 "
check_true "writers got through" test "$(cat /tmp/writer.1)" -gt 0 -a "$(cat /tmp/writer.2)" -gt 0
check "the word is free again" "$(cat $ZP/switch0/lock)" 0
check "no port switched at the end" "$(cat $ZP/switch0/switched_ports)" 0
unload
check "unload after the storm" "$(ls -d $ZP 2>/dev/null)" ""
unload_all
