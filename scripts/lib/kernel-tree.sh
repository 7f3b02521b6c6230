# SPDX-License-Identifier: LicenseRef-Proprietary
# Shared by the kernel-tree scripts (scripts/x86-kernel-tree,
# scripts/mips-kernel-tree, scripts/mips-3.10-kernel-tree): extracts a
# kernel source tarball, makes the project's own changes to it, configures
# it from a base target plus a fragment, builds the image and what
# out-of-tree modules need, and keeps the result under BUILD_ROOT keyed by
# the tarball's hash and the whole configuration (changes included). Every
# option of the fragment is checked in the final .config: olddefconfig
# silently drops an option whose dependencies are missing, and a checker
# that is quietly absent proves nothing.
#
#   kernel_tree BUILD_ROOT NAME BASE_TARGET IMAGE_TARGETS FRAGMENT MAKE_ARGS...
# Prints the tree's path on standard output. IMAGE_TARGETS may be empty
# (a tree for building modules only: configured and modules_prepare done).
# The caller sets:
#   tree_source     the source tarball (.tar.xz, one top directory)
#   tree_patches    a directory of the project's patches to it (*.patch,
#                   applied with patch -p1 in name order), or empty
#   tree_fixup      a function run in the tree after the patches (changes a
#                   patch cannot make), or empty
#   tree_configure  a function run in the tree after BASE_TARGET, before the
#                   fragment is merged, or empty
tree_source=
tree_patches=
tree_fixup=
tree_configure=

# The change the 6.1 test kernels make to their source. Loading a module
# whose licence is not GPL-compatible turns lock debugging off for the rest
# of the boot ("Disabling lock debugging due to kernel taint"), so lockdep
# would never see the module it is there for. The test kernels keep it on:
# the taint itself stays.
keep_lockdep_on_proprietary_taint() {
  local f="$1/kernel/module/main.c"
  perl -0pi -e 's/(add_taint_module\(mod, TAINT_PROPRIETARY_MODULE,\s*)LOCKDEP_NOW_UNRELIABLE\);\n\t\}\n\}/$1LOCKDEP_STILL_OK);\n\t}\n}/ or exit 1' "$f" \
    || { echo "kernel-tree: $f no longer has the proprietary-taint call this edits" >&2; return 1; }
}

# On top of a 6.1 tinyconfig, on either architecture: what the test VM
# needs to load modules and run busybox from an initramfs with its console
# on the 8250 serial port (futexes and POSIX timers for busybox, the network
# core for the board model's netdevs). A variable, not a function: a tree's
# key hashes every function the tree script defines, and this is already
# in the fragment.
initramfs_vm_fragment=$(cat <<'CONFIG'
CONFIG_MODULES=y
CONFIG_MODULE_UNLOAD=y
# CONFIG_MODVERSIONS is not set
# CONFIG_MODULE_SIG is not set
CONFIG_PRINTK=y
CONFIG_PRINTK_TIME=y
CONFIG_BUG=y
CONFIG_KALLSYMS=y
CONFIG_KALLSYMS_ALL=y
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
CONFIG_DEBUG_KERNEL=y
CONFIG
)

# Lockdep and the sleep-in-atomic check (every 6.1 test kernel).
lock_fragment=$(cat <<'CONFIG'
CONFIG_PROVE_LOCKING=y
CONFIG_DEBUG_SPINLOCK=y
CONFIG_DEBUG_LOCK_ALLOC=y
CONFIG_DEBUG_ATOMIC_SLEEP=y
CONFIG
)

# Slab fault injection with the per-task fail-nth, for the start-up faults
# (the x86_64 debug and mipsel 6.1 kernels).
fault_fragment=$(cat <<'CONFIG'
CONFIG_FAULT_INJECTION=y
CONFIG_FAILSLAB=y
CONFIG_FAULT_INJECTION_DEBUG_FS=y
CONFIG_DEBUG_FS=y
CONFIG
)

