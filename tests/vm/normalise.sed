# SPDX-License-Identifier: LicenseRef-Proprietary
# Applied to the simulation's and the VM's output alike before they are
# compared. The real kernel gives a line printed without a level level 4,
# so both show level-4 lines bare; user addresses of the ioctl buffers are
# the mapper's choice.
s/^<4>//
s/^(id_buf|data_buf|record): *0x[0-9a-f]+/\1: ADDR/
# The version magic is the kernel's own.
s/^vermagic: +.*/vermagic:       (the kernel's)/
