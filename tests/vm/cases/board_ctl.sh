# SPDX-License-Identifier: LicenseRef-Proprietary
# The board model's control file on the real kernel: the console's hw
# command language with its answer, error text and status apart, bus
# counts from the models' own counters without the commands' own accesses,
# and the bus trace handed out by "trace take".
board_load variant=k71

ctl() { echo "$*" > $CTL 2>/dev/null; }
check "a refused command fails the write" "$(ctl mdio 32 0 && echo ok || echo refused)" refused
check "its answer is empty" "$(cat $CTL)" ""
check "its error text" "$(cat /proc/zorv_board/err)" "hw mdio: bad address '32' (0 to 30 a PHY, 31 the switch)"
check "its status" "$(cat /proc/zorv_board/status)" 1
ctl mdio 1
check "bad usage: the usage line" "$(cat /proc/zorv_board/err)" "usage: hw mdio ADDR REG [VALUE]"
check "bad usage: status 2" "$(cat /proc/zorv_board/status)" 2
ctl nosuch
check "unknown command: status 127" "$(cat /proc/zorv_board/status)" 127
check "an answer with no error text" "$(hw mdio 1 1 2>/tmp/err; cat /proc/zorv_board/status; cat /tmp/err)" "0x7949
0"

hw bus reset
hw mdio 7 1 > /dev/null
hw i2c 0x25 0 > /dev/null
check "the commands' own accesses are not counted" "$(hw bus)" "bus   reads    writes   bus time
mdio  0        0        0 ns
i2c   0        0        0 ns
mmio  0        0        0 ns
busy delay: not seen by the board
longest irq-off span: not seen by the board"

hw trace on
load
hw trace off
hw trace take > /tmp/trace
# Start-up's first accesses, before its thread runs: as the console traces them.
check "start-up traced as in the console" "$(head -n 5 /tmp/trace)" "trace: mmio read  0xbe000600 -> 0x00000000
trace: mmio write 0xbe000600 <- 0x00000080
trace: mmio read  0xbe000620 -> 0xffffff7f
trace: mmio write 0xbe000620 <- 0xffffff7f
trace: mdio read  7 0x1f -> 0x0000"
# One answer holds a part of start-up's trace; taking again hands out the rest.
while hw trace take > /tmp/more && [ -s /tmp/more ]; do cat /tmp/more >> /tmp/trace; done
lines=$(wc -l < /tmp/trace)
# The console traces 20559 accesses for a k71 start-up and its thread's
# first look at the ports; here that look may come after "trace off".
check_true "all of start-up traced ($lines lines)" [ "$lines" -ge 20000 ]
check "no line lost" "$(grep -c 'not kept' /tmp/trace)" 0
check "a take forgets what it handed out" "$(hw trace take)" ""
# The module's accesses are counted as the console counts them. MMIO: the
# monitor thread has none, so the count is exact while it runs.
hw bus reset
cat $ZP/global/freset > /dev/null
check "a button read's register accesses" "$(hw bus | grep '^mmio')" "mmio  2        1        300 ns"
# A file that gives fewer bytes than its size says (a sysfs attribute's is a
# page) is the shorter image it gave, as the console reads a file.
f=/sys/module/zorv_board/parameters/variant
check "an image file that ends early is what it gave" "$(hw sfp insert eth5 eeprom=$f 2>&1)" \
	"hw sfp insert: $f: 4 bytes; an image has 96 or 256"
unload