# The checkers both debug kernels add beyond their own fragments.
# The timeouts, on a guest that QEMU emulates on two host CPUs, possibly
# shared with other work:
# - RCU stalls: 5 s. With lockdep's RCU checks the kernel adds 5 s of its
#   own (RCU_STALL_DELAY_DELTA), so a CPU is reported after 10 s without a
#   quiescent state. The longest stretch the tests keep a CPU busy in the
#   kernel is well under a second of guest time; two host CPUs shared with
#   two busy loops stretch that about threefold, still far below 10 s. The
#   distribution's 21 s (26 s here) would let a stall of a whole monitor
#   cycle's work pass unreported in most cases.
# - soft lockups: the kernel's own 20 s (twice watchdog_thresh, 10): the
#   RCU stall check reports a CPU stuck in the kernel first, at 10 s.
# - hung tasks: 30 s rather than 120 s, so that a task stuck in an
#   uninterruptible wait (a lock or semaphore never released) is reported
#   within a case; nothing in the tests waits uninterruptibly longer than a
#   module unload (at most a second, see shorten_kobject_release_delay).
checkers_fragment() {
  cat <<'CONFIG'
CONFIG_SOFTLOCKUP_DETECTOR=y
CONFIG_DETECT_HUNG_TASK=y
CONFIG_DEFAULT_HUNG_TASK_TIMEOUT=30
CONFIG_RCU_CPU_STALL_TIMEOUT=5
CONFIG_DEBUG_LIST=y
CONFIG_DEBUG_OBJECTS=y
CONFIG_DEBUG_OBJECTS_FREE=y
CONFIG_DEBUG_OBJECTS_TIMERS=y
CONFIG_DEBUG_OBJECTS_WORK=y
CONFIG_DEBUG_KOBJECT_RELEASE=y
CONFIG_HARDENED_USERCOPY=y
CONFIG_STACKPROTECTOR=y
CONFIG_STACKPROTECTOR_STRONG=y
CONFIG_FORTIFY_SOURCE=y
CONFIG
}

# The 6.1 test kernels' second change. DEBUG_KOBJECT_RELEASE runs every kobject's release
# from a delayed work 1 to 4 s after its last reference goes, so that code
# still using an object it has let go of is caught. A module's unload
# waits for its directory's release, and that for its children's, so each
# unload would take 2 to 8 s, and the tests unload the modules several
# hundred times (ten minutes and more under emulation). Here the delay is
# 1 jiffy to a tenth of a second, drawn at random as before: the release
# still comes later than the last put, from another thread, at a moment
# the caller cannot count on. The kernel's own delay stays a boot away, and
# a write away at run time: the parameter kobject_release_stock_delay
# (/sys/module/kernel/parameters/, 0644) gives 1 to 4 s again, for the case
# that shows the module's waits cover the kernel's own delay.
shorten_kobject_release_delay() {
  local f="$1/lib/kobject.c"
  perl -0pi -e 's/unsigned long delay = HZ \+ HZ \* prandom_u32_max\(4\);/unsigned long delay = kobject_release_stock_delay ?\n\t\tHZ + HZ * prandom_u32_max(4) : 1 + prandom_u32_max(HZ \/ 10);/ or exit 1;
    s/(\nstatic void kobject_release\(struct kref \*kref\)\n)/\n#ifdef CONFIG_DEBUG_KOBJECT_RELEASE\nstatic bool kobject_release_stock_delay;\ncore_param(kobject_release_stock_delay, kobject_release_stock_delay, bool, 0644);\n#endif\n$1/ or exit 1;
    s/(#include <linux\/random.h>\n)/$1#include <linux\/moduleparam.h>\n/ or exit 1' "$f" \
    || { echo "kernel-tree: $f no longer has the release delay this edits" >&2; return 1; }
}

# The 6.1 debug kernels' changes to their source, both of them.
debug_6_1_fixup() {
  keep_lockdep_on_proprietary_taint "$1" && shorten_kobject_release_delay "$1"
}

# Fails naming every option of FRAGMENT that CONFIG does not have as asked.
#   fragment_in_config NAME FRAGMENT CONFIG
fragment_in_config() {
  local name=$1 fragment=$2 config=$3 line opt missing=0
  while IFS= read -r line; do
    case $line in
      CONFIG_*=*) grep -qxF "$line" "$config" || { echo "$name: $line did not stick ($(grep "^${line%%=*}=" "$config" || echo unset))" >&2; missing=1; } ;;
      "# CONFIG_"*" is not set") opt=${line#\# }; opt=${opt%% *}
        ! grep -q "^$opt=" "$config" || { echo "$name: $opt is set, it must not be" >&2; missing=1; } ;;
    esac
  done <<< "$fragment"
  return $missing
}

