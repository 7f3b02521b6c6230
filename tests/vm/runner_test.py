# SPDX-License-Identifier: LicenseRef-Proprietary
"""The VM runner's own reading and reporting (scripts/lib/vmrunner): the
test command's table and closing line, which CI reads, the counts it takes
from a step's log, and vm-console's texts taken from the VM's console."""
import contextlib
import io
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "..", "scripts", "lib", "vmrunner")
sys.path.insert(0, RUNNER)
import test_all  # noqa: E402
import vm  # noqa: E402
import vm_console  # noqa: E402
import worlds  # noqa: E402


class Summary(unittest.TestCase):
    def closing(self, results):
        rows = [test_all.Row(f"step {i}", r, "", "", 1) for i, r in enumerate(results)]
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = test_all.summary(rows)
        return out.getvalue().rstrip("\n").split("\n")[-1], status

    def test_closing_line_and_status(self):
        for results, line, status in [
            (["passed", "passed"], "test-all: 2 passed, 0 failed, 0 skipped", 0),
            (["passed", "failed", "not run"], "test-all: 1 passed, 1 failed, 1 skipped", 1),
            (["not run"], "test-all: 0 passed, 0 failed, 1 skipped", 0),
        ]:
            with self.subTest(results=results):
                self.assertEqual(self.closing(results), (line, status))


class StepCounts(unittest.TestCase):
    def count_in(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".log") as f:
            f.write(text)
            f.flush()
            return test_all.tests_of(f.name)

    def test_the_last_count_a_step_printed(self):
        for text, tests in [
            ("100% tests passed, 0 tests failed out of 476\n", "476 tests, 0 failed"),
            ("99% tests passed, 1 test failed out of 476\n", "476 tests, 1 failed"),
            ("0 passed, 1 failed\nPASS a\n60 passed, 2 failed, 1 skipped\n",
             "60 passed, 2 failed, 1 skipped"),
            ("make: *** [all] Error 2\n", ""),
        ]:
            with self.subTest(tests=tests):
                self.assertEqual(self.count_in(text), tests)

    def test_checker_reports_name_the_kinds_that_reported(self):
        self.assertEqual(test_all.checkers_of({"lockdep": "0", "odebug": "1", "kasan": "2"}),
                         "odebug=1 kasan=2")
        self.assertEqual(test_all.checkers_of({"lockdep": "0"}), "none")
        self.assertEqual(test_all.checkers_of(None), "")


class ConsoleTexts(unittest.TestCase):
    def run_output(self, texts, log=b""):
        out, err = io.BytesIO(), io.BytesIO()
        text_out = io.TextIOWrapper(out, write_through=True)
        text_err = io.TextIOWrapper(err, write_through=True)
        with contextlib.redirect_stdout(text_out), contextlib.redirect_stderr(text_err):
            status = vm_console.console_output(texts, log)
        return out.getvalue(), err.getvalue(), status

    def test_every_byte_and_the_status(self):
        # od -An -tx1 of "A\r\n\xff\x00" and of "err\n", as the VM's /init writes them
        texts = (b"@@CONSOLE OUT\n 41 0d 0a ff 00\n@@CONSOLE OUT-BYTES 5\n"
                 b"@@CONSOLE ERR\n 65 72\n 72 0a\n@@CONSOLE ERR-BYTES 4\n@@CONSOLE END 1\n")
        self.assertEqual(self.run_output(texts), (b"A\r\n\xff\x00", b"err\n", 1))

    def test_empty_texts(self):
        texts = (b"@@CONSOLE OUT\n@@CONSOLE OUT-BYTES 0\n@@CONSOLE ERR\n@@CONSOLE ERR-BYTES 0\n"
                 b"@@CONSOLE END 0\n")
        self.assertEqual(self.run_output(texts), (b"", b"", 0))

    def test_a_text_that_did_not_come_back_whole_fails(self):
        for texts in (
            # a line of OUT lost on the way
            b"@@CONSOLE OUT\n 41\n@@CONSOLE OUT-BYTES 17\n@@CONSOLE ERR\n@@CONSOLE ERR-BYTES 0\n"
            b"@@CONSOLE END 0\n",
            # ERR's size line lost
            b"@@CONSOLE OUT\n 41\n@@CONSOLE OUT-BYTES 1\n@@CONSOLE ERR\n 41\n@@CONSOLE END 0\n",
        ):
            with self.subTest(texts=texts):
                out, err, status = self.run_output(texts)
                self.assertEqual((out, status), (b"", 1))
                self.assertIn(b"came back with", err)

    def test_a_vm_that_did_not_finish_fails_showing_its_console(self):
        for texts in (b"", b"@@CONSOLE OUT\n 41\n", b"@@CONSOLE END x\n"):
            with self.subTest(texts=texts):
                out, err, status = self.run_output(texts, b"Kernel panic - not syncing\n")
                self.assertEqual((out, status), (b"", 1))
                self.assertIn(b"the VM did not finish", err)
                self.assertIn(b"Kernel panic", err)


