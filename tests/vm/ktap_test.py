# SPDX-License-Identifier: LicenseRef-Proprietary
"""The VM runner's reading of the test VM's console (scripts/lib/vmrunner/
ktap.py) on stored console logs (tests/vm/console-logs): what passed,
failed and was skipped, and when the run is not whole."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts", "lib", "vmrunner"))
import ktap  # noqa: E402


def parsed(name, stopped=None):
    with open(os.path.join(HERE, "console-logs", name), "rb") as f:
        return ktap.parse(f.read().decode(), stopped)


class StoredLogs(unittest.TestCase):
    # log, the (name, result) of every case, whether the run is whole
    CASES = [
        ("pass.log", [("tree", "pass"), ("fuzz_store", "pass"), ("final-unload", "pass"),
                      ("kmemleak", "pass")], True),
        ("fail.log", [("scenario:startup_no_thread", "fail"), ("lock", "pass"),
                      ("final-unload", "pass")], True),
        ("skip.log", [("fuzz_ioctl", "skip"), ("checkers", "skip"), ("final-unload", "pass")],
         True),
        ("crash.log", [("tree", "pass"), ("hook_unload", "fail")], False),
        ("truncated.log", [("tree", "pass"), ("monitor", "fail")], False),
        ("timeout.log", [("concurrency", "fail"), ("cycles", "pass"), ("proc_reads", "fail")],
         False),
    ]

    def test_results_and_wholeness(self):
        for log, cases, whole in self.CASES:
            with self.subTest(log=log):
                run = parsed(log)
                self.assertEqual([(c.name, c.result) for c in run.cases], cases)
                self.assertEqual(run.complete, whole, run.problems)

    def test_a_passing_run_keeps_times_notes_and_checker_counts(self):
        run = parsed("pass.log")
        self.assertEqual(run.kernel, "6.1.0-60-amd64")
        self.assertEqual(run.cases[0].detail, "3.2 s")
        self.assertEqual(run.cases[1].notes, ["zorv_store: 412 inputs replayed",
                                              "zorv_poe_store: 96 inputs replayed"])
        self.assertEqual(run.cases[3].description,
                         "kmemleak: no object of the modules left after the last unload")
        self.assertEqual(run.checkers["kasan"], "0")
        self.assertEqual(len(run.checkers), 13)

    def test_a_failed_case_keeps_its_output_not_the_kernels_lines(self):
        run = parsed("fail.log")
        self.assertEqual(run.cases[0].output[1:3],
                         ["FAIL standard output", "--- /tmp/startup_no_thread.exp.sorted"])
        self.assertIn("", run.cases[0].output)  # a blank line of the case's own
        self.assertNotIn("SFP module inserted", run.cases[0].output)
        self.assertEqual(run.checkers["odebug"], "1")

    def test_a_skip_gives_its_reason_and_counts_apart(self):
        run = parsed("skip.log")
        self.assertEqual(run.cases[0].detail, "a static binary here has nothing below 4 GiB")
        self.assertEqual((run.count("pass"), run.count("fail"), run.count("skip")), (1, 0, 2))

    def test_a_case_the_vm_stopped_in_fails_with_its_lines_so_far(self):
        run = parsed("crash.log")
        crashed = run.cases[1]
        self.assertEqual(crashed.detail, "did not end: the VM stopped during it")
        self.assertEqual(crashed.output, ["ok   unload waits for the driver call"])
        self.assertIn("2 of 5 results", run.problems)

    def test_a_line_cut_off_by_the_log_end_is_no_result(self):
        run = parsed("truncated.log")
        self.assertEqual(run.cases[1].detail, "did not end: the VM stopped during it")
        self.assertIn("2 of 4 results", run.problems)

    def test_the_hosts_time_limit_is_the_reason_of_the_case_it_stopped(self):
        run = parsed("timeout.log", stopped="the VM was stopped after 3600 s")
        self.assertEqual(run.cases[0].output, ["case stopped after 600 s"])
        self.assertEqual(run.cases[2].detail, "did not end: the VM was stopped after 3600 s")


class MalformedRuns(unittest.TestCase):
    # text, a problem the run must show
    CASES = [
        ("booting...\nKernel panic\n", "the VM's runner never started"),
        ("KTAP version 1\n# case 1 tree\nok 1 tree\n", "the VM's runner gave no plan"),
        ("KTAP version 1\n1..2\nok 1 a\nok 3 b\n# checkers oops=0\n", "result 3 (b) where 2 was due"),
        ("KTAP version 1\n1..1\nok 1 a\nok 2 b\n# checkers oops=0\n", "2 results where 1 were planned"),
        ("KTAP version 1\n1..1\nok 1 a\n", "no checker counts after the last result"),
        ("KTAP version 1\n1..2\nok 1 a\nKTAP version 1\n1..2\nok 1 a\nok 2 b\n# checkers oops=0\n",
         "the VM's runner started again (the VM rebooted)"),
    ]

    def test_problems(self):
        for text, problem in self.CASES:
            with self.subTest(problem=problem):
                run = ktap.parse(text)
                self.assertFalse(run.complete)
                self.assertIn(problem, run.problems)

    def test_a_result_line_inside_a_cases_output_is_not_a_result(self):
        run = ktap.parse("KTAP version 1\n1..1\n# case 1 a\n# | ok 1 a\nnot ok 1 a # 1.0 s\n"
                         "# checkers oops=0\n")
        self.assertEqual([(c.name, c.result) for c in run.cases], [("a", "fail")])
        self.assertTrue(run.complete, run.problems)


if __name__ == "__main__":
    unittest.main()
