# SPDX-License-Identifier: LicenseRef-Proprietary
# Applied to both worlds' standard output before a console script's output
# is compared, for what the real kernel cannot show alike:
# the modelled busy delay and interrupts-off span of `hw bus`: the real
# kernel's delays and interrupt masking happen outside the board model.
s/^(busy delay|longest irq-off span): .*/\1: (not compared)/
