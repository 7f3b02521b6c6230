# SPDX-License-Identifier: LicenseRef-Proprietary
"""The VM worlds: one record each, read by scripts/test-all, scripts/vm-test
and scripts/vm-console alike. Everything a world is (its kernel, the QEMU
command that boots it, what it checks, where it runs) is written here once.

A new world is a new row of WORLDS. The fields:

  key          what --arch/--kernel name: "ARCH/KERNEL"
  title        its row in the test command's table
  arch         the guest architecture (x86_64, mipsel)
  kernel       the kernel kind (stock, debug, 3.10, ...)
  source       the kernel's source, for the reader (the tree builder takes it)
  tree         the tree builder under scripts/ and its arguments after the
               cache directory; None: the distribution's packaged kernel
  fragment     the configuration fragment: the file that holds it, for the
               reader (the tree builder merges it)
  image        the kernel image QEMU boots, relative to the tree
               ("vmlinux-from-package": the packaged kernel unpacked)
  qemu         QEMU's binary, machine options, CPU model (None: QEMU's
               default), CPU count and memory in MiB
  initrd       "qemu": QEMU's -initrd; "after-image": loaded just past the
               kernel's image (scripts/lib/low-initrd.sh; 3.10 on Malta)
  append       what the world adds to the kernel command line
  checkers     the kernel checkers the world has (docs/kmod.md)
  expectations the folders of tests/vm/expected-vm whose texts the world
               takes over the simulation's, later ones winning
  lane         on a small machine, the worlds of one lane run one after
               another (tree build first)
  needs        the environment variable the world needs set, what it names
               and where it is set
  packages     the Debian packages the host needs for it
  cross        the cross-compiler prefix ("" for the host's)
  make_args    Kbuild's ARCH and CROSS_COMPILE for the module builds
  vermagic     a regular expression the modules' version magic must match
  text_ranges  kernel objects failslab's stack filter aims at, where the
               kernel has no fail-nth
  target_checks  the board's ISA: the target build's register, symbol and
               size checks run
  out          its build directory under build-kmod/
  smp_variant  the QEMU setup ZORV_MIPS_SMP=N asks for, with N CPUs: a
               manual smoke run, never a gating world
  smp_append   what that run adds to the kernel command line
"""
from dataclasses import dataclass, field, replace
import os


@dataclass(frozen=True)
class Qemu:
    binary: str
    machine: tuple
    cpu: str | None
    cpus: int
    memory: int


@dataclass(frozen=True)
class World:
    key: str
    title: str
    arch: str
    kernel: str
    source: str
    tree: tuple | None
    fragment: str
    image: str
    qemu: Qemu
    initrd: str
    append: str
    checkers: tuple
    expectations: tuple
    lane: str
    packages: tuple
    cross: str
    out: str
    make_args: tuple = ()       # Kbuild's ARCH and CROSS_COMPILE for a cross build
    vermagic: str | None = None  # the module's version magic must match this
    text_ranges: tuple = ()     # kernel objects whose code failslab's stack
                                # filter aims at (no fail-nth before 4.13)
    target_checks: bool = False  # the board's ISA: the target build's own checks
    needs: tuple | None = None  # (VARIABLE, what it names, where it is set)
    smp_variant: Qemu | None = field(default=None)
    smp_append: str = ""        # the kernel command line's addition for it

    def append_for_run(self):
        """The world's own part of the kernel command line in this run."""
        if self.qemu_for_run() is not self.qemu and self.smp_append:
            return " ".join(w for w in (self.append, self.smp_append) if w)
        return self.append

    def qemu_for_run(self):
        """The QEMU setup of this run: ZORV_MIPS_SMP=N (N > 1) asks for the
        world's multi-CPU variant where it has one, with N CPUs (never a
        gating run)."""
        cpus = os.environ.get("ZORV_MIPS_SMP", "1")
        if self.smp_variant and cpus != "1":
            return replace(self.smp_variant, cpus=int(cpus))
        return self.qemu


# The kernel's own checkers of C (sparse; Coccinelle, whose OCaml rules want
# the native compiler) and the hex tool the console's texts come back with.
HOST_CHECKERS = ("sparse", "coccinelle", "ocaml-nox", "xxd")
HOST_X86 = ("cpio", "kmod", "xz-utils", "make", "bc", "g++", "qemu-system-x86",
            "busybox-static", "libc6-dev") + HOST_CHECKERS
