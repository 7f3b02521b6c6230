# Applied to both worlds' standard output before a console script's output
# is compared: the simulation's monitor thread runs only while virtual time
# passes (sleep, tick), the kernel's once a second, so on a slow kernel one
# of its idle cycles (one read of the fibre PHY's status, 25.600 us of
# mdio, and one of the cage's inputs, 390.000 us of i2c) can fall into a
# `hw bus` count of a few commands. A count with exactly that one i2c read
# is compared without the cycle.
function ns(text,   v, u) {
	split(text, p, " "); v = p[1]; u = p[2]
	if (u == "ns") return v + 0
	if (u == "us") return v * 1000
	if (u == "ms") return v * 1000000
	return v * 1000000000
}
function fmt(n) {
	if (n < 1000) return sprintf("%d ns", n)
	if (n < 1000000) return sprintf("%d.%03d us", int(n / 1000), n % 1000)
	if (n < 1000000000) return sprintf("%d.%03d ms", int(n / 1000000), int(n / 1000) % 1000)
	return sprintf("%d.%03d s", int(n / 1000000000), int(n / 1000000) % 1000)
}
/^bus   reads    writes   bus time$/ { print; inbus = 1; next }
inbus && /^mdio / { mdio = $0; next }
inbus && /^i2c / {
	if ($0 == "i2c   1        0        390.000 us" && mdio != "") {
		reads = substr(mdio, 7, 8) + 0
		writes = substr(mdio, 16, 8) + 0
		t = ns(substr(mdio, 25)) - 25600
		if (reads >= 1 && t >= 0) {
			mdio = sprintf("%-5s %-8d %-8d %s", "mdio", reads - 1, writes, fmt(t))
			$0 = "i2c   0        0        0 ns"
		}
	}
	print mdio
	print
	mdio = ""
	inbus = 0
	next
}
{ print }
