# SPDX-License-Identifier: LicenseRef-Proprietary
"""scripts/vm-test: end-to-end tests of the real kernel module in one
world. Builds zorv_platform.ko and the board model against the world's
kernel, packs an initramfs with busybox, the modules, the test cases and
the tools, boots the world under QEMU (TCG) and reads the results (KTAP)
from the serial console. The host's checks of the objects and of the
console (scripts/vm-console) run meanwhile.

  scripts/vm-test                 every case
  scripts/vm-test CASE...         only these (names of tests/vm/cases/*.sh
                                  or scenario:NAME for tests/vm/scenarios)
  scripts/vm-test --repeat N CASE...   each of them N times in a row
  scripts/vm-test --shell [k70|k71|k72]   boot with both modules loaded and
                                  a shell on the console
  scripts/vm-test --arch mipsel ...       the same on an emulated MIPS32r2
                                  board (scripts/vm-test-mips)
  scripts/vm-test --kernel debug ...      x86_64: the debug test kernel
                                  (scripts/x86-kernel-tree) in place of the
                                  distribution's; mipsel's default
  scripts/vm-test --arch mipsel --kernel 3.10 ...  the board's own kernel,
                                  Linux 3.10.14 from the tarball named by
                                  ZORV_LINUX_3_10 (scripts/mips-3.10-kernel-tree)
  --result FILE                   also write the results as JSON (for
                                  scripts/test-all)

Missing packages are installed (as root). Closes with "N passed, M failed,
K skipped".
"""
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

import console_payload
import ktap
import vm
import worlds

ROOT = vm.ROOT
# The guard against a guest that never ends. Each case has its own 600 s in
# the guest; the whole run of the slowest world, mipsel 6.1 on one emulated
# CPU, takes some 15 min alone and about twice that on two host CPUs shared
# with other work.
DEFAULT_TIMEOUT = 3600


class Tally:
    """The host's results and the VM's, counted together."""

    def __init__(self):
        self.passed = self.failed = self.skipped = 0
        self.cases = []

    def host(self, name, ok, detail=""):
        if ok:
            print(f"PASS {name}", flush=True)
            self.passed += 1
        else:
            print(f"FAIL {name}{': ' + detail if detail else ''}", flush=True)
            self.failed += 1
        self.cases.append({"name": name, "result": "pass" if ok else "fail", "host": True})

    def vm_case(self, case):
        timed = re.fullmatch(r"[0-9.]+ s", case.detail or "")
        if case.result == "pass":
            for note in case.notes:
                print(f"    {note}")
            print(f"PASS {case.description}" + (f" ({case.detail})" if timed else ""))
            self.passed += 1
        elif case.result == "skip":
            print(f"SKIP {case.description}: {case.detail}")
            self.skipped += 1
        else:
            for line in case.output:
                print(f"    | {line}")
            print(f"FAIL {case.description}" + (f" ({case.detail})" if case.detail else ""))
            self.failed += 1
        self.cases.append({"name": case.name, "result": case.result, "detail": case.detail})


def run(cmd, log=None, **kw):
    """A command's status; its output into LOG when given."""
    if log:
        with open(log, "w") as f:
            return subprocess.run(cmd, stdout=f, stderr=subprocess.STDOUT, **kw).returncode
    return subprocess.run(cmd, **kw).returncode


def output(cmd):
    """A command's output without its last newlines (a field's own spaces
    stay: the version magic ends in one)."""
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return r.stdout.rstrip("\n") if r.returncode == 0 else None


def tail(path, n):
    try:
        return "\n".join(vm.read_text(path).rstrip("\n").split("\n")[-n:])
    except OSError:
        return ""


def modinfo(ko, field):
    return output(["modinfo", "-F", field, ko]) or ""


def record_name(world, ko, scratch):
    """The name the loader uses: the one in the module record
    (.gnu.linkonce.this_module), three words in (after the state word and
    the list head). Kernels such as 3.10 write no "name:" field into
    .modinfo; where there is one, it must agree."""
    with open(ko, "rb") as f:
        word = 8 if f.read(5)[4] == 2 else 4  # ELFCLASS64
    if run([world.cross + "objcopy", "-O", "binary", "-j", ".gnu.linkonce.this_module", ko,
            scratch]):
        return None
    data = vm.read_bytes(scratch)[3 * word:3 * word + 56]
    return data.split(b"\0")[0].decode(errors="replace")


