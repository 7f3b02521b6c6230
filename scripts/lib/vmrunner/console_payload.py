# SPDX-License-Identifier: LicenseRef-Proprietary
"""The board console's part of a VM run: the console scripts and the texts
the simulation prints for them, put into the test VM's initramfs, and the
host's checks that scripts/vm-console answers as zorv-sim does."""
import glob
import os
import shutil
import subprocess
import tempfile

import vm

ROOT = vm.ROOT
VM = f"{ROOT}/tests/vm"


def expectations(world, dst):
    """tests/vm/expected-vm as this world sees it: the texts every VM world
    takes, overlaid by those of each of the world's expectation folders in
    turn (a later folder wins)."""
    src = f"{VM}/expected-vm"
    os.makedirs(dst)
    for d in (src, *(f"{src}/{e}" for e in world.expectations)):
        if os.path.isdir(d):
            for f in os.listdir(d):
                if os.path.isfile(f"{d}/{f}"):
                    shutil.copy(f"{d}/{f}", f"{dst}/{f}")


def for_cases(world, out, rootfs, sim, hz):
    exp = f"{out}/expected"
    shutil.rmtree(exp, ignore_errors=True)
    os.makedirs(exp)
    for board in ("k70", "k71", "k72"):
        with open(f"{exp}/tree_{board}.txt", "w") as f:
            subprocess.run([f"{VM}/sim-tree", sim, board], stdout=f, check=True)
    # Scripts that name this work tree's files by their absolute path
    # (tests/vm/scenarios/NAME.zsim.in, @SCENARIOS@ for tests/scenarios).
    generated = f"{out}/generated-scenarios"
    shutil.rmtree(generated, ignore_errors=True)
    os.makedirs(generated)
    for t in sorted(glob.glob(f"{VM}/scenarios/*.zsim.in")):
        text = vm.read_text(t).replace("@SCENARIOS@", f"{ROOT}/tests/scenarios")
        with open(f"{generated}/{os.path.basename(t)[:-3]}", "w") as f:
            f.write(text)
    own = sorted(glob.glob(f"{VM}/scenarios/*.zsim"))
    shared = sorted(glob.glob(f"{ROOT}/tests/scenarios/*.zsim"))
    made = sorted(glob.glob(f"{generated}/*.zsim"))
    scripts = own + shared + made
    subprocess.run([f"{VM}/sim-expect", sim, exp, str(hz), *scripts], check=True)

    # The console scripts as they are, which the VM's console
    # (bin/zorv-console) reads as zorv-sim does: tests/vm/scenarios' in
    # vm/scenarios, the console's own and the generated ones in
    # vm/console-scenarios, a VM world's own copy of a script
    # (tests/vm/expected-vm/NAME.zsim) in its place; and the files they
    # name (eeprom=...), a relative name beside its script, as sim-expect
    # runs each script from its own directory.
    for d in ("vm/scenarios", "vm/console-scenarios"):
        os.makedirs(f"{rootfs}/{d}", exist_ok=True)
    for s in own:
        shutil.copy(s, f"{rootfs}/vm/scenarios/")
    for s in shared + made + sorted(glob.glob(f"{VM}/expected-vm/*.zsim")):
        shutil.copy(s, f"{rootfs}/vm/console-scenarios/")
    for vmdir, base in (("console-scenarios", f"{ROOT}/tests/scenarios"),
                        ("scenarios", f"{VM}/scenarios")):
        subprocess.run([f"{VM}/carry-files", rootfs, f"/vm/{vmdir}", base,
                        *sorted(glob.glob(f"{rootfs}/vm/{vmdir}/*.zsim"))], check=True)
    shutil.copy(f"{out}/zorv-console", f"{rootfs}/bin/zorv-console")
    shutil.copytree(exp, f"{rootfs}/vm/expected")
    expectations(world, f"{rootfs}/vm/expected-vm")
    for f in ("normalise.sed", "compare.sed"):
        shutil.copy(f"{VM}/{f}", f"{rootfs}/vm/")


