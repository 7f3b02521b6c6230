# SPDX-License-Identifier: LicenseRef-Proprietary
"""scripts/test-all: builds everything and runs every test: the host build
(with the freestanding check of the module), the sanitizer builds, short
seeded runs of every fuzz target, and the module in every VM world
(worlds.py) under QEMU.

Every step runs, whatever the ones before it gave; the end is one table of
them (passed, failed or not run and why; the test counts and, for a VM
world, the kernel checkers' reports) and a count line. The status is 0 only
if none failed. Each step's output is also kept in build/test-all/STEP.log.
JOBS sets the build jobs (default: every core); ZORV_WORLDS=KEY,... (the
worlds' keys, such as x86_64/stock) runs only those worlds.

The order, for a short wall time: the VM worlds run beside the host
builds, each started once the default build has made the console it takes
its expected texts from, and they are the longest part. With eight cores or
more the kernel trees build from the start one after another, each with
every core at full priority, in the table's order, which puts the longest
chains (a world's tree and run) first; a world runs once its tree is built,
beside the others. Side by side, each tree took a share of the machine
below the worlds' emulators, and the longest chain's tree was ready last.
On a smaller
machine the worlds run in their lanes (a world's lane field) beside the
host builds, each tree built just before its world at full priority while
the sanitizer and fuzz builds take what is left.

A host step is a row of host_steps(); a world is a row of worlds.WORLDS.
"""
from dataclasses import dataclass
import json
import os
import re
import subprocess
import sys
import threading
import time

import own_session
import vm
import worlds

ROOT = vm.ROOT
LOGS = f"{ROOT}/build/test-all"


@dataclass
class Row:
    name: str
    result: str      # passed, failed, not run
    tests: str
    checkers: str    # the checkers' reports, or why it did not run
    seconds: int


def log_of(name):
    return f"{LOGS}/{re.sub(r'[^A-Za-z0-9.]', '_', name)}.log"