def names_ok(world, ko, scratch):
    field = modinfo(ko, "name")
    return record_name(world, ko, scratch) == "zorv_platform" and field in ("", "zorv_platform")


def size_line(world, ko):
    text = output([world.cross + "size", ko]).split("\n")[-1].split()
    return f"text {text[0]}, data {text[1]}, bss {text[2]}"


def host_checks(world, kernel, out, jobs, tally):
    """The objects, checked on the host: their records and dependencies,
    the object check's refusals, the target build and, on the board's ISA,
    the registers it reaches and the symbols it needs."""
    ko = f"{out}/kmod/zorv_platform.ko"
    scratch = f"{out}/this_module.bin"
    lic, dep, parm = (modinfo(ko, f) for f in ("license", "depends", "parm"))
    # The test build links against the board model, which stands in for the
    # host drivers that the board's kernel has built in: it is the only
    # dependency allowed.
    tally.host("modinfo of the test build: name, licence, no parameters, depends only on the "
               "board model",
               names_ok(world, ko, scratch) and lic == "Proprietary" and not parm
               and dep == "zorv_board",
               f"name={modinfo(ko, 'name')} record={record_name(world, ko, scratch)} "
               f"license={lic} depends={dep} parm={parm}")
    if world.vermagic:
        vermagic = modinfo(ko, "vermagic")
        tally.host(f"modinfo: version magic of a {'MIPS32r2 32-bit SMP' if world.cross else world.arch} kernel",
                   re.fullmatch(world.vermagic, vermagic) is not None, f"vermagic={vermagic}")
    # The soak case runs the kernel-clock build for the target's sleep path:
    # it must reach the kernel's sleep and nothing of the script clock.
    kclock = f"{out}/kmod-kclock/zorv_platform.ko"
    needs = [line.split()[-1] for line in output([world.cross + "nm", "-u", kclock]).split("\n")
             if line.strip()]
    tally.host("kernel-clock build sleeps with msleep and never on the script clock",
               "msleep" in needs and not any(n.startswith("zb_clock_") for n in needs),
               " ".join(n for n in needs if n == "msleep" or n.startswith("zb_clock_")))
    probe_log = f"{out}/probe.log"
    st = run(["make", "-C", f"{ROOT}/kmod", *kernel.make, f"BUILD={out}/probe", "check-probe"],
             probe_log)
    tally.host("object check refuses a module with a static constructor",
               st == 0 and "section .init_array" in vm.read_text(probe_log),
               tail(probe_log, 3))
    # The target build: SoC registers at their KSEG1 addresses, no board
    # model; the host drivers' symbols come from the board's kernel, so
    # modpost only warns about them here. Its record is the one the board sees.
    direct = f"{out}/kmod-direct"
    st = run(["make", "-s", "-C", f"{ROOT}/kmod", *kernel.make, "ZK_MMIO=direct",
              "KBUILD_MODPOST_WARN=1", f"BUILD={direct}", f"JOBS={jobs}"], f"{out}/build-direct.log")
    tally.host("target build (registers direct) compiles, links and passes the object check",
               st == 0, tail(f"{out}/build-direct.log", 5))
    dko = f"{direct}/zorv_platform.ko"
    if st == 0:
        fields = " ".join(f"{f}:{modinfo(dko, f)}" for f in ("name", "license", "depends", "parm"))
        tally.host("modinfo of the target build: name, licence, empty depends, no parameters",
                   names_ok(world, dko, scratch) and modinfo(dko, "license") == "Proprietary"
                   and not modinfo(dko, "depends") and not modinfo(dko, "parm"),
                   f"{fields} record={record_name(world, dko, scratch)}")
    if world.target_checks and os.path.isfile(dko):
        st = run([f"{ROOT}/kmod/check-mmio.sh", dko, world.cross], f"{out}/mmio.log")
        tally.host("target build reaches only the GPIO, pin-function and SPI registers", st == 0,
                   vm.read_text(f"{out}/mmio.log").strip())
        # Beside the kernel's own exports, the board's kernel must give the
        # host drivers' services, the nine docs/kmod.md lists.
        exported = {line.split("\t")[1] for line in open(f"{kernel.tree}/Module.symvers")
                    if "\t" in line}
        undefined = output([world.cross + "nm", "-u", dko]).split("\n")
        needs = sorted({line.split()[-1] for line in undefined if line.strip()} - exported)
        tally.host("target build needs of the board's kernel only the host drivers' nine symbols",
                   needs == ["MT7621_i2c_read_byte", "MT7621_i2c_write_byte", "get_switch0_pvid",
                             "is_switch0_member", "mii_mgr_read", "mii_mgr_write",
                             "nand_spi_lock", "upd_eth_stats", "zorv_bd_g"],
                   " ".join(needs))
        st = run(["make", "-C", f"{ROOT}/kmod", *kernel.make, f"BUILD={out}/probe",
                  "check-mmio-probe"], f"{out}/mmio-probe.log")
        tally.host("register check refuses a module reaching a foreign register",
                   st == 0 and "0xbe000624 is not a register" in vm.read_text(f"{out}/mmio-probe.log"),
                   tail(f"{out}/mmio-probe.log", 3))
        registers = [line[len("check-mmio: "):] for line in open(f"{out}/mmio.log")
                     if line.startswith("check-mmio: ")]
        print(f"vm-test: registers the target build forms: {' '.join(r.strip() for r in registers)} ")
        print(f"vm-test: size of the target build: {size_line(world, dko)}")
    c_checks(world, kernel, out, direct, jobs, tally)
    print(f"vm-test: size of zorv_platform.ko ({world.arch} test build): {size_line(world, ko)}",
          flush=True)