def host_checks(world, out, sim, tally):
    """scripts/vm-console prints what zorv-sim prints, with the same exit
    status (the last command's), and refuses a tick rate the kernel does
    not have."""
    vc = [f"{ROOT}/scripts/vm-console", "--arch", world.arch, "--kernel", world.kernel]
    env = {**os.environ, "ZORV_SIM": sim}
    cwd = f"{out}/vm-console-cwd"

    def matches(what, *args):
        vm_run = subprocess.run(vc + list(args), cwd=cwd, env=env, capture_output=True)
        sim_run = subprocess.run([sim, *args], cwd=cwd, capture_output=True)
        same = (vm_run.returncode == sim_run.returncode and vm_run.stdout == sim_run.stdout
                and vm_run.stderr == sim_run.stderr)
        detail = (f"status {vm_run.returncode}, zorv-sim's {sim_run.returncode}; "
                  f"out {vm_run.stdout!r} / zorv-sim's {sim_run.stdout!r}; "
                  f"err {vm_run.stderr!r} / zorv-sim's {sim_run.stderr!r}")
        tally.host(f"vm-console prints what zorv-sim prints for {what}, and exits as it does",
                   same, detail)

    shutil.rmtree(cwd, ignore_errors=True)
    os.makedirs(f"{cwd}/images")
    os.makedirs(f"{cwd}/scripts")
    sample = ("cat eth0/speed eth5/sfp_present; echo 3 > eth0/led; cat nosuch; hw gpio 7; "
              "unload; load; load")
    # Ends on a failing load: both exit 1.
    matches("a sample script", "-x", "--board", "k72", "-c", sample)
    # A relative name is read from the current directory (not the
    # script's), an absolute one where it is, here under /tmp, which the VM
    # mounts over its initramfs's own; an empty value is an option's value.
    with tempfile.TemporaryDirectory(prefix="zorv-vm-console.", dir="/tmp") as absolute:
        image = f"{ROOT}/tests/scenarios/sfp_image_96.bin"
        shutil.copy(image, f"{cwd}/images/relative.bin")
        shutil.copy(image, f"{absolute}/absolute.bin")
        with open(f"{cwd}/scripts/files.zsim", "w") as f:
            f.write("hw sfp insert eth5 eeprom=images/relative.bin\n"
                    "hw sfp eth5\n"
                    "hw i2c 0x50 40\n"
                    "hw sfp remove eth5\n"
                    f"hw sfp insert eth5 eeprom={absolute}/absolute.bin\n"
                    "hw sfp eth5\n"
                    f"hw sfp insert eth4 eeprom={absolute}/nosuch.bin\n"
                    "cat /proc/octeon_info\n")
        matches("a script naming files by relative and absolute paths, with an empty option value",
                "--serial", "", "--cpu-id", "0x5", "scripts/files.zsim")
    # Every byte as the console printed it: a carriage return and bytes
    # above 0x7F in a file's text and in echo's, a blank inside a hw word
    # (the board model takes each word whole), and a NUL in one, which both
    # refuse.
    with open(f"{cwd}/scripts/bytes.zsim", "wb") as f:
        f.write(b"hw sfp insert eth5 vendor='AC\rME\xc3\xa9' part=\"P Q\"\nsleep 1\n"
                b"cat eth5/sfp_data\ntree eth5\nhw button pre\0ss\necho 'caf\xe9 \r'\n")
    matches("a script whose output holds every kind of byte", "-x", "scripts/bytes.zsim")
    matches("--help", "--help")
    r = subprocess.run(vc + ["--hz", "999", "-c", "cat eth0/speed"], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    tally.host("vm-console refuses a tick rate the kernel does not have",
               r.returncode == 2 and "times a second" in r.stdout and "ticks" in r.stdout,
               r.stdout)