def run_logged(cmd, log, show, env=None):
    """Runs CMD with its output kept in LOG and, when SHOW, shown as it
    comes. Its status."""
    with open(log, "wb") as f:
        p = subprocess.Popen(cmd, cwd=ROOT, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        for chunk in iter(lambda: p.stdout.read1(65536), b""):
            f.write(chunk)
            if show:
                sys.stdout.buffer.write(chunk)
                sys.stdout.flush()
        return p.wait()


def tests_of(log):
    """The test count the step's runner printed last: ctest's summary, or a
    "N passed, M failed" line."""
    text = vm.read_text(log)
    found = re.findall(r"tests passed, (\d+) tests? failed out of (\d+)", text)
    if found:
        failed, total = found[-1]
        return f"{total} tests, {failed} failed"
    found = re.findall(r"^(\d+ passed, \d+ failed.*)$", text, re.M)
    return found[-1] if found else ""


def checkers_of(counts):
    """The checkers' reports of a world: the kinds that reported, or "none"."""
    if counts is None:
        return ""
    reported = [f"{k}={v}" for k, v in counts.items() if v != "0"]
    return " ".join(reported) or "none"


class Steps:
    def __init__(self):
        self.rows = []
        self.lock = threading.Lock()

    def add(self, row):
        with self.lock:
            self.rows.append(row)

    def step(self, name, cmd, env=None):
        """A step with its output shown and kept; its row."""
        print(f"=== {name}", flush=True)
        start = time.monotonic()
        log = log_of(name)
        st = run_logged(cmd, log, True, env)
        self.add(Row(name, "passed" if st == 0 else "failed", tests_of(log), "",
                     round(time.monotonic() - start)))
        return st


def host_steps(jobs, nice):
    """The host's steps in order: NAME, COMMAND, and whether the worlds
    wait for it (the default build makes the console they take their
    expected texts from)."""
    def preset(name, niceness):
        return ["nice", "-n", str(niceness), "bash", "-c",
                f"cmake --preset {name} >/dev/null && cmake --build --preset {name} -j {jobs} "
                f"&& ctest --preset {name} -j {jobs}"]
    return [
        ("source layout and licence lines", ["./scripts/check-format"], False),
        ("host build and tests: default", preset("default", 0), True),
        ("host build and tests: asan", preset("asan", nice), False),
        ("host build and tests: tsan", preset("tsan", nice), False),
        ("fuzz targets: build and seeded runs",
         ["nice", "-n", str(nice), "bash", "-c",
          f"cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j {jobs} && "
          f"ctest --test-dir build/fuzz -R '_smoke$' -j {jobs} --output-on-failure"], False),
        (TARGET_SIZE, ["./scripts/check-target-size"], False),
    ]


# Built against the plain 3.10 tree, which needs the source tarball.
TARGET_SIZE = "target module size: text + data in 32 KiB"
TARGET_SIZE_NEEDS = ("ZORV_LINUX_3_10", "ZORV_LINUX_3_10 names no Linux 3.10.14 source tarball")


class WorldRun:
    """One world's run: its log, status and time, once done."""

    def __init__(self, world):
        self.world = world
        self.log = log_of(world.title)
        self.result = f"{self.log}.json"
        self.status = None
        self.seconds = 0
        # Set once the world's tree is built (or tried); the world waits for
        # it, so that its own run does not build the tree beside the others.
        self.tree_ready = threading.Event()
        if world.tree is None:
            self.tree_ready.set()


def build_tree(run, jobs):
    """The world's tree, at full priority; a failed build is tried again by
    the world's own run."""
    try:
        builder, *args = run.world.tree
        with open(f"{LOGS}/{builder}.log", "w") as f:
            subprocess.run([f"{ROOT}/scripts/{builder}", vm.kernel_cache(), *args], cwd=ROOT,
                           stdout=f, stderr=subprocess.STDOUT,
                           env={**os.environ, "JOBS": str(jobs)})
    finally:
        run.tree_ready.set()


def run_world(run, sim_ready, world_jobs):
    """Waits for the console the world takes its expected texts from, then
    runs the world (scripts/vm-test) with its output in its log. The
    world's own run takes its tree when it is ready, or waits for it (the
    tree builder's lock); a failed build is tried again there."""
    sim_ready.wait()
    run.tree_ready.wait()
    env = {**os.environ, "JOBS": str(world_jobs)}
    sim = f"{ROOT}/build/default/tools/zorv-sim"
    if os.access(sim, os.X_OK):
        env["ZORV_SIM"] = sim
    w = run.world
    start = time.monotonic()
    run.status = run_logged([f"{ROOT}/scripts/vm-test", "--arch", w.arch, "--kernel", w.kernel,
                             "--result", run.result], run.log, False, env)
    run.seconds = round(time.monotonic() - start)


def lane(items, sim_ready, jobs, world_jobs):
    """A lane: tree builds and worlds one after another."""
    for kind, run in items:
        if kind == "tree":
            build_tree(run, jobs)
        else:
            run_world(run, sim_ready, world_jobs)


def packages_main(_argv):
    """Every package the host steps and the runnable worlds need."""
    if subprocess.run([f"{ROOT}/scripts/ensure-deps", "--board"]).returncode:
        return 1
    ok = all(vm.install_packages("test-all", w.packages) for w in worlds.WORLDS
             if not worlds.missing_need(w))
    return 0 if ok else 1


def main(argv):
    if not own_session.is_session_leader():
        return own_session.run([sys.executable, "-B", os.path.dirname(os.path.abspath(__file__)),
                                "test-all", *argv])
    own_session.end_session_on_sigterm()
    os.chdir(ROOT)
    os.makedirs(LOGS, exist_ok=True)
    # The cores this process may run on (taskset narrows them), as nproc counts.
    cores = len(os.sched_getaffinity(0))
    jobs = int(os.environ.get("JOBS") or cores)
    steps = Steps()
    runner = [sys.executable, os.path.dirname(os.path.abspath(__file__))]
    steps.step("packages", runner + ["packages"])
    os.makedirs(vm.kernel_cache(), exist_ok=True)
    small = cores < 8

    # ZORV_WORLDS=KEY,KEY (x86_64/stock, ...) runs only those worlds.
    chosen = [k for k in os.environ.get("ZORV_WORLDS", "").split(",") if k]
    not_run, runs = [], []
    for w in worlds.WORLDS:
        why = worlds.missing_need(w)
        if chosen and w.key not in chosen:
            why = f"not among ZORV_WORLDS ({','.join(chosen)})"
        if why:
            print(f"=== {w.title}: not run ({why})", flush=True)
            not_run.append((w, why))
        else:
            runs.append(WorldRun(w))
    # Each emulator keeps at most two cores busy.
    world_jobs = max(2, jobs // len(worlds.WORLDS))
    sim_ready = threading.Event()
    background = []

    def start(target, *args):
        t = threading.Thread(target=target, args=args, daemon=True)
        t.start()
        background.append(t)

    lanes, treeless = {}, {}
    for r in runs:
        for f in (r.log, r.result):
            if os.path.exists(f):
                os.remove(f)
        print(f"=== {r.world.title}: started (log: {os.path.relpath(r.log, ROOT)})", flush=True)
        if small:
            if r.world.tree:
                lanes.setdefault(r.world.lane, []).extend([("tree", r), ("world", r)])
            else:
                treeless.setdefault(r.world.lane, []).append(("world", r))
        else:
            start(run_world, r, sim_ready, world_jobs)
    if not small:
        start(lane, [("tree", r) for r in runs if r.world.tree], sim_ready, jobs, world_jobs)
    # A world without a tree of its own waits only for the default build: it
    # goes last in its lane, so that the lane's trees build meanwhile.
    for name, items in treeless.items():
        lanes.setdefault(name, []).extend(items)
    # On a small machine the lane with the longest chain starts first.
    for name in sorted(lanes, key=lambda n: -len(lanes[n])):
        start(lane, lanes[name], sim_ready, jobs, world_jobs)
    host_nice = 10

    try:
        for name, cmd, worlds_wait in host_steps(jobs, host_nice):
            if name == TARGET_SIZE and not os.environ.get(TARGET_SIZE_NEEDS[0]):
                steps.add(Row(name, "not run", "", TARGET_SIZE_NEEDS[1], 0))
                continue
            steps.step(name, cmd)
            if worlds_wait:
                sim_ready.set()
    finally:
        sim_ready.set()
    for t in background:
        t.join()

    for r in runs:
        print(f"=== {r.world.title}", flush=True)
        if os.path.exists(r.log):
            sys.stdout.buffer.write(vm.read_bytes(r.log))
        result = json.loads(vm.read_text(r.result)) if os.path.exists(r.result) else None
        tests = (f"{result['passed']} passed, {result['failed']} failed, "
                 f"{result['skipped']} skipped") if result else tests_of(r.log)
        steps.add(Row(r.world.title, "passed" if r.status == 0 else "failed", tests,
                      checkers_of(result and result["checkers"]), r.seconds))
    for w, why in not_run:
        steps.add(Row(w.title, "not run", "", why, 0))
    return summary(steps.rows)


def summary(rows):
    print()
    print(f"=== summary (logs in {os.path.relpath(LOGS, ROOT)}/)")
    print(f"{'step':<38} {'result':<8} {'time':>6}  {'tests':<31} checker reports / why not run")
    for r in rows:
        print(f"{r.name:<38} {r.result:<8} {r.seconds:>5}s  {r.tests:<31} {r.checkers}")
    n = {k: sum(1 for r in rows if r.result == k) for k in ("passed", "failed")}
    skipped = len(rows) - n["passed"] - n["failed"]
    print(f"test-all: {n['passed']} passed, {n['failed']} failed, {skipped} skipped", flush=True)
    return 0 if n["failed"] == 0 else 1
