# SPDX-License-Identifier: LicenseRef-Proprietary
"""Reads the results the test VM's /init prints on its serial console, in
KTAP:

    KTAP version 1
    # kernel 6.1.0-18-amd64
    1..3
    # case 1 tree                  (before the case runs)
    # note: what the case measured (a passing case's notes)
    ok 1 tree # 3.2 s
    # case 2 lock
    # | output of the failed case, line by line
    not ok 2 lock # 1.0 s
    # case 3 fuzz_ioctl
    ok 3 fuzz_ioctl # SKIP no address below 4 GiB
    # checkers lockdep=0 kasan=0 ...

The console log holds the kernel's own lines too, and carriage returns of
the serial line; neither is ours. A run is whole when every planned result
is there and the checker counts follow them. A case that began and has no
result did not end: the VM stopped in it (a crash, a panic, the host's
time limit).
"""
from dataclasses import dataclass, field
import re

RESULT = re.compile(r"^(ok|not ok) (\d+) (.*?)(?: # (.*))?$")
PLAN = re.compile(r"^1\.\.(\d+)$")
CASE = re.compile(r"^# case (\d+) (.*)$")


@dataclass
class Case:
    number: int
    name: str          # the case's name, its first word
    description: str   # the whole text after the number
    result: str        # "pass", "fail" or "skip"
    detail: str = ""   # the time taken, the skip's reason, why it failed
    output: list = field(default_factory=list)  # a failed case's lines
    notes: list = field(default_factory=list)   # a passing case's notes


@dataclass
class Run:
    kernel: str | None = None
    plan: int | None = None
    cases: list = field(default_factory=list)
    checkers: dict | None = None
    problems: list = field(default_factory=list)  # why the run is not whole

    @property
    def complete(self):
        return not self.problems

    def count(self, result):
        return sum(1 for c in self.cases if c.result == result)


def parse(text, stopped=None):
    """The run a console log shows. STOPPED, when given, says why the VM
    ended early (the host's time limit): it is the reason given to a case
    that began and has no result."""
    run = Run()
    started = False
    begun = None            # (number, name) of the case that began last
    output, notes = [], []
    lines = text.replace("\r", "").split("\n")
    # A line the log ends inside was cut off: "ok 2 moni" is no result.
    lines.pop()
    for raw in lines:
        line = raw.rstrip()
        # The firmware's last line may have no newline of its own.
        if line.endswith("KTAP version 1"):
            if started:
                run.problems.append("the VM's runner started again (the VM rebooted)")
            started = True
            continue
        if not started:
            continue
        if m := PLAN.match(line):
            run.plan = int(m.group(1))
        elif m := CASE.match(line):
            if begun:
                run.cases.append(_not_ended(begun, output, stopped))
            begun = (int(m.group(1)), m.group(2).strip())
            output, notes = [], []
        elif line.startswith("# | "):
            output.append(line[4:])
        elif line == "# |":
            output.append("")
        elif line.startswith("# note: "):
            notes.append(line[8:])
        elif line.startswith("# kernel "):
            run.kernel = line[9:]
        elif line.startswith("# checkers"):
            run.checkers = dict(kv.split("=", 1) for kv in line[10:].split() if "=" in kv)
        elif m := RESULT.match(line):
            number, description = int(m.group(2)), m.group(3).strip()
            directive = (m.group(4) or "").strip()
            if directive.upper().startswith("SKIP"):
                result, detail = "skip", directive[4:].strip()
            else:
                result, detail = ("pass" if m.group(1) == "ok" else "fail"), directive
            name = description.split()[0].rstrip(":") if description else f"#{number}"
            expected = len(run.cases) + 1
            if number != expected:
                run.problems.append(f"result {number} ({name}) where {expected} was due")
            run.cases.append(Case(number, name, description, result, detail,
                                  output if result == "fail" else [], notes))
            begun, output, notes = None, [], []
    if begun:
        run.cases.append(_not_ended(begun, output, stopped))
    if not started:
        run.problems.append("the VM's runner never started")
    elif run.plan is None:
        run.problems.append("the VM's runner gave no plan")
    elif len(run.cases) < run.plan:
        run.problems.append(f"{len(run.cases)} of {run.plan} results")
    elif len(run.cases) > run.plan:
        run.problems.append(f"{len(run.cases)} results where {run.plan} were planned")
    if started and run.checkers is None and not run.problems:
        run.problems.append("no checker counts after the last result")
    return run


def _not_ended(begun, output, stopped):
    number, name = begun
    why = stopped or "the VM stopped during it"
    return Case(number, name.split()[0] if name else f"#{number}", name, "fail",
                f"did not end: {why}", output)
