# SPDX-License-Identifier: LicenseRef-Proprietary
# The debug kernels release a kernel object from a delayed work, 1 jiffy to
# a tenth of a second after its last put (scripts/lib/kernel-tree.sh); the
# kernel's own delay is 1 to 4 s. Once, with that delay, the scripts that
# hold one of the module's objects across an unload and a failed start-up:
# every release the module waits for comes seconds after its put, and none
# may come after the module's storage is gone. The failed add is not among
# them: finding the allocation that fails the Kth add takes some forty
# loads, each of which would wait seconds for its releases (over 500 s on
# MIPS); object_held_add_fails shows that path with the short delay.
STOCK=/sys/module/kernel/parameters/kobject_release_stock_delay
if [ ! -e $STOCK ]; then
	check "this kernel releases an object in its last put" "$(kernel_has DEBUG_KOBJECT_RELEASE && echo delayed)" ""
else
	echo Y > $STOCK
	check "the kernel's own release delay" "$(cat $STOCK)" Y
	for s in object_held_unload object_held_startup; do
		echo "== $s"
		scenario $s
	done
	echo N > $STOCK
fi
