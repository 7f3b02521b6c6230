# SPDX-License-Identifier: LicenseRef-Proprietary
# Applied to the simulation's and the VM's output alike before they are
# compared. The real kernel gives a line printed without a level level 4,
# so both show level-4 lines bare; the user addresses of the ioctl record
# and buffers are the mapper's choice: only a buffer address the driver left
# as given, and a record that is not mapped, show without their value.
s/^<4>//
s/^(id_buf|data_buf): +0x[0-9a-f]{8} \(as given\)$/\1: ADDR (as given)/
s/^record: +0x[0-9a-f]{8} \(not mapped\)$/record: ADDR (not mapped)/
# The version magic is the kernel's own.
s/^vermagic: +.*/vermagic:       (the kernel's)/
