# SPDX-License-Identifier: LicenseRef-Proprietary
# Applied to both worlds' output of this script: the monitor's cycles fall
# into the 1.4 s the stuck table is waited for on the real clock (an idle
# one reads the cage and the fibre PHY, one with switched ports also reports
# their traffic), so the counts are compared as at least the module's own.
s/^mdio  (164(3[2-9]|[4-9][0-9])|16[5-9][0-9][0-9]) +41(3[5-9]|[4-9][0-9]) +.*/mdio  16432 reads and 4135 writes, and the monitor's/
s/^i2c   [0-9] +0 +.*/i2c   the monitor's reads/
