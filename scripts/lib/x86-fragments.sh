# SPDX-License-Identifier: LicenseRef-Proprietary
# Pieces of the x86_64 test kernels' configuration fragments, shared by
# scripts/x86-kernel-tree (KASAN and the other checkers) and
# scripts/x86-kcsan-kernel-tree (the data-race detector, which cannot share
# a kernel with KASAN). Variables, not functions: a tree's key hashes every
# function the tree script defines, and a piece is already in the fragment.

# On top of tinyconfig: what the test VM needs to boot, load modules and
# run busybox from an initramfs, on two CPUs.
x86_base_fragment=$(cat <<'CONFIG'
CONFIG_64BIT=y
CONFIG_SMP=y
CONFIG_PCI=y
CONFIG_ACPI=y
CONFIG_NR_CPUS=4
CONFIG_PREEMPT_VOLUNTARY=y
CONFIG_HZ_250=y
CONFIG_CC_OPTIMIZE_FOR_PERFORMANCE=y
CONFIG_KERNEL_GZIP=y
CONFIG_MODULES=y
CONFIG_MODULE_UNLOAD=y
# CONFIG_MODVERSIONS is not set
# CONFIG_MODULE_SIG is not set
CONFIG_PRINTK=y
CONFIG_PRINTK_TIME=y
CONFIG_BUG=y
CONFIG_DEBUG_BUGVERBOSE=y
CONFIG_KALLSYMS=y
CONFIG_KALLSYMS_ALL=y
CONFIG_UNWINDER_ORC=y
CONFIG_FUTEX=y
CONFIG_POSIX_TIMERS=y
CONFIG_SHMEM=y
CONFIG_TTY=y
CONFIG_SERIAL_8250=y
CONFIG_SERIAL_8250_CONSOLE=y
CONFIG_BLK_DEV_INITRD=y
CONFIG_RD_GZIP=y
CONFIG_PROC_FS=y
CONFIG_PROC_SYSCTL=y
CONFIG_SYSFS=y
CONFIG_DEVTMPFS=y
CONFIG_DEVTMPFS_MOUNT=y
CONFIG_TMPFS=y
CONFIG_BINFMT_ELF=y
CONFIG_BINFMT_SCRIPT=y
CONFIG_NET=y
# CONFIG_SLOB is not set
CONFIG_SLUB=y
CONFIG_DEBUG_KERNEL=y
CONFIG
)

# Lockdep and the sleep-in-atomic check.
x86_lock_fragment=$(cat <<'CONFIG'
CONFIG_PROVE_LOCKING=y
CONFIG_DEBUG_SPINLOCK=y
CONFIG_DEBUG_LOCK_ALLOC=y
CONFIG_DEBUG_ATOMIC_SLEEP=y
CONFIG
)

# Slab fault injection with the per-task fail-nth, for the start-up faults.
x86_fault_fragment=$(cat <<'CONFIG'
CONFIG_FAULT_INJECTION=y
CONFIG_FAILSLAB=y
CONFIG_FAULT_INJECTION_DEBUG_FS=y
CONFIG_DEBUG_FS=y
CONFIG
)
