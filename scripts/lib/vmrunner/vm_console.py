# SPDX-License-Identifier: LicenseRef-Proprietary
"""scripts/vm-console: the board console on a real kernel. Boots a world
under QEMU with zorv_platform and the board model, runs one console script
there and prints what the console printed, standard output and standard
error apart, as zorv-sim does for the same script.

  scripts/vm-console [--arch x86_64|mipsel] [--kernel debug|stock|3.10] [zorv-sim options] [SCRIPT]
  scripts/vm-console ... -c 'command; command'

Without SCRIPT or -c the script is read from standard input. The options
are zorv-sim's (docs/console.md); one that has no meaning in a real kernel
(--hz other than the kernel's own rate) is refused with exit status 2.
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
import shutil
import subprocess
import sys
import tempfile

import vm
import worlds

ROOT = vm.ROOT
VALUE_OPTIONS = ("--board", "--board-code", "--serial", "--mac", "--rev", "--kern-idx",
                 "--cpu-id", "--hz", "--fail")
SOURCES = ("core", "monitor", "sysfs", "switch", "boardio", "flash", "platform", "hw", "kmod",
           "tests/vm", "zorvctl", "tools/tokenizer.cpp", "tools/tokenizer.h")


class Refused(Exception):
    """A usage error: its text on standard error, status 2."""


def parse_args(argv):
    arch, kernel, sim_args, script, command = "x86_64", None, [], None, None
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
            if value is None:
                raise Refused(f"{a} needs a value")
            sim_args += [a, value]
            i += 1
        elif a in ("-h", "--help"):
            return None
        elif a.startswith("-") and a != "-":
            sim_args.append(a)
        else:
            if script is not None:
                raise Refused("one script at a time")
            script = a
        i += 1
    return arch, kernel, sim_args, script, command


def zorv_sim():
    sim = os.environ.get("ZORV_SIM")
    if sim:
        return sim
    host = f"{ROOT}/build-kmod/host"
    subprocess.run(["cmake", "-S", ROOT, "-B", host, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DZORV_BENCH=OFF"], stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["cmake", "--build", host, "-j", os.environ.get("JOBS", "4"), "--target",
                    "zorv-sim"], stdout=subprocess.DEVNULL, check=True)
    return f"{host}/tools/zorv-sim"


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


def build_base(world, kernel, busybox, sim, hz, cache):
    """The initramfs every script of this world shares: busybox, the
    modules, the tools, the console's files."""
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
    for tool in ("flash_ioctl", "load_fault"):
        subprocess.run([world.cross + "gcc", "-static", "-O2", "-Wall", "-Wextra", "-Werror", "-o",
                        f"{rootfs}/vm/{tool}", f"{ROOT}/tests/vm/{tool}.c"], check=True)
    # The board's command-line tool, static, for the VM's architecture.
    with open(log, "a") as f:
        subprocess.run([f"{ROOT}/zorvctl/build-static", world.arch, f"{rootfs}/bin/zorvctl"],
                       stdout=f, check=True)
    shutil.copy(f"{ROOT}/tests/vm/console-init", f"{rootfs}/init")
    for f in ("lib.sh", "console.sh", "normalise.sed"):
        shutil.copy(f"{ROOT}/tests/vm/{f}", f"{rootfs}/vm/")
    for ko in glob.glob(f"{cache}/kmod/*.ko"):
        shutil.copy(ko, f"{rootfs}/vm/ko/")
    with open(f"{rootfs}/vm/help.txt", "w") as f:
        subprocess.run([sim, "--no-load", "-c", "help"], stdout=f, check=True)
    with open(f"{rootfs}/vm/hz", "w") as f:
        f.write(f"{hz}\n")
    ranges = vm.text_ranges(world, kernel)
    if ranges is not None:
        with open(f"{rootfs}/vm/text-ranges", "w") as f:
            f.write(ranges)
    vm.pack(rootfs, f"{cache}/initrd.gz")
    subprocess.run([f"{ROOT}/tests/vm/build-script-prep", f"{cache}/script-prep"], check=True)


def _number(text):
    """A number as the shell's arithmetic reads it (0x..., 0...)."""
    try:
        return int(text, 16 if text.lower().startswith("0x") else 8 if text.startswith("0") and
                   len(text) > 1 else 10)
    except ValueError:
        return None


