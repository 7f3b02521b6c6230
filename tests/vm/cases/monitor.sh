# SPDX-License-Identifier: LicenseRef-Proprietary
# The port monitor thread on the real kernel, against the board model: SFP
# module insertion and removal, the fibre link mirrored onto eth5's carrier
# in /sys/class/net, and the switched ports' counters reaching upd_eth_stats.
# The thread runs its cycles when the script clock lets it (cycles N).
board_load variant=k71
load
NET=/sys/class/net/eth5
cycles 2
check "eth5 has no carrier while the cage is empty" "$(cat $NET/carrier)" 0

hw sfp insert eth5 rate=1 vendor=FIBERCO oui=00-1b-21 part=FX-100-SC rev=A1 serial=SN0001 date=26121501 connector=SC
cycles 1
check "insertion seen in the next cycle: sfp_present reads 1" "$(cat $ZP/eth5/sfp_present)" 1
check "identity copied from the module" "$(cat $ZP/eth5/sfp_data)" "connector=SC
vendor=FIBERCO         
oui=00-1B-21
part=FX-100-SC       
rev=A1  
serial=SN0001          
date=26121501"
check_true "insertion logged at level 6" log_has "<6>SFP module inserted"
# Printed without a level: the real kernel files it at level 4.
check_true "speed line logged without a level (shows as level 4)" log_has "<4>SFP set to 100 Mbps Full duplex"
check "fibre PHY set to 100 Mb/s mode" "$(hw mdio 7 31)" 0x0006
check "no carrier while no fibre is plugged" "$(cat $NET/carrier)" 0

hw fibre eth5 connected
cycles 1
check "fibre link seen in the next cycle: eth5 carrier on" "$(cat $NET/carrier)" 1
check_true "link up logged" log_has "<6>Port5 Link Up"
check "switch port 5 forced up at 100 Mb/s" "$(hw mdio 31 0x3500)" 0x0007e337

hw fibre eth5 disconnected
cycles 1
check "fibre pulled, seen in the next cycle: eth5 carrier off" "$(cat $NET/carrier)" 0
check_true "link down logged" log_has "<6>Port5 Link Down"

hw sfp remove eth5
cycles 1
check "removal seen in the next cycle: sfp_present reads 0" "$(cat $ZP/eth5/sfp_present)" 0
check_true "removal logged" log_has "<6>SFP module removed"
check "identity cleared" "$(cat $ZP/eth5/sfp_data)" "connector=Unknown
vendor=
oui=00-00-00
part=
rev=
serial=
date="

echo "== statistics of the switched ports"
echo 6 > $ZP/switch0/switched_ports
hw ethstats clear
hw traffic eth1 rx_frames=10 rx_octets=1000 tx_frames=5 tx_octets=500
# Statistics come every second cycle: two cycles hold exactly one report.
stats_reported() { hw ethstats | grep -qxF "upd_eth_stats(1, 10, 1000, 0, 0, 5, 500, 0, 0)"; }
cycles 2
check_true "port 1's traffic reaches upd_eth_stats" stats_reported
check "only the switched ports 1 and 2 are reported" \
	"$(hw ethstats | sed -n 's/^upd_eth_stats(\([0-9]*\),.*/\1/p' | sort -u | tr '\n' ' ')" "1 2 "
check_true "port 1's traffic is reported once" \
	test "$(hw ethstats | grep -c '^upd_eth_stats(1, 10, 1000')" = 1
unload_all