HOST_MIPS = ("cpio", "kmod", "xz-utils", "make", "bc", "g++", "linux-source-6.1",
             "gcc-mipsel-linux-gnu", "g++-mipsel-linux-gnu", "libc6-dev-mipsel-cross",
             "qemu-system-mips", "flex", "bison", "gcc") + HOST_CHECKERS
# The distribution's 6.1 source, which the 6.1 trees build from.
LINUX_SOURCE_6_1 = "/usr/src/linux-source-6.1.tar.xz"
# What an x86_64 world that builds its own 6.1 tree needs on the host.
HOST_X86_TREE = HOST_X86 + ("linux-source-6.1", "flex", "bison", "gcc", "libelf-dev")
DEBUG_6_1 = ("lockdep", "sleep", "kmemleak", "softlockup", "hung", "rcu", "list",
             "odebug", "usercopy", "ubsan", "warning", "oops")

# The MIPS worlds boot one CPU, though the board's kernel is SMP and its SoC
# has two cores: under this QEMU (7.2) no two-CPU MIPS32r2 guest runs
# reliably. The 34Kf's two VPEs (the MT ASE) come up in every variant tried
# (15: multi- and single-threaded TCG, nowait, nohz=off highres=off,
# clocksource=jiffies, -icount, without MIPS_CPS, a kernel patch to the IPI
# path, initcall_blacklist=piix_init) and then stall 23 to 26 s (one wrap of
# the 32-bit Count register at 166.67 MHz: a timer interrupt lost), starve
# CPU 0, report RCU stalls and soft lockups, or freeze; the whole world on
# them froze after 17 of its cases, with RCU-stall and soft-lockup reports
# in two. The P5600 gets a coherence manager, but QEMU presents one core
# with one VP, so the kernel brings up one CPU. A second MIPS CPU here
# proves nothing; what MIPS's weaker memory order could break is a plain
# access racing another, which the race-detecting x86_64 world finds
# (docs/kmod.md lists the module's shared state and what guards each
# datum). ZORV_MIPS_SMP=2 is a manual smoke run on the two VPEs, never a
# gating world (smp_variant): with initcall_blacklist=piix_init (the PIIX
# IDE driver's init left out) it reaches /init in about 4 s rather than
# 29 s. The one-CPU 6.1 world is a 24Kc, the board's ISA without an FPU; on
# 3.10 the distribution's busybox needs the FPU itself (24Kf): that
# kernel's emulator lacks an instruction its awk uses ("Illegal
# instruction").
MIPS_MAKE = ("ARCH=mips", "CROSS_COMPILE=mipsel-linux-gnu-")
MIPS_VERMAGIC = r".*SMP.*mod_unload.*MIPS32_R2 32BIT.*"
MIPS_TWO_VPES = Qemu("qemu-system-mipsel", ("-M", "malta"), "34Kf", 2, 256)