def c_checks(world, kernel, out, direct, jobs, tally):
    """The kernel's own checkers of C, on this world's tree: sparse on every
    C file of the test, target and probe builds, the tree's Coccinelle
    scripts on kmod/ (a built tree has them, the distribution's headers do
    not), and sparse must report a kernel pointer passed as a user one."""
    kmake = ["make", "-C", f"{ROOT}/kmod", *kernel.make, f"JOBS={jobs}"]
    log = f"{out}/check-c.log"
    builds = [[f"BUILD={out}/kmod"],
              ["ZK_PROBE=ctor", "KBUILD_MODPOST_WARN=1", f"BUILD={out}/probe-probe"]]
    if os.path.isdir(direct):
        builds.append(["ZK_MMIO=direct", "KBUILD_MODPOST_WARN=1", f"BUILD={direct}"])
    if world.target_checks:
        builds.append(["ZK_PROBE=mmio", "ZK_MMIO=direct", f"BUILD={out}/probe-mmio-probe"])
    with open(log, "w") as f:
        ok = all([subprocess.run(kmake + b + ["check-sparse"], stdout=f,
                                 stderr=subprocess.STDOUT).returncode == 0 for b in builds])
        checked = "sparse reports"
        if os.path.isfile(f"{kernel.tree}/scripts/coccicheck"):
            f.flush()
            ok = subprocess.run(kmake + [f"BUILD={out}/kmod", "check-coccinelle"], stdout=f,
                                stderr=subprocess.STDOUT).returncode == 0 and ok
            checked = "sparse and Coccinelle report"
    shown = [line for line in vm.read_text(log).split("\n") if not line.startswith("make")]
    tally.host(f"{checked} nothing on the kernel C files ({world.kernel} tree)", ok,
               "\n".join(shown[-20:]))
    probe_log = f"{out}/sparse-probe.log"
    st = run(kmake + [f"BUILD={out}/probe", "check-sparse-probe"], probe_log)
    tally.host("sparse reports a kernel pointer passed where a user one belongs", st == 0,
               tail(probe_log, 5))


def checks_beside_vm(world, kernel, out, jobs, sim, console, tally):
    """The objects' checks and, for a whole run (CONSOLE), the console's:
    on the real kernel it prints what zorv-sim prints for a script, and
    refuses a tick rate the kernel does not have."""
    host_checks(world, kernel, out, jobs, tally)
    if console:
        console_payload.host_checks(world, out, sim, tally)


