# SPDX-License-Identifier: LicenseRef-Proprietary
# The x86_64 base of the test kernels' configuration fragments, shared by
# scripts/x86-kernel-tree (KASAN and the other checkers) and
# scripts/x86-kcsan-kernel-tree (the data-race detector, which cannot share
# a kernel with KASAN). Variables, not functions: a tree's key hashes every
# function the tree script defines, and a piece is already in the fragment.

# On top of tinyconfig and the VM's common pieces (initramfs_vm_fragment):
# 64-bit on two CPUs, with ACPI and PCI, the ORC unwinder and SLUB.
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
CONFIG_DEBUG_BUGVERBOSE=y
CONFIG_UNWINDER_ORC=y
CONFIG_SLUB=y
CONFIG
)
x86_base_fragment+=$'\n'"$initramfs_vm_fragment"
