# SPDX-License-Identifier: LicenseRef-Proprietary
"""scripts/vm-console: the board console on a real kernel. Boots a world
under QEMU with zorv_platform and the board model, runs one console script
there and prints what the console printed, standard output and standard
error apart, as zorv-sim does for the same script.

  scripts/vm-console [--arch x86_64|mipsel] [--kernel debug|stock|3.10] [zorv-sim options] [SCRIPT]
  scripts/vm-console ... -c 'command; command'

Without SCRIPT or -c the script is read from standard input. The options
are zorv-sim's (docs/console.md), and --help is its; one that has no
meaning in a real kernel (--hz other than the kernel's own rate) is
refused with exit status 2. The console that runs the script in the VM is
the console's own code over that kernel (tools/real_backend.cpp, built
static by tools/build-static); what it prints comes back byte for byte.
The modules and the initramfs are built once and kept while their sources
are unchanged (build-kmod/vm-console/ARCH-KERNEL/HASH). What the VM needs
is fetched when missing: Debian packages (as root), the kernel tree, the
target's busybox. Files the script names (eeprom=FILE) are carried into
the VM, an absolute name to the same path, a relative one from the current
directory, where zorv-sim reads it.
"""
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

import vm
import vm_test
import worlds

ROOT = vm.ROOT
VALUE_OPTIONS = ("--board", "--board-code", "--serial", "--mac", "--rev", "--kern-idx",
                 "--cpu-id", "--hz", "--fail")
SOURCES = ("module", "core", "bus", "monitor", "sysfs", "switch", "boardio", "flash", "platform",
           "hw", "kmod", "tests/vm", "zorvctl", "tools")


class Refused(Exception):
    """A usage error: its text on standard error, status 2."""


def parse_args(argv):
    arch, kernel, sim_args, script, command, help_asked = "x86_64", None, [], None, None, False
    i = 0
    while i < len(argv):
        a = argv[i]
        value = argv[i + 1] if i + 1 < len(argv) else None
        if a in ("--arch", "--kernel"):
            if value is None:
                raise Refused(f"{a} needs a value")
            arch, kernel = (value, kernel) if a == "--arch" else (arch, value)
            i += 1
        elif a.startswith("--arch="):
            arch = a[len("--arch="):]
        elif a.startswith("--kernel="):
            kernel = a[len("--kernel="):]
        elif a == "-c":
            if value is None:
                raise Refused("-c needs the commands")
            command = value
            i += 1
        elif a in VALUE_OPTIONS:
            # Without its value, the console refuses it in its own words.
            sim_args += [a] if value is None else [a, value]
            i += 1
        elif a in ("-h", "--help"):
            help_asked = True
        elif a.startswith("-") and a != "-":
            sim_args.append(a)
        else:
            if script is not None:
                raise Refused("one script at a time")
            script = a
        i += 1
    return arch, kernel, sim_args, script, command, help_asked


def inputs_hash(world, kernel, busybox, sim):
    h = hashlib.sha256()
    st = os.stat(kernel.image)
    h.update(f"{world.key} {kernel.image} {int(st.st_mtime)}\n".encode())
    for path in (busybox, sim):
        h.update(hashlib.sha256(vm.read_bytes(path)).digest())
    files = []
    for s in SOURCES:
        p = f"{ROOT}/{s}"
        if os.path.isfile(p):
            files.append(p)
        for d, _, names in os.walk(p):
            files += [f"{d}/{n}" for n in names if not n.endswith((".o", ".cmd"))]
    for f in sorted(files):
        h.update(f.encode() + b"\0" + hashlib.sha256(vm.read_bytes(f)).digest())
    return h.hexdigest()[:16]


def build_base(world, kernel, busybox, cache):
    """The initramfs's part that does not change with the script: busybox,
    the console over the running kernel and the board's tool (static, for
    the VM's architecture), the modules, the /init that runs the console,
    and where failslab's stack filter is to aim on a kernel without
    fail-nth (tests/vm/console-init)."""
    jobs = os.environ.get("JOBS", "4")
    log = f"{cache}/build.log"
    with open(log, "w") as f:
        if subprocess.run(["make", "-s", "-C", f"{ROOT}/kmod", *kernel.make, f"BUILD={cache}/kmod",
                           f"JOBS={jobs}"], stdout=f, stderr=subprocess.STDOUT).returncode:
            sys.stderr.write(vm.read_text(log))
            raise RuntimeError("module build failed")
    rootfs = f"{cache}/rootfs"
    for d in ("bin", "proc", "sys", "dev", "tmp", "vm/ko"):
        os.makedirs(f"{rootfs}/{d}")
    shutil.copy(busybox, f"{rootfs}/bin/busybox")
    os.symlink("busybox", f"{rootfs}/bin/sh")
    with open(log, "a") as f:
        for builder, binary in (("tools", "zorv-console"), ("zorvctl", "zorvctl")):
            if subprocess.run([f"{ROOT}/{builder}/build-static", world.arch,
                               f"{rootfs}/bin/{binary}"], stdout=f,
                              stderr=subprocess.STDOUT).returncode:
                sys.stderr.write(vm.read_text(log))
                raise RuntimeError("the VM's console did not build")
    shutil.copy(f"{ROOT}/tests/vm/console-init", f"{rootfs}/init")
    for ko in glob.glob(f"{cache}/kmod/*.ko"):
        shutil.copy(ko, f"{rootfs}/vm/ko/")
    ranges = vm.text_ranges(world, kernel)
    if ranges is not None:
        with open(f"{rootfs}/vm/text-ranges", "w") as f:
            f.write(ranges)
    vm.pack(rootfs, f"{cache}/initrd.gz")


