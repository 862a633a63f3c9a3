# SPDX-License-Identifier: MIT
"""A run without a menu file, run-time errors and the terminal left usable,
on the real program in a real terminal."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from harness import BIN, HEADER, TerminalTest

BANNER = "\"Velmora\" Version 1.00a Copyright (C) 2026 the Velmora developers"


class NoArgument(TerminalTest):
    def test_banner_once_bootstrap_file_exit_zero(self):
        self.term.run("clear; velmora")
        self.term.wait_idle()
        lines = self.term.lines()
        self.assertEqual(lines[0], BANNER)
        self.assertEqual(lines[1].rstrip(), "$")
        self.assertEqual(self.term.screen().count("Version 1.00a"), 1)
        self.assertEqual(self.term.last_status(), 0)
        self.assertEqual(self.batch(), HEADER)

    def test_blanks_only_count_as_no_argument(self):
        self.term.run("velmora '  ' '\t'")
        self.term.wait_idle()
        self.assertIn(BANNER, self.term.screen())

    def test_screen_output_stays_on_the_screen_when_output_is_redirected(self):
        self.term.run("velmora > out.txt")
        self.term.wait_idle()
        self.assertIn(BANNER, self.term.screen())
        with open(os.path.join(self.work, "out.txt"), "rb") as f:
            self.assertEqual(f.read(), b"")


class RunTimeError(TerminalTest):
    def test_message_on_the_screen_report_on_standard_output(self):
        self.term.run("clear; velmora NONE.MNU > report.txt")
        self.term.wait_idle()
        self.assertIn("ファイルが見つかりません", self.term.screen())
        self.assertEqual(self.term.last_status(), 2)
        with open(os.path.join(self.work, "report.txt"), "rb") as f:
            report = f.read()
        self.assertRegex(report, rb"^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")

    def test_heap_overflow(self):
        self.write("MAIN.MNU", b"*a one\r\n*b two\r\n*c three\r\n")
        self.term.run("VELMORA_HEAP=30000 velmora MAIN.MNU")
        self.term.wait_idle()
        screen = self.term.screen()
        self.assertIn("ヒープがオーバーフローしました", screen)
        self.assertIn("Runtime error 203 at ", screen)
        self.assertEqual(self.term.last_status(), 203)


class TerminalLeftUsable(TerminalTest):
    def start_box(self):
        self.write("MAIN.MNU", b"*a one\r\necho picked\r\n")
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text(" A one")

    def test_after_escape(self):
        self.start_box()
        self.term.keys("Escape")
        self.assert_terminal_normal()
        self.assertEqual(self.batch(), HEADER)

    def test_after_a_pick(self):
        self.start_box()
        self.term.keys("Enter")
        self.assert_terminal_normal()
        self.assertEqual(self.batch(), HEADER + b"echo picked\r\n")

    def test_after_an_error(self):
        self.term.run("velmora NONE.MNU")
        self.assert_terminal_normal()

    def test_after_ctrl_c_at_the_box(self):
        self.start_box()
        self.term.keys("C-c")
        self.term.wait_for_text("status=255")
        self.assert_terminal_normal()
        self.assertIn("^C", self.term.screen())
        self.assertEqual(self.batch(), HEADER)

    def test_after_sigterm_and_sighup_at_the_box(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            self.start_box()
            pid = self.term.child_of_shell("velmora")
            self.assertTrue(pid)
            os.kill(int(pid), sig)
            self.term.wait_for_text("status=%d" % (128 + sig))
            self.assert_terminal_normal()
            self.assertEqual(self.batch(), HEADER)
            self.term.clear()


class WithoutATerminal(unittest.TestCase):
    def run_detached(self, *args, cwd):
        return subprocess.run([os.path.join(cwd, "velmora")] + list(args), cwd=cwd,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=20)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlm-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        shutil.copy2(os.path.join(BIN, "velmora"), self.dir)


    def test_no_argument_does_its_whole_job(self):
        result = self.run_detached(cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertIn(BANNER.encode(), result.stdout)
        with open(os.path.join(self.dir, "vlm.bat"), "rb") as f:
            self.assertEqual(f.read(), HEADER)

    def test_a_menu_run_does_not_claim_a_pick(self):
        with open(os.path.join(self.dir, "MAIN.MNU"), "wb") as f:
            f.write(b"*a one\r\necho one\r\n")
        result = self.run_detached("MAIN.MNU", cwd=self.dir)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"terminal", result.stderr)
        with open(os.path.join(self.dir, "vlm.bat"), "rb") as f:
            self.assertEqual(f.read(), HEADER)


if __name__ == "__main__":
    unittest.main()
