# SPDX-License-Identifier: LicenseRef-Proprietary
"""What every VM run shares: the host's packages, the target's busybox, the
world's kernel tree and image, the initramfs packing and the QEMU command,
built from the world's record alone (worlds.py)."""
from dataclasses import dataclass
import fcntl
import glob
import lzma
import os
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
APT_LOCK_WAIT = 600


def kernel_cache():
    return os.environ.get("ZORV_KERNEL_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "zorv_platform")


def read_text(path):
    """A file's text; a byte that is not UTF-8 is replaced, not an error."""
    with open(path, errors="replace") as f:
        return f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def say(name, text):
    print(f"{name}: {text}", file=sys.stderr, flush=True)


def _installed(package):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return r.returncode == 0 and r.stdout.endswith(" installed")


def apt_update(name, options=()):
    """apt-get update, tried again while another install holds the package
    lists' lock (apt-get install waits by itself when told to; update has
    no such option)."""
    waited = 0
    while True:
        r = subprocess.run(["apt-get", "-qq", *options, "update"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode == 0:
            return True
        if "Could not get lock" not in r.stdout or waited >= APT_LOCK_WAIT:
            print(r.stdout, file=sys.stderr, end="")
            return False
        if waited == 0:
            say(name, "waiting for another package install to finish")
        time.sleep(5)
        waited += 5


def install_packages(name, packages):
    """The Debian packages a world needs, installed when missing (as root);
    otherwise named. False when they are not all there."""
    need = [p for p in dict.fromkeys(packages) if not _installed(p)]
    if not need:
        return True
    if os.getuid() != 0:
        say(name, f"missing packages: {' '.join(need)}; install them with: "
                  f"sudo apt-get install {' '.join(need)}")
        return False
    say(name, f"installing {' '.join(need)}")
    if not apt_update(name):
        return False
    r = subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                        "-o", f"DPkg::Lock::Timeout={APT_LOCK_WAIT}", *need],
                       env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"},
                       stdout=subprocess.DEVNULL)
    return r.returncode == 0


def target_busybox(name, world, out):
    """The busybox the VM runs: the host's static one for the host's
    architecture, else one fetched once for the target with package lists
    of its own (the host's architectures, lists and cache stay as they
    are, and no root is needed)."""
    if not world.cross:
        return "/bin/busybox"
    os.makedirs(out, exist_ok=True)
    busybox = os.path.join(out, f"busybox-{world.arch}")
    # Two runs (vm-test and vm-console) may fetch it at once.
    with open(os.path.join(out, "busybox.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.access(busybox, os.X_OK):
            return busybox
        apt = os.path.join(out, "apt")
        options = ["-o", f"APT::Architecture={world.arch}", "-o", f"APT::Architectures={world.arch}",
                   "-o", f"Dir::State::Lists={apt}/lists", "-o", f"Dir::Cache={apt}/cache",
                   "-o", "Acquire::Languages=none", "-o", f"APT::Sandbox::User={_user()}"]
        os.makedirs(f"{apt}/lists/partial", exist_ok=True)
        os.makedirs(f"{apt}/cache/archives/partial", exist_ok=True)
        for old in glob.glob(os.path.join(out, f"busybox-static_*_{world.arch}.deb")):
            os.remove(old)
        if not apt_update(name, options) or subprocess.run(
                ["apt-get", "download", "-qq", *options, "busybox-static"], cwd=out).returncode:
            raise RuntimeError(f"cannot fetch the {world.arch} busybox")
        deb = glob.glob(os.path.join(out, f"busybox-static_*_{world.arch}.deb"))[0]
        unpacked = os.path.join(out, "busybox-deb")
        shutil.rmtree(unpacked, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        shutil.copy(os.path.join(unpacked, "bin", "busybox"), busybox + ".part")
        os.replace(busybox + ".part", busybox)
        shutil.rmtree(apt, ignore_errors=True)
        shutil.rmtree(unpacked, ignore_errors=True)
        os.remove(deb)
        return busybox


def _user():
    import pwd
    return pwd.getpwuid(os.getuid()).pw_name


@dataclass
class Kernel:
    tree: str       # the tree the modules build against (headers for a package)
    release: str
    config: str     # its .config
    image: str      # what QEMU boots
    make: list      # Kbuild's variables for the module builds


def packaged_release():
    """The release of the distribution's kernel package (linux-image-amd64)."""
    depends = subprocess.run(["dpkg-query", "-W", "-f=${Depends}", "linux-image-amd64"],
                             stdout=subprocess.PIPE, text=True, check=True).stdout
    package = depends.split(",")[0].split()[0].split("(")[0]
    files = subprocess.run(["dpkg", "-L", package], stdout=subprocess.PIPE, text=True,
                           check=True).stdout.split("\n")
    for f in files:
        if f.startswith("/boot/vmlinuz-"):
            return f[len("/boot/vmlinuz-"):]
    raise RuntimeError(f"{package} has no /boot/vmlinuz-*")


def unpacked_vmlinux(vmlinuz, out, release):
    """The uncompressed image inside a bzImage: it boots through PVH, twice
    as fast. The bzImage itself where none is found."""
    target = os.path.join(out, f"vmlinux-{release}")
    if os.path.getsize(target) if os.path.exists(target) else 0:
        return target
    data = read_bytes(vmlinuz)
    start = data.find(b"\xfd7zXZ\x00")
    while start >= 0:
        try:
            image = lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(data[start:])
        except lzma.LZMAError:
            image = b""
        if image[:4] == b"\x7fELF":
            with open(target + ".part", "wb") as f:
                f.write(image)
            os.replace(target + ".part", target)
            return target
        start = data.find(b"\xfd7zXZ\x00", start + 1)
    return vmlinuz


def kernel_of(world, out, build_image=True):
    """The world's kernel: its tree built (or taken from the cache; the
    builder's lock makes a second run wait for the first), or the
    distribution's package."""
    if world.tree is None:
        release = packaged_release()
        tree = f"/usr/src/linux-headers-{release}"
        if not os.path.isdir(tree):
            raise RuntimeError(f"no headers for the packaged kernel {release} ({tree})")
        image = f"/boot/vmlinuz-{release}"
        if build_image:
            os.makedirs(out, exist_ok=True)
            image = unpacked_vmlinux(image, out, release)
        return Kernel(tree, release, f"/boot/config-{release}", image, [f"KDIR={tree}"])
    builder, *args = world.tree
    r = subprocess.run([os.path.join(ROOT, "scripts", builder), kernel_cache(), *args],
                       stdout=subprocess.PIPE, text=True)
    if r.returncode:
        raise RuntimeError(f"scripts/{builder} failed (status {r.returncode})")
    tree = r.stdout.strip().split("\n")[-1]
    release = read_text(os.path.join(tree, "include/config/kernel.release")).strip()
    return Kernel(tree, release, os.path.join(tree, ".config"), os.path.join(tree, world.image),
                  [f"KDIR={tree}", *world.make_args])


def config_value(config, option):
    for line in read_text(config).split("\n"):
        if line.startswith(option + "="):
            return line.split("=", 1)[1].strip()
    return None


def text_ranges(world, kernel):
    """Where the world's text_ranges objects lie in its vmlinux
    (scripts/lib/text-ranges.sh), one "OBJ START END" a line."""
    if not world.text_ranges:
        return None
    r = subprocess.run(["bash", "-c", '. "$1" && shift && kernel_text_ranges "$@"', "-",
                        os.path.join(ROOT, "scripts/lib/text-ranges.sh"), kernel.tree,
                        world.cross, *world.text_ranges],
                       stdout=subprocess.PIPE, text=True, check=True)
    return r.stdout


def pack(rootfs, initrd):
    """An initramfs (newc cpio, gzip -1) of everything under ROOTFS."""
    with open(initrd, "wb") as f:
        find = subprocess.Popen(["find", "."], cwd=rootfs, stdout=subprocess.PIPE)
        cpio = subprocess.Popen(["cpio", "-o", "-H", "newc", "--quiet"], cwd=rootfs,
                                stdin=find.stdout, stdout=subprocess.PIPE)
        find.stdout.close()
        gz = subprocess.Popen(["gzip", "-1"], stdin=cpio.stdout, stdout=f)
        cpio.stdout.close()
        if gz.wait() or cpio.wait() or find.wait():
            raise RuntimeError(f"cannot pack {rootfs}")


def low_initrd(world, kernel, initrd):
    """QEMU's options and the command line's words that place INITRD just
    past the kernel's image: QEMU puts an -initrd near the top of low
    memory, and 3.10 hangs there after "Early memory node ranges"
    (scripts/lib/low-initrd.sh has the reasons)."""
    r = subprocess.run(["bash", "-c", '. "$1" && low_initrd "$2" "$3" && '
                        'printf "%s\\n" "${low_initrd_qemu[@]}" && echo "$low_initrd_append"',
                        "-", os.path.join(ROOT, "scripts/lib/low-initrd.sh"), kernel.image, initrd],
                       stdout=subprocess.PIPE, text=True, check=True)
    *options, append = r.stdout.rstrip("\n").split("\n")
    return options, append


def qemu_command(world, kernel, initrd, append, second_serial=None):
    """The one QEMU command line of a world. APPEND is the run's part of
    the kernel command line; SECOND_SERIAL, a file that takes what the
    guest writes to its second serial port (the kernel's console is the
    first)."""
    q = world.qemu_for_run()
    cmd = [q.binary, *q.machine]
    if q.cpu:
        cmd += ["-cpu", q.cpu]
    cmd += ["-smp", str(q.cpus), "-m", str(q.memory), "-nographic", "-no-reboot",
            "-nic", "none", "-kernel", kernel.image]
    if second_serial:
        cmd += ["-serial", "mon:stdio", "-serial", f"file:{second_serial}"]
    words = ["console=ttyS0", "panic=-1", "printk.time=0", "loglevel=1"]
    if world.initrd == "after-image":
        options, placed = low_initrd(world, kernel, initrd)
        cmd += options
        words.append(placed)
    else:
        cmd += ["-initrd", initrd]
    if world.append_for_run():
        words.append(world.append_for_run())
    if append:
        words.append(append)
    return cmd + ["-append", " ".join(words)]


def boot(cmd, log, timeout):
    """Runs the VM with its console in LOG. The status and, when the host's
    time limit stopped it, why."""
    with open(log, "wb") as f:
        p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.STDOUT)
        try:
            return p.wait(timeout=timeout), None
        except subprocess.TimeoutExpired:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            return 124, f"the VM was stopped after {timeout} s"
