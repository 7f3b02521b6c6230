# SPDX-License-Identifier: LicenseRef-Proprietary
# What a VM world needs on the host, shared by scripts/vm-test and
# scripts/vm-console: the Debian packages (installed when missing, as
# root; otherwise named), and for mipsel the target's busybox. NAME is the
# calling script's name for its messages.
#   vm_install_deps NAME ARCH KERNEL_KIND
#   vm_mips_busybox NAME OUTDIR    # prints the busybox's path

# Another install may hold the package manager's locks: wait for it (up to
# ten minutes) rather than fail. apt-get install waits by itself when told
# to; apt-get update has no such option, so it is tried again while the
# package lists are locked.
apt_lock_wait=600
apt_update() {  # NAME APT-GET-OPTION...
  local name=$1 waited=0 err
  shift
  until err=$(apt-get -qq "$@" update 2>&1); do
    case $err in *"Could not get lock"*) ;; *) echo "$err" >&2; return 1 ;; esac
    if [ $waited -ge $apt_lock_wait ]; then echo "$err" >&2; return 1; fi
    [ $waited = 0 ] && echo "$name: waiting for another package install to finish" >&2
    sleep 5; waited=$((waited + 5))
  done
}

vm_install_deps() {  # NAME ARCH KERNEL_KIND
  local name=$1 arch=$2 kind=$3 tool
  local need=()
  command -v cpio >/dev/null || need+=(cpio)
  command -v modinfo >/dev/null || need+=(kmod)
  command -v xz >/dev/null || need+=(xz-utils)
  command -v make >/dev/null || need+=(make)
  command -v bc >/dev/null || need+=(bc)
  command -v g++ >/dev/null || need+=(g++)
  # The kernel's own checkers of C; the compiler for Coccinelle's OCaml rules.
  command -v sparse >/dev/null || need+=(sparse)
  command -v spatch >/dev/null || need+=(coccinelle)
  command -v ocamlopt >/dev/null || need+=(ocaml-nox)
  command -v xxd >/dev/null || need+=(xxd)
  if [ "$arch" = x86_64 ]; then
    if [ "$kind" = stock ]; then
      dpkg -s linux-image-amd64 >/dev/null 2>&1 || need+=(linux-image-amd64)
      dpkg -s linux-headers-amd64 >/dev/null 2>&1 || need+=(linux-headers-amd64)
    else
      [ -f /usr/src/linux-source-6.1.tar.xz ] || need+=(linux-source-6.1)
      for tool in flex bison gcc; do command -v $tool >/dev/null || need+=($tool); done
      dpkg -s libelf-dev >/dev/null 2>&1 || need+=(libelf-dev)
    fi
    command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
    { [ -x /bin/busybox ] && /bin/busybox --list 2>/dev/null | grep -qx insmod; } || need+=(busybox-static)
    [ -f /usr/lib/x86_64-linux-gnu/libc.a ] || need+=(libc6-dev)
  else
    [ -f /usr/src/linux-source-6.1.tar.xz ] || need+=(linux-source-6.1)
    command -v mipsel-linux-gnu-gcc >/dev/null || need+=(gcc-mipsel-linux-gnu)
    command -v mipsel-linux-gnu-g++ >/dev/null || need+=(g++-mipsel-linux-gnu)
    [ -f /usr/mipsel-linux-gnu/lib/libc.a ] || need+=(libc6-dev-mipsel-cross)
    command -v qemu-system-mipsel >/dev/null || need+=(qemu-system-mips)
    for tool in flex bison gcc; do command -v $tool >/dev/null || need+=($tool); done
  fi
  [ ${#need[@]} -gt 0 ] || return 0
  if [ "$(id -u)" != 0 ]; then
    echo "$name: missing packages: ${need[*]}; install them with: sudo apt-get install ${need[*]}" >&2
    return 1
  fi
  echo "$name: installing ${need[*]}" >&2
  apt_update "$name"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=$apt_lock_wait "${need[@]}" >/dev/null
}

# A busybox for the target, fetched once with package lists of its own kept
# under OUTDIR: the host's architectures, lists and cache stay as they are,
# and no root is needed.
vm_mips_busybox() {  # NAME OUTDIR
  local name=$1 out=$2
  local busybox="$out/busybox-mipsel" lock
  # Two runs (vm-test and vm-console) may fetch it at once.
  exec {lock}>"$out/busybox.lock"
  flock "$lock"
  if [ ! -x "$busybox" ]; then
    local apt_own=(-o APT::Architecture=mipsel -o APT::Architectures=mipsel
      -o Dir::State::Lists="$out/apt/lists" -o Dir::Cache="$out/apt/cache"
      -o Acquire::Languages=none -o APT::Sandbox::User="$(id -un)")
    mkdir -p "$out/apt/lists/partial" "$out/apt/cache/archives/partial"
    apt_update "$name" "${apt_own[@]}" || { exec {lock}>&-; return 1; }
    (cd "$out" && rm -f busybox-static_*_mipsel.deb && apt-get download -qq "${apt_own[@]}" busybox-static) \
      || { exec {lock}>&-; return 1; }
    rm -rf "$out/busybox-deb" && dpkg-deb -x "$out"/busybox-static_*_mipsel.deb "$out/busybox-deb"
    cp "$out/busybox-deb/bin/busybox" "$busybox.part" && mv "$busybox.part" "$busybox"
    rm -rf "$out/apt" "$out/busybox-deb" "$out"/busybox-static_*_mipsel.deb
  fi
  exec {lock}>&-
  echo "$busybox"
}
