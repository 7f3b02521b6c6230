# Applied to both worlds' output of this script: on a slow kernel one idle
# cycle of the monitor (the fibre PHY's status, the cage's inputs) can fall
# into a count's window of several commands; it is taken out.
s/^mdio  1        0        25\.600 us$/mdio  0        0        0 ns/
s/^i2c   1        0        390\.000 us$/i2c   0        0        0 ns/
