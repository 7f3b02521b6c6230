# SPDX-License-Identifier: LicenseRef-Proprietary
"""Runs a command in a session of its own, so that its nice levels order
its own steps only.

Where the scheduler groups tasks by session (autogroup, on by default in
Debian's kernels), each session's tasks share one weight against other
sessions', and nice counts only inside a session. The test command runs its
sanitizer and fuzz builds at nice 10 so that the VM lanes go first; in the
caller's session, beside busy programs at nice 0 there, those builds would
get a tenth of a core and the command would not end. In a session of its
own the command gets its session's share, and nice 10 still yields to the
lanes. Without autogroup this changes nothing."""
import ctypes
import os
import signal
import subprocess

PR_SET_PDEATHSIG = 1
FORWARDED = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def is_session_leader():
    return os.getsid(0) == os.getpid()


def _die_with_parent():
    # In the child, before exec: if the caller is killed outright, the
    # command still hears of it (end_session_on_sigterm passes it on).
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def run(cmd):
    """Runs CMD as the leader of a new session and returns its status. A
    signal that would end the caller (Ctrl-C, a CI stop, a hang-up) goes on
    to every process of the new session, as it used to reach them in the
    caller's process group."""
    child = None
    early = []  # signals that came while the child was being started

    def forward(sig, _frame):
        if child is None:
            early.append(sig)
            return
        try:
            os.killpg(child.pid, sig)
        except ProcessLookupError:
            pass

    # The handlers come first: a signal from the moment the child exists
    # must reach it.
    for sig in FORWARDED:
        signal.signal(sig, forward)
    child = subprocess.Popen(cmd, start_new_session=True, preexec_fn=_die_with_parent)
    for sig in early:
        forward(sig, None)
    status = child.wait()
    return status if status >= 0 else 128 - status


def end_session_on_sigterm():
    """In the session's leader: a SIGTERM ends every process of the session,
    not the leader alone (the leader's parent died, or only it was told)."""
    def end(sig, _frame):
        signal.signal(sig, signal.SIG_DFL)
        os.killpg(0, sig)

    signal.signal(signal.SIGTERM, end)