def main(argv):
    try:
        parsed = parse_args(argv)
        if parsed is None:
            print(__doc__.split("\n\n", 1)[1].rstrip())
            return 0
        arch, kernel_kind, sim_args, script, command = parsed
        world = worlds.find(arch, kernel_kind)
        why = worlds.missing_need(world, "vm-console")
        if why:
            raise Refused(why)
    except (Refused, ValueError) as e:
        vm.say("vm-console", str(e))
        return 2
    if not vm.install_packages("vm-console", world.packages):
        return 1
    sim = zorv_sim()
    # The options are checked by the console itself: the same messages, the
    # same status.
    if command is not None and script is not None:
        vm.say("vm-console", "give a script or -c, not both")
        return 2
    r = subprocess.run([sim, *sim_args, "--no-load", "-c", ""], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    if r.returncode:
        sys.stderr.buffer.write(r.stderr.replace(b"zorv-sim:", b"vm-console:"))
        return r.returncode

    kernel = vm.kernel_of(world, f"{ROOT}/build-kmod/{world.out}")
    hz = vm.config_value(kernel.config, "CONFIG_HZ")
    # A kernel's tick rate is fixed when it is built (refused here, no boot
    # is needed to know).
    for i, a in enumerate(sim_args):
        v = sim_args[i + 1] if a == "--hz" else a[5:] if a.startswith("--hz=") else None
        if v is not None and _number(v) != int(hz):
            vm.say("vm-console", f"--hz {v}: this kernel ticks {hz} times a second; "
                                 "its tick rate is fixed when it is built")
            return 2
    busybox = vm.target_busybox("vm-console", world, f"{ROOT}/build-kmod/{world.out}")
    base = f"{ROOT}/build-kmod/vm-console/{world.arch}-{world.kernel}"
    cache = f"{base}/{inputs_hash(world, kernel, busybox, sim)}"
    initrd = f"{cache}/initrd.gz"
    if not (os.path.exists(initrd) and os.path.getsize(initrd)):
        shutil.rmtree(base, ignore_errors=True)
        os.makedirs(cache)
        build_base(world, kernel, busybox, sim, hz, cache)

    with tempfile.TemporaryDirectory() as run:
        run_dir = f"{run}/root/vm/run"
        os.makedirs(run_dir)
        prep = f"{cache}/script-prep"
        with open(f"{run_dir}/script.sh", "wb") as out:
            if command is not None:
                subprocess.run([prep, "-c"], input=command.encode(), stdout=out, check=True)
            elif script is not None:
                with open(script, "rb") as src:
                    subprocess.run([prep], stdin=src, stdout=out, check=True)
            else:
                subprocess.run([prep], stdout=out, check=True)
        # One option a line; an empty line is an empty value (--serial "").
        with open(f"{run_dir}/options", "w") as f:
            f.write("".join(f"{a}\n" for a in sim_args))
        # The module's directories in the order the console adds them
        # (console.sh's --fail kobject-add:N finds the Nth by name).
        board_args, skip = [], False
        for a in sim_args:
            if skip:
                skip = False
            elif a == "--fail":
                skip = True
            elif not (a.startswith("--fail=") or a in ("-x", "--no-load")):
                board_args.append(a)
        with open(f"{run_dir}/script.order", "w") as f:
            subprocess.run([sim, *board_args, "-c", "ls"], stdout=f, stderr=subprocess.DEVNULL)
        # Files the script names, where zorv-sim run from here would read them.
        subprocess.run([f"{ROOT}/tests/vm/carry-files", f"{run}/root", "/vm/run", os.getcwd(),
                        f"{run_dir}/script.sh"], check=True)
        vm.pack(f"{run}/root", f"{run}/script.gz")
        with open(f"{run}/initrd.gz", "wb") as f:
            for part in (f"{cache}/initrd.gz", f"{run}/script.gz"):
                f.write(vm.read_bytes(part))
        cmd = vm.qemu_command(world, kernel, f"{run}/initrd.gz", "")
        vm.boot(cmd, f"{run}/console.log", int(os.environ.get("ZORV_VM_TIMEOUT", "600")))
        log = vm.read_bytes(f"{run}/console.log").replace(b"\r", b"")
    with open(f"{base}/last-console.log", "wb") as f:
        f.write(log)
    return console_output(log)


def console_output(log):
    """The console's texts between the VM's markers, each followed by one
    newline of the VM's own; its status."""
    lines = log.split(b"\n")
    try:
        out = next(i for i, l in enumerate(lines) if l.endswith(b"@@CONSOLE OUT"))
        err = lines.index(b"@@CONSOLE ERR", out)
        end = next(i for i in range(err, len(lines)) if lines[i].startswith(b"@@CONSOLE END"))
    except (StopIteration, ValueError):
        vm.say("vm-console", "the VM did not finish; its console:")
        sys.stderr.buffer.write(b"\n".join(lines[-30:]) + b"\n")
        return 1
    sys.stdout.buffer.write(b"\n".join(lines[out + 1:err]))
    sys.stdout.flush()
    sys.stderr.buffer.write(b"\n".join(lines[err + 1:end]))
    return int(lines[end].split()[-1])