class Worlds(unittest.TestCase):
    def test_every_tree_builder_is_there(self):
        for w in worlds.WORLDS:
            if w.tree:
                with self.subTest(world=w.key):
                    self.assertTrue(os.access(os.path.join(HERE, "..", "..", "scripts", w.tree[0]),
                                              os.X_OK))

    def test_each_world_is_found_by_its_arch_and_kernel_and_no_other(self):
        self.assertEqual(worlds.find("x86_64").key, "x86_64/stock")
        self.assertEqual(worlds.find("mipsel").key, "mipsel/debug")
        for w in worlds.WORLDS:
            self.assertIs(worlds.find(w.arch, w.kernel), w)
        for arch, kernel in [("mipsel", "stock"), ("arm", None), ("x86_64", "3.10")]:
            with self.subTest(arch=arch, kernel=kernel):
                self.assertRaises(ValueError, worlds.find, arch, kernel)


class OwnSession(unittest.TestCase):
    """The test command runs in a session of its own; a signal that ends it
    must still end every process it started."""
    # A safety net for a broken build only: each wait ends as soon as the
    # process it waits for has done its part.
    LIMIT = 120

    def caller(self, command_source):
        """A process that runs, via own_session.run, a Python command whose
        source is given; what the command writes to the file pid names the
        process it started."""
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        self.pid_file = os.path.join(d.name, "pid")
        command = [sys.executable, "-c", f"import sys; sys.path.insert(0, {RUNNER!r})\n"
                   + command_source.replace("PID_FILE", repr(self.pid_file))]
        caller = subprocess.Popen([sys.executable, "-c",
                                   f"import sys; sys.path.insert(0, {RUNNER!r}); import own_session; "
                                   f"sys.exit(own_session.run({command!r}))"])
        self.addCleanup(lambda: caller.poll() is None and (caller.kill(), caller.wait()))
        return caller

    def started(self):
        deadline = time.monotonic() + self.LIMIT
        while time.monotonic() < deadline:
            text = vm.read_text(self.pid_file) if os.path.exists(self.pid_file) else ""
            if text.endswith("\n"):
                # A failed case leaves no process behind to hold ctest's pipes.
                self.addCleanup(self.kill_quietly, int(text))
                return int(text)
            time.sleep(0.05)
        self.fail("the command did not start its process")

    @staticmethod
    def kill_quietly(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def assert_ends(self, pid):
        deadline = time.monotonic() + self.LIMIT
        while time.monotonic() < deadline:
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        return
            except FileNotFoundError:
                return
            time.sleep(0.05)
        self.fail(f"process {pid}, started in the session, outlived it")

    SLEEPER = ("import subprocess\np = subprocess.Popen(['sleep', '600'])\n"
               "open(PID_FILE, 'w').write(f'{p.pid}\\n')\np.wait()\n")

    def test_the_command_leads_a_new_session_and_its_status_comes_back(self):
        caller = self.caller("import os, sys\nsys.exit(5 if os.getsid(0) == os.getpid() else 6)\n")
        self.assertEqual(caller.wait(timeout=self.LIMIT), 5)

    def test_a_signal_to_the_caller_reaches_every_process_of_the_session(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                caller = self.caller(self.SLEEPER)
                sleeper = self.started()
                caller.send_signal(sig)
                self.assertNotEqual(caller.wait(timeout=self.LIMIT), 0)
                self.assert_ends(sleeper)

    def test_the_session_ends_when_its_caller_is_killed_outright(self):
        caller = self.caller("import own_session\nown_session.end_session_on_sigterm()\n"
                             + self.SLEEPER)
        sleeper = self.started()
        caller.kill()
        caller.wait(timeout=self.LIMIT)
        self.assert_ends(sleeper)


if __name__ == "__main__":
    unittest.main()
