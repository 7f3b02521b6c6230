# SPDX-License-Identifier: LicenseRef-Proprietary
# Applied to both worlds' standard output before a console script's output
# is compared (after order.awk), for what the real kernel cannot show alike:
# - the modelled busy delay and interrupts-off span of `hw bus`: the real
#   kernel's delays and interrupt masking happen outside the board model;
# - the monitor's idle cycle under `trace` (the cage's inputs, the fibre
#   PHY's status): the thread runs on the real clock, so its lines fall
#   between other commands' than in the simulation.
s/^(busy delay|longest irq-off span): .*/\1: (not compared)/
/^trace: i2c  read  0x25 0x00 -> 0x[0-9a-f]{2}$/d
/^trace: mdio read  7 0x01 -> 0x[0-9a-f]{4}$/d