def build_tools(world, out):
    cc = world.cross + "gcc"
    for tool in ("flash_ioctl", "write1"):
        subprocess.run([cc, "-static", "-O2", "-Wall", "-Wextra", "-Werror", "-o", f"{out}/{tool}",
                        f"{ROOT}/tests/vm/{tool}.c"], check=True)
    # The fuzz replay decodes inputs with the targets' own header. A static
    # PIE on x86_64 leaves nothing of its own below 4 GiB, where the ioctl
    # target's raw 32-bit addresses point; elsewhere fuzz_ioctl skips.
    pie = "-static-pie" if world.arch == "x86_64" else "-static"
    subprocess.run([cc, pie, "-O2", "-Wall", "-Wextra", "-Werror", "-I", ROOT, "-o",
                    f"{out}/fuzz_replay", f"{ROOT}/tests/vm/fuzz_replay.c"], check=True)
    # The board's command-line tool and the console over the running
    # kernel, static, for the VM's architecture.
    subprocess.run([f"{ROOT}/zorvctl/build-static", world.arch, f"{out}/zorvctl"], check=True)
    subprocess.run([f"{ROOT}/tools/build-static", world.arch, f"{out}/zorv-console"], check=True)


def zorv_sim(jobs, log):
    """The console that states what is meant: ZORV_SIM names one already
    built (scripts/test-all passes its own); else it is built here."""
    sim = os.environ.get("ZORV_SIM")
    if sim:
        return sim
    host = f"{ROOT}/build-kmod/host"
    subprocess.run(["cmake", "-S", ROOT, "-B", host, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DZORV_BENCH=OFF"], stdout=subprocess.DEVNULL, check=True)
    if run(["cmake", "--build", host, "-j", str(jobs), "--target", "zorv-sim"], log):
        print(vm.read_text(log))
        raise RuntimeError("zorv-sim build failed")
    return f"{host}/tools/zorv-sim"


def initramfs(world, kernel, out, busybox, sim, hz, selection):
    """Everything the VM runs: busybox, /init, the cases and their
    helpers, the modules and tools, and the console scripts with their
    expected texts from the simulation."""
    rootfs = f"{out}/rootfs"
    shutil.rmtree(rootfs, ignore_errors=True)
    for d in ("bin", "proc", "sys", "dev", "tmp", "vm/ko"):
        os.makedirs(f"{rootfs}/{d}")
    shutil.copy(busybox, f"{rootfs}/bin/busybox")
    os.symlink("busybox", f"{rootfs}/bin/sh")
    shutil.copy(f"{ROOT}/tests/vm/init", f"{rootfs}/init")
    shutil.copy(f"{ROOT}/tests/vm/lib.sh", f"{rootfs}/vm/")
    shutil.copytree(f"{ROOT}/tests/vm/cases", f"{rootfs}/vm/cases")
    console_payload.for_cases(world, out, rootfs, sim, hz)
    for tool in ("flash_ioctl", "write1", "fuzz_replay"):
        shutil.copy(f"{out}/{tool}", f"{rootfs}/vm/")
    # The fuzz targets' seed corpora and their replay (tests/vm/fuzz_replay.sh).
    shutil.copy(f"{ROOT}/tests/vm/fuzz_replay.sh", f"{rootfs}/vm/")
    if os.path.isdir(f"{ROOT}/tests/fuzz/corpus"):
        shutil.copytree(f"{ROOT}/tests/fuzz/corpus", f"{rootfs}/vm/fuzz-corpus")
    shutil.copy(f"{out}/zorvctl", f"{rootfs}/bin/zorvctl")
    for ko in glob.glob(f"{out}/kmod/*.ko"):
        shutil.copy(ko, f"{rootfs}/vm/ko/")
    os.makedirs(f"{rootfs}/vm/ko/kclock")
    shutil.copy(f"{out}/kmod-kclock/zorv_platform.ko", f"{rootfs}/vm/ko/kclock/")
    with open(kernel.config) as src, open(f"{rootfs}/vm/kernel.config", "w") as dst:
        dst.writelines(line for line in src if line.startswith("CONFIG_"))
    with open(f"{rootfs}/vm/hz", "w") as f:
        f.write(f"{hz}\n")
    if selection:
        with open(f"{rootfs}/vm/selection", "w") as f:
            f.write("".join(f"{c}\n" for c in selection))
    # A kernel without fail-nth: the start-up faults' allocation failures
    # are aimed with failslab's stack filter at the kernel code these give.
    ranges = vm.text_ranges(world, kernel)
    if ranges is not None:
        with open(f"{rootfs}/vm/text-ranges", "w") as f:
            f.write(ranges)
    vm.pack(rootfs, f"{out}/initrd.gz")
    return f"{out}/initrd.gz"


def parse_args(argv):
    args = {"arch": "x86_64", "kernel": None, "shell": None, "repeat": 1, "cases": [],
            "result": None}
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--shell":
            args["shell"] = "k71"
            if i + 1 < len(argv) and argv[i + 1] in ("k70", "k71", "k72"):
                args["shell"] = argv[i + 1]
                i += 1
        elif a in ("--arch", "--kernel", "--repeat", "--result"):
            if i + 1 >= len(argv):
                raise ValueError(f"{a} needs a value")
            args[a[2:]] = argv[i + 1]
            i += 1
        elif a in ("-h", "--help"):
            print(__doc__.split("\n\n", 1)[1].rstrip())
            sys.exit(0)
        else:
            args["cases"].append(a)
        i += 1
    try:
        args["repeat"] = int(args["repeat"])
        assert args["repeat"] >= 1
    except (ValueError, AssertionError):
        raise ValueError(f"--repeat {args['repeat']}: a count of one or more")
    if args["repeat"] > 1 and not args["cases"]:
        raise ValueError("--repeat N names the cases to repeat")
    return args


def main(argv):
    try:
        args = parse_args(argv)
        world = worlds.find(args["arch"], args["kernel"])
    except ValueError as e:
        vm.say("vm-test", str(e))
        return 2
    why = worlds.missing_need(world, "vm-test")
    if why:
        vm.say("vm-test", why)
        return 2
    jobs = int(os.environ.get("JOBS", "4"))
    soak_s = int(os.environ.get("ZORV_SOAK_S", "60"))
    # A longer soak gets its length on top of the VM's limit.
    timeout = int(os.environ.get("ZORV_VM_TIMEOUT", DEFAULT_TIMEOUT + soak_s))
    out = f"{ROOT}/build-kmod/{world.out}"
    os.makedirs(out, exist_ok=True)
    if not vm.install_packages("vm-test", world.packages):
        return 1
    kernel = vm.kernel_of(world, out)
    busybox = vm.target_busybox("vm-test", world, out)
    tally = Tally()

    # An out-of-tree build names the kernel's headers by paths relative to
    # the tree, so objects made against another tree (a changed
    # configuration is a new tree) would pass for up to date: a new tree
    # starts the builds afresh.
    stamp = f"{out}/kernel-tree"
    if not os.path.exists(stamp) or vm.read_text(stamp).strip() != kernel.tree:
        for p in [f"{out}/kmod", f"{out}/kmod-direct", f"{out}/kmod-kclock",
                  *glob.glob(f"{out}/probe*")]:
            if os.path.isdir(p):
                shutil.rmtree(p)
            elif os.path.exists(p):
                os.remove(p)
        with open(stamp, "w") as f:
            f.write(kernel.tree + "\n")
    t0 = time.monotonic()
    if run(["make", "-s", "-C", f"{ROOT}/kmod", *kernel.make, f"BUILD={out}/kmod", f"JOBS={jobs}"],
           f"{out}/build.log"):
        print(vm.read_text(f"{out}/build.log"))
        print("vm-test: module build failed")
        print("0 passed, 1 failed")
        write_result(args["result"], world, 0, 1, 0, None, [])
        return 1
    # The kernel-clock build, for the soak case: zorv_platform.ko alone, on
    # the test build's board model, sleeping with msleep on the kernel's
    # jiffies as the target build does.
    if run(["make", "-s", "-C", f"{ROOT}/kmod", *kernel.make, "ZK_CLOCK=kernel",
            f"KBUILD_EXTRA_SYMBOLS={out}/kmod/Module.symvers", f"BUILD={out}/kmod-kclock",
            f"JOBS={jobs}"], f"{out}/build-kclock.log"):
        print(vm.read_text(f"{out}/build-kclock.log"))
        print("vm-test: kernel-clock module build failed")
        print("0 passed, 1 failed")
        write_result(args["result"], world, 0, 1, 0, None, [])
        return 1
    t1 = time.monotonic()
    build_tools(world, out)

    sim = zorv_sim(jobs, f"{out}/sim-build.log")
    # The kernel's tick rate, which the simulation takes for the expected texts.
    hz = vm.config_value(kernel.config, "CONFIG_HZ")
    # The cases asked for, each as many times in a row as --repeat says.
    selection = [c for c in args["cases"] for _ in range(args["repeat"])]
    initrd = initramfs(world, kernel, out, busybox, sim, hz, selection)

    # A ring large enough for a whole case's log, checker reports included:
    # a case's log is the lines after those it began with.
    append = ["log_buf_len=4M"]
    if args["shell"]:
        cmd = vm.qemu_command(world, kernel, initrd,
                              " ".join(append + ["zorv.shell=1", f"zorv.variant={args['shell']}"]))
        host_checks(world, kernel, out, jobs, tally)
        print(f"vm-test: booting with both modules loaded (variant {args['shell']}); "
              "leave with 'reboot -f'", flush=True)
        os.execvp(cmd[0], cmd)
    # The concurrency case checks that the VM runs on the CPUs it was given.
    append.append(f"zorv.cpus={world.qemu_for_run().cpus}")
    # How long the soak case runs the monitor on the kernel's clock.
    append.append(f"zorv.soak={soak_s}")
    cmd = vm.qemu_command(world, kernel, initrd, " ".join(append))
    t2 = time.monotonic()
    log = f"{out}/console.log"
    # The host's checks run while the VM does, whose initramfs is packed:
    # what they build goes to directories of their own, and the console's
    # checks boot VMs of their own. They print their results meanwhile;
    # the VM's cases are counted once it has ended.
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        checks = pool.submit(checks_beside_vm, world, kernel, out, jobs, sim,
                             not args["cases"], tally)
        status, stopped = vm.boot(cmd, log, timeout)
        t3 = time.monotonic()
        checks.result()

    result = ktap.parse(vm.read_bytes(log).decode(errors="replace"), stopped)
    for case in result.cases:
        tally.vm_case(case)
    if not result.complete:
        print(f"FAIL vm: the VM did not finish ({'; '.join(result.problems)}; qemu status "
              f"{status}); console log: {log}")
        print(tail(log, 30))
        tally.failed += 1
        tally.cases.append({"name": "vm", "result": "fail", "detail": "; ".join(result.problems)})
    # The cases asked for ran, as many times as asked (a checkers case
    # runs last, after the others).
    ran = [c.name for c in result.cases if c.name not in ("final-unload", "kmemleak")]
    if selection and result.complete and sorted(ran) != sorted(selection):
        print(f"FAIL vm: the VM ran {' '.join(ran) or 'nothing'}, not the cases asked for "
              f"({' '.join(selection)})")
        tally.failed += 1
        tally.cases.append({"name": "vm", "result": "fail", "detail": "not the cases asked for"})
    print(f"vm-test: module build {t1 - t0:.1f} s, VM run {t3 - t2:.1f} s (kernel {kernel.release})")
    checkers = result.checkers
    counts = " ".join(f"{k}={v}" for k, v in checkers.items()) if checkers else "none taken"
    print(f"vm-test: checker reports: {counts}")
    print(f"{tally.passed} passed, {tally.failed} failed, {tally.skipped} skipped", flush=True)
    write_result(args["result"], world, tally.passed, tally.failed, tally.skipped, checkers,
                 tally.cases)
    return 0 if tally.failed == 0 else 1


def write_result(path, world, passed, failed, skipped, checkers, cases):
    if not path:
        return
    with open(path + ".part", "w") as f:
        json.dump({"world": world.key, "passed": passed, "failed": failed, "skipped": skipped,
                   "checkers": checkers, "cases": cases}, f, indent=1)
    os.replace(path + ".part", path)
