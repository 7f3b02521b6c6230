#!/usr/bin/env python3
# SPDX-License-Identifier: LicenseRef-Proprietary
"""The console's line editor on a real terminal (a pty): each case types
keys, and the command that reaches the console shows in what it prints.

Every typed command prints a text that differs from the typed text (the
quotes go), and the editor's redraws (from the prompt to the next carriage
return) are cut from the terminal output before it is searched, so a match
is what the command printed, never the editor's echo.

usage: line_editor_test.py ZORV_SIM
"""
import os
import pty
import re
import select
import sys
import time

LEFT, RIGHT, UP, DOWN = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B"
HOME, END, DELETE = "\x1b[H", "\x1b[F", "\x1b[3~"
HOME_TILDE, END_TILDE = "\x1b[1~", "\x1b[4~"
BACKSPACE, CTRL_A, CTRL_C, CTRL_D, CTRL_E, CTRL_K, CTRL_U = "\x7f", "\x01", "\x03", "\x04", "\x05", "\x0b", "\x15"

FRESH_PROMPT = b"\n\rzorv# \x1b[K"
PASTE = "\0"  # marks a case whose keys are written in one go

# (name, keys, text(s) the console must print, text it must not print)
CASES = [
    ("plain line", 'echo P1"x"\r', "P1x", None),
    ("backspace", 'echo B1"x"yz' + BACKSPACE * 2 + "\r", "B1x\r\n", "B1xy"),
    ("left and insert", 'echo L1"x"' + LEFT * 3 + "Q\r", "L1Qx", None),
    ("right after left", 'echo R1"x"' + LEFT * 2 + RIGHT + "Q\r", "R1xQ", None),
    ("home and end", 'cho H1"x"' + HOME + "e" + END + "Z\r", "H1xZ", None),
    ("home and end, ~ forms", 'cho T1"x"' + HOME_TILDE + "e" + END_TILDE + "Z\r", "T1xZ", None),
    ("ctrl-a and ctrl-e", 'cho A1"x"' + CTRL_A + "e" + CTRL_E + "Z\r", "A1xZ", None),
    ("delete under the cursor", 'eecho D1"x"' + HOME + DELETE + "\r", "D1x", "not found"),
    ("ctrl-k cuts to the end", 'echo K1"x" tail' + LEFT * 5 + CTRL_K + "\r", "K1x\r\n", "tail"),
    ("ctrl-u cuts to the start", 'junk echo U1"x"' + LEFT * 10 + CTRL_U + "\r", "U1x", "junk"),
    ("ctrl-c drops the line", "garbage" + CTRL_C + 'echo C1"x"\r', "C1x", "garbage: not found"),
    ("history up", 'echo Y1"x"\r' + UP + "\r", None, None),
    ("history up twice, down", 'echo V1"x"\recho V2"x"\r' + UP + UP + DOWN + "\r", None, None),
    ("down returns to the typed text", "echo W1\"x\"\r" + 'echo W2"x"' + UP + DOWN + "\r", None, None),
    # Pasted: all lines arrive at once; none may be lost while a command runs.
    ("pasted lines", PASTE + 'echo M1"x"\recho M2"x"\recho M3"x"\r', ["M1x", "M2x", "M3x"], None),
]

COUNTS = {
    "history up": ("Y1x", 2),
    "history up twice, down": ("V2x", 2),
    "down returns to the typed text": ("W2x", 1),
}


def run(sim, keys):
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(sim, [sim, "--no-load"])
    out = b""

    def drain(until):
        nonlocal out
        while time.time() < until:
            r, _, _ = select.select([fd], [], [], 0.05)
            if not r:
                continue
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            out += chunk
        return True

    def prompts():
        return out.count(FRESH_PROMPT)

    def wait_prompt(seen):
        # A fresh prompt: a line end, then the editor's empty line. Keys sent
        # before it would reach the terminal while a command still runs.
        deadline = time.time() + 5
        while time.time() < deadline and prompts() <= seen:
            if not drain(time.time() + 0.02):
                return

    wait_prompt(0)
    # One line at a time (a line ends at Enter or Ctrl-C), each once the
    # console is back at its prompt, as a person types.
    lines = [keys[1:]] if keys.startswith(PASTE) else re.findall(r"[^\r\x03]*[\r\x03]|[^\r\x03]+$", keys)
    for line in lines:
        seen = prompts()
        os.write(fd, line.encode())
        if line.endswith(("\r", "\x03")):
            wait_prompt(seen)
    if keys.startswith(PASTE):
        deadline = time.time() + 5
        while time.time() < deadline and prompts() < keys.count("\r") + 1:
            drain(time.time() + 0.02)
    os.write(fd, CTRL_D.encode())
    deadline = time.time() + 10
    done, status = 0, 0
    while time.time() < deadline:
        drain(time.time() + 0.05)
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
    drain(time.time() + 0.05)
    os.close(fd)
    text = out.decode(errors="replace")
    printed = re.sub(r"\rzorv# [^\r]*", "", text)
    if not done:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        return text, printed, None
    return text, printed, os.waitstatus_to_exitcode(status)


def main():
    sim = sys.argv[1]
    failed = 0
    for name, keys, want, unwanted in CASES:
        out, printed, code = run(sim, keys)
        problems = []
        if code != 0:
            problems.append(f"exit status {code} after Ctrl-D")
        for w in [want] if isinstance(want, str) else want or []:
            if w not in printed:
                problems.append(f"missing {w!r}")
        if unwanted is not None and unwanted in printed:
            problems.append(f"unexpected {unwanted!r}")
        if name in COUNTS:
            text, n = COUNTS[name]
            if printed.count(text) != n:
                problems.append(f"{text!r} printed {printed.count(text)} times, want {n}")
        if problems:
            failed += 1
            print(f"FAIL {name}: {'; '.join(problems)}\n--- terminal output ---\n{out!r}")
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