# The project's changes to the source, in the order they are made.
#   apply_source_changes TREE
apply_source_changes() {
  local tree=$1 p
  if [ -n "$tree_patches" ]; then
    for p in "$tree_patches"/*.patch; do
      [ -e "$p" ] || continue
      patch -d "$tree" -p1 -s --forward --no-backup-if-mismatch < "$p" \
        || { echo "kernel-tree: $p does not apply to $tree_source" >&2; return 1; }
    done
  fi
  [ -z "$tree_fixup" ] || "$tree_fixup" "$tree"
}

# What the tree is made of: the source's hash, the targets, the fragment and
# every change to the source or the configuration.
tree_key() {  # BASE IMAGE FRAGMENT MAKE_ARGS...
  local fragment=$3
  {
    sha256sum < "$tree_source"
    echo "$1 / $2 / ${*:4}"
    echo "$fragment"
    [ -z "$tree_patches" ] || cat "$tree_patches"/*.patch
    # Every function defined here and by the caller: a fixup's steps are
    # functions of their own.
    declare -f
  } | sha256sum | cut -c1-12
}

kernel_tree() {
  local build_root=$1 name=$2 base=$3 image=$4 fragment=$5
  shift 5
  local jobs="${JOBS:-$(nproc)}"
  local key dir tree log start cpu0 cpu1 lock
  [ -f "$tree_source" ] || { echo "$name: no kernel source at '$tree_source'" >&2; return 1; }
  key=$(tree_key "$base" "$image" "$fragment" "$@")
  dir="$build_root/$name-$key"
  tree="$dir/$(basename "$tree_source" .tar.xz)"
  log="$dir.log"
  if [ -f "$tree/.zorv-ready" ]; then
    echo "$tree"
    return 0
  fi
  mkdir -p "$dir"
  # Two runs on one machine (two clones, two worlds) may want the same tree:
  # the second waits for the first's build and takes it.
  exec {lock}>"$dir.lock"
  flock "$lock"
  if [ -f "$tree/.zorv-ready" ]; then
    exec {lock}>&-
    echo "$tree"
    return 0
  fi
  rm -rf "$tree"
  echo "$name: preparing $tree (log: $log)" >&2
  start=$(date +%s)
  cpu0=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  mkdir -p "$tree"
  tar xJf "$tree_source" -C "$tree" --strip-components=1
  apply_source_changes "$tree" || return 1
  local kmake=(make -C "$tree" "$@" -j"$jobs")
  # Each step must succeed: errexit does not reach into a list whose
  # failure is handled. The merge script goes through sh, as a tarball may
  # not keep its execute bit.
  {
    "${kmake[@]}" "$base" \
      && { [ -z "$tree_configure" ] || "$tree_configure" "$tree"; } \
      && echo "$fragment" > "$tree/zorv.fragment" \
      && (cd "$tree" && sh scripts/kconfig/merge_config.sh -m -O . .config zorv.fragment) \
      && "${kmake[@]}" olddefconfig \
      && { [ -z "$image" ] || "${kmake[@]}" $image; } \
      && "${kmake[@]}" modules_prepare
  } > "$log" 2>&1 || { tail -40 "$log" >&2; echo "$name: build failed" >&2; return 1; }
  fragment_in_config "$name" "$fragment" "$tree/.config" || return 1
  # Out-of-tree modules resolve the kernel's symbols from Module.symvers;
  # on kernels that write vmlinux.symvers, building only the image leaves
  # that one.
  [ ! -f "$tree/vmlinux.symvers" ] || cp "$tree/vmlinux.symvers" "$tree/Module.symvers"
  touch "$tree/.zorv-ready"
  exec {lock}>&-
  # The children's CPU time: user and system of the waited-for make runs.
  cpu1=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  echo "$name: ready in $(( $(date +%s) - start )) s wall, $(( (cpu1 - cpu0) / $(getconf CLK_TCK) )) s CPU" >&2
  echo "$tree"
}
