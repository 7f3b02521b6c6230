# Applied to both worlds' output of this script: the monitor's cycles fall
# into the 1.4 s the stuck table is waited for on the real clock, one mdio
# and one i2c read each, so those counts are compared without them.
s/^mdio  164(3[2-9]|4[0-9]) +4135 +.*/mdio  16432 reads and the monitor's, 4135 writes/
s/^i2c   [0-9] +0 +.*/i2c   the monitor's reads/