WORLDS = (
    World(
        key="x86_64/stock", title="VM x86_64, distribution kernel",
        arch="x86_64", kernel="stock",
        source="linux-image-amd64 (the distribution's 6.1, its headers for the modules)",
        tree=None, fragment="the distribution's /boot/config-KVER",
        image="vmlinux-from-package",
        qemu=Qemu("qemu-system-x86_64", ("-accel", "tcg"), None, 2, 512),
        initrd="qemu", append="",
        checkers=("warning", "oops"),
        # No tree to build: on a small machine it runs after the mipsel
        # worlds, whose lane is otherwise the shorter one.
        expectations=("x86_64", "6.1"), lane="mipsel",
        packages=HOST_X86 + ("linux-image-amd64", "linux-headers-amd64"),
        cross="", out="vm"),
    World(
        # KASAN's shadow, kmemleak's and lockdep's tables want more memory.
        key="x86_64/debug", title="VM x86_64, debug kernel",
        arch="x86_64", kernel="debug",
        source=LINUX_SOURCE_6_1, tree=("x86-kernel-tree",),
        fragment="scripts/x86-kernel-tree", image="arch/x86/boot/bzImage",
        qemu=Qemu("qemu-system-x86_64", ("-accel", "tcg"), None, 2, 1024),
        initrd="qemu",
        # Every KASAN report, not only the boot's first: a second fault in a
        # later case fails that case too.
        append="kasan_multi_shot",
        checkers=("kasan",) + DEBUG_6_1,
        expectations=("x86_64", "6.1"), lane="x86_64",
        packages=HOST_X86_TREE,
        cross="", out="vm-debug"),
    World(
        # The race detector (with lockdep); it cannot share a kernel with
        # KASAN. Two CPUs: a data race wants two contexts running at once.
        key="x86_64/kcsan", title="VM x86_64, race-detecting kernel",
        arch="x86_64", kernel="kcsan",
        source=LINUX_SOURCE_6_1, tree=("x86-kcsan-kernel-tree",),
        fragment="scripts/x86-kcsan-kernel-tree", image="arch/x86/boot/bzImage",
        qemu=Qemu("qemu-system-x86_64", ("-accel", "tcg"), None, 2, 768),
        initrd="qemu", append="",
        checkers=("kcsan", "lockdep", "sleep", "rcu", "softlockup", "hung", "list", "odebug",
                  "usercopy", "warning", "oops"),
        expectations=("x86_64", "6.1"), lane="x86_64",
        packages=HOST_X86_TREE,
        cross="", out="vm-kcsan"),
    World(
        key="mipsel/debug", title="VM mipsel, debug kernel 6.1",
        arch="mipsel", kernel="debug",
        source=LINUX_SOURCE_6_1, tree=("mips-kernel-tree",),
        fragment="scripts/mips-kernel-tree", image="vmlinux",
        qemu=Qemu("qemu-system-mipsel", ("-M", "malta"), "24Kc", 1, 256),
        smp_variant=MIPS_TWO_VPES, smp_append="initcall_blacklist=piix_init",
        initrd="qemu", append="",
        checkers=DEBUG_6_1,
        expectations=("mipsel", "6.1"), lane="mipsel",
        packages=HOST_MIPS, cross="mipsel-linux-gnu-", out="vm-mipsel",
        make_args=MIPS_MAKE, vermagic=MIPS_VERMAGIC, target_checks=True),
    World(
        key="mipsel/3.10", title="VM mipsel, board kernel 3.10.14",
        arch="mipsel", kernel="3.10",
        source="$ZORV_LINUX_3_10 (a Linux 3.10.14 source tarball)",
        tree=("mips-3.10-kernel-tree", "debug"),
        fragment="scripts/mips-3.10-kernel-tree", image="vmlinux",
        qemu=Qemu("qemu-system-mipsel", ("-M", "malta"), "24Kf", 1, 256),
        smp_variant=MIPS_TWO_VPES,
        initrd="after-image", append="",
        checkers=("lockdep", "sleep", "kmemleak", "softlockup", "hung", "rcu", "list",
                  "odebug", "warning", "oops"),
        expectations=("mipsel", "3.10"), lane="mipsel",
        needs=("ZORV_LINUX_3_10", "Linux 3.10.14 source tarball",
               ".ci/run sets it to ../shared/kernel/linux-3.10.14.tar.xz"),
        packages=HOST_MIPS, cross="mipsel-linux-gnu-", out="vm-mipsel-3.10",
        make_args=MIPS_MAKE, target_checks=True,
        # The board's kernel line gives the magic docs/kmod.md names, exactly.
        vermagic=r"3\.10\.14 SMP mod_unload MIPS32_R2 32BIT ",
        text_ranges=("lib/kobject.o", "fs/proc/generic.o", "mm/kmemleak.o")),
)

ARCHES = tuple(dict.fromkeys(w.arch for w in WORLDS))


def default_kernel(arch):
    """The kernel an architecture boots when none is named: its first row."""
    return next(w.kernel for w in WORLDS if w.arch == arch)


def find(arch, kernel=None):
    """The world of ARCH and KERNEL, or a ValueError with the choices."""
    if arch not in ARCHES:
        raise ValueError(f"unknown --arch {arch} ({', '.join(ARCHES)})")
    kernel = kernel or default_kernel(arch)
    for w in WORLDS:
        if w.arch == arch and w.kernel == kernel:
            return w
    kinds = "; ".join(f"{a}: {', '.join(w.kernel for w in WORLDS if w.arch == a)}"
                      for a in ARCHES)
    raise ValueError(f"unknown --kernel {kernel} for {arch} ({kinds})")


def missing_need(world, command=None):
    """Why WORLD cannot run here, or None: the variable it needs is unset or
    names no file. COMMAND (vm-test, vm-console) words it for the command
    line; without it, for the test command's table."""
    if not world.needs:
        return None
    variable, what, hint = world.needs
    value = os.environ.get(variable)
    if value and os.path.isfile(value):
        return None
    if value:
        return f"{variable}={value} is not a file"
    if command:
        return f"--kernel {world.kernel} needs {variable}, the path of the {what}"
    return f"{variable} names no {what} ({hint})"
