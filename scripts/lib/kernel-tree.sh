# SPDX-License-Identifier: LicenseRef-Proprietary
# Shared by scripts/x86-kernel-tree and scripts/mips-kernel-tree: extracts
# the distribution's linux-source-6.1, configures it from a base target plus
# a fragment, builds the image and what out-of-tree modules need, and keeps
# the result under BUILD_ROOT keyed by the source version and the whole
# configuration. Every option of the fragment is checked in the final
# .config: olddefconfig silently drops an option whose dependencies are
# missing, and a checker that is quietly absent proves nothing.
#
#   kernel_tree BUILD_ROOT NAME BASE_TARGET IMAGE_TARGET FRAGMENT MAKE_ARGS...
# Prints the tree's path on standard output.
# The one change to the kernel's source. Loading a module whose licence is
# not GPL-compatible turns lock debugging off for the rest of the boot
# ("Disabling lock debugging due to kernel taint"), so lockdep would never
# see the module it is there for. The test kernels keep it on: the taint
# itself stays.
keep_lockdep_on_proprietary_taint() {
  local f="$1/kernel/module/main.c"
  perl -0pi -e 's/(add_taint_module\(mod, TAINT_PROPRIETARY_MODULE,\s*)LOCKDEP_NOW_UNRELIABLE\);\n\t\}\n\}/$1LOCKDEP_STILL_OK);\n\t}\n}/ or exit 1' "$f" \
    || { echo "kernel-tree: $f no longer has the proprietary-taint call this edits" >&2; return 1; }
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

kernel_tree() {
  local build_root=$1 name=$2 base=$3 image=$4 fragment=$5
  shift 5
  local jobs="${JOBS:-$(nproc)}"
  local src=/usr/src/linux-source-6.1.tar.xz
  local version key dir tree log start cpu0 cpu1 lock
  version=$(dpkg-query -W -f='${Version}' linux-source-6.1)
  key=$( { echo "$version"; echo "$base $image $*"; echo "$fragment"; declare -f keep_lockdep_on_proprietary_taint; } \
    | sha256sum | cut -c1-12)
  dir="$build_root/$name-$key"
  tree="$dir/linux-source-6.1"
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
  tar xJf "$src" -C "$dir"
  keep_lockdep_on_proprietary_taint "$tree" || return 1
  local kmake=(make -C "$tree" "$@" -j"$jobs")
  {
    "${kmake[@]}" "$base"
    echo "$fragment" > "$tree/zorv.fragment"
    (cd "$tree" && scripts/kconfig/merge_config.sh -m -O . .config zorv.fragment)
    "${kmake[@]}" olddefconfig
    "${kmake[@]}" $image
    "${kmake[@]}" modules_prepare
  } > "$log" 2>&1 || { tail -40 "$log" >&2; echo "$name: build failed" >&2; return 1; }
  fragment_in_config "$name" "$fragment" "$tree/.config" || return 1
  # Out-of-tree modules resolve the kernel's symbols from Module.symvers;
  # building only the image leaves vmlinux.symvers.
  cp "$tree/vmlinux.symvers" "$tree/Module.symvers"
  touch "$tree/.zorv-ready"
  exec {lock}>&-
  # The children's CPU time: user and system of the waited-for make runs.
  cpu1=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  echo "$name: ready in $(( $(date +%s) - start )) s wall, $(( (cpu1 - cpu0) / $(getconf CLK_TCK) )) s CPU" >&2
  echo "$tree"
}