def main(argv):
    try:
        arch, kernel_kind, sim_args, script, command, help_asked = parse_args(argv)
        world = worlds.find(arch, kernel_kind)
        why = worlds.missing_need(world, "vm-console")
        if why:
            raise Refused(why)
    except (Refused, ValueError) as e:
        vm.say("vm-console", str(e))
        return 2
    if not vm.install_packages("vm-console", world.packages):
        return 1
    sim = vm_test.zorv_sim(int(os.environ.get("JOBS", "4")),
                           f"{ROOT}/build-kmod/vm-console-sim-build.log")
    if help_asked:
        os.execv(sim, [sim, "--help"])
    # The options are checked by the console's own parser, the same in the
    # VM: its messages and status, without a boot.
    r = subprocess.run([sim, *sim_args, "--no-load", "-c", ""], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    if r.returncode:
        sys.stderr.buffer.write(r.stderr)
        return r.returncode
    if command is not None and script is not None:
        r = subprocess.run([sim, "--no-load", "-c", "", script])
        if r.returncode:
            return r.returncode
    if script not in (None, "-") and not os.access(script, os.R_OK):
        r = subprocess.run([sim, "--no-load", script], stdout=sys.stderr)
        if r.returncode:
            return r.returncode

    kernel = vm.kernel_of(world, f"{ROOT}/build-kmod/{world.out}")
    busybox = vm.target_busybox("vm-console", world, f"{ROOT}/build-kmod/{world.out}")
    base = f"{ROOT}/build-kmod/vm-console/{world.arch}-{world.kernel}"
    cache = f"{base}/{inputs_hash(world, kernel, busybox, sim)}"
    initrd = f"{cache}/initrd.gz"
    if not (os.path.exists(initrd) and os.path.getsize(initrd)):
        shutil.rmtree(base, ignore_errors=True)
        os.makedirs(cache)
        build_base(world, kernel, busybox, cache)

    with tempfile.TemporaryDirectory() as run:
        # The script's part: the script as it is (/vm/script), or -c's
        # commands (/vm/command), the options one a line (/vm/run/options;
        # an empty line is an empty value, as in --serial ""), and the files
        # the script names, where zorv-sim run from here would read them
        # (/vm/run is the console's directory in the VM).
        os.makedirs(f"{run}/root/vm/run")
        if command is not None:
            given = f"{run}/root/vm/command"
            with open(given, "wb") as f:
                f.write(os.fsencode(command))  # its bytes as given, UTF-8 or not
        else:
            given = f"{run}/root/vm/script"
            with open(given, "wb") as f:
                f.write(sys.stdin.buffer.read() if script in (None, "-") else vm.read_bytes(script))
        with open(f"{run}/root/vm/run/options", "w") as f:
            f.write("".join(f"{a}\n" for a in sim_args))
        subprocess.run([f"{ROOT}/tests/vm/carry-files", f"{run}/root", "/vm/run", os.getcwd(),
                        given], check=True)
        vm.pack(f"{run}/root", f"{run}/script.gz")
        with open(f"{run}/initrd.gz", "wb") as f:
            for part in (initrd, f"{run}/script.gz"):
                f.write(vm.read_bytes(part))
        # The second serial port carries the console's texts
        # (console_output), where no kernel line can fall among them.
        texts = f"{run}/texts"
        cmd = vm.qemu_command(world, kernel, f"{run}/initrd.gz", "", second_serial=texts)
        vm.boot(cmd, f"{run}/console.log", int(os.environ.get("ZORV_VM_TIMEOUT", "600")))
        log = vm.read_bytes(f"{run}/console.log").replace(b"\r", b"")
        with open(f"{base}/last-console.log", "wb") as f:
            f.write(log)
        texts = vm.read_bytes(texts).replace(b"\r", b"") if os.path.exists(texts) else b""
    return console_output(texts, log, f"{base}/last-console.log")


HEX_LINE = re.compile(rb"^( [0-9a-f]{2})+$")


def console_output(texts, log=b"", log_path="the VM's console"):
    """The console's standard output and standard error from what the VM
    wrote on its second serial port: each as hex (a tty would turn a
    newline into a carriage return and a newline) with its size after it,
    which is checked: every byte as the console printed it. Its status, 1
    when a text did not come back whole or the VM did not finish (then LOG,
    the kernel's console, says why)."""
    lines = texts.split(b"\n")
    try:
        end = next(i for i, l in enumerate(lines) if l.startswith(b"@@CONSOLE END "))
        status = int(lines[end].split()[2])
    except (StopIteration, ValueError, IndexError):
        vm.say("vm-console", "the VM did not finish; its console:")
        sys.stderr.buffer.write(b"\n".join(log.split(b"\n")[-30:]) + b"\n")
        return 1
    got = {}
    for name in ("OUT", "ERR"):
        try:
            first = lines.index(b"@@CONSOLE " + name.encode())
            size_at = next(i for i in range(first, len(lines))
                           if lines[i].startswith(b"@@CONSOLE " + name.encode() + b"-BYTES "))
            size = int(lines[size_at].split()[2])
        except (StopIteration, ValueError, IndexError):
            first, size_at, size = 0, 0, None
        text = bytes.fromhex(b"".join(l for l in lines[first + 1:size_at]
                                      if HEX_LINE.match(l)).decode())
        if size is None or len(text) != size:
            vm.say("vm-console", f"the console's {name} came back with {len(text)} of its "
                                 f"{'?' if size is None else size} bytes ({log_path})")
            return 1
        got[name] = text
    sys.stdout.buffer.write(got["OUT"])
    sys.stdout.flush()
    sys.stderr.buffer.write(got["ERR"])
    sys.stderr.flush()
    return status
