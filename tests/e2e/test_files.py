# SPDX-License-Identifier: MIT
"""Every failure code the program can produce, on the real program with the
real file system: its message line and report, its exit code, and a vlm.bat
holding nothing to run after "shift"."""

import os
import subprocess
import unittest

from harness import HEADER, TerminalTest, can_change_user, needs

OLD = HEADER + b"echo the last pick\r\n"

MESSAGES = {
    2: "ファイルが見つかりません",
    3: "パスが見つかりません",
    4: "オープンファイルが多すぎます",
    5: "ファイルがアクセスできません",
    101: "Disk write error.",
    201: "値の範囲が違います",
    203: "ヒープがオーバーフローしました",
}


class FailureCodes(TerminalTest):
    def setUp(self):
        super().setUp()
        with open(os.path.join(self.bin, "vlm.bat"), "wb") as f:
            f.write(OLD)
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))

    def expect_failure(self, command, code, said, batch=HEADER):
        self.term.run("clear; " + command)
        self.term.wait_idle()
        screen = self.term.screen()
        self.assertIn(MESSAGES[code], screen)
        self.assert_report_and_english_line(code, said)
        self.assertEqual(self.term.last_status(), code)
        self.assertEqual(self.batch(), batch)
        self.assert_terminal_normal()

    def assert_report_and_english_line(self, code, said):
        """The report, then on the next line the English one that says `said`."""
        joined = self.term.tmux("capture-pane", "-p", "-J").stdout
        lines = [line for line in joined.split("\n") if line.strip()]
        report = [i for i, line in enumerate(lines)
                  if line.startswith("Runtime error %03d at " % code)]
        self.assertEqual(len(report), 1, joined)
        self.assertRegex(lines[report[0]], r"^Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\.$"
                         % code)
        english = lines[report[0] + 1]
        self.assertTrue(english.startswith("velmora: "), joined)
        self.assertIn(said, english)

    def test_2_missing_file(self):
        self.expect_failure("velmora NONE.MNU", 2, "NONE.MNU: No such file or directory")

    def test_3_missing_directory_and_unmapped_drive(self):
        self.expect_failure("velmora nodir/MAIN.MNU", 3, "there is no directory")
        self.expect_failure("velmora Q:MAIN.MNU", 3, "drive Q: is not mapped")

    def test_3_velmpath_naming_no_directory(self):
        self.expect_failure("VELMPATH=/no/such/dir velmora MAIN.MNU", 3,
                            "there is no directory /no")

    def test_4_no_free_handle(self):
        self.expect_failure("(ulimit -n 4; exec velmora MAIN.MNU)", 4, "Too many open files",
                            batch=OLD)

    def test_5_directory_named_vlm_bat(self):
        os.remove(os.path.join(self.bin, "vlm.bat"))
        os.mkdir(os.path.join(self.bin, "vlm.bat"))
        self.term.run("clear; velmora MAIN.MNU")
        self.term.wait_idle()
        self.assertIn(MESSAGES[5], self.term.screen())
        self.assert_report_and_english_line(5, "vlm.bat: Is a directory")
        self.assertEqual(self.term.last_status(), 5)

    @needs(can_change_user(), "root and setpriv, to run as another user")
    def test_5_read_only_batch_file_for_an_ordinary_user(self):
        # Root passes file modes by, so the run is an unprivileged user's.
        for path in (self.dir, self.bin, self.work):
            os.chmod(path, 0o755)
        os.chmod(os.path.join(self.work, "MAIN.MNU"), 0o644)
        batch = os.path.join(self.bin, "vlm.bat")
        os.chmod(batch, 0o444)
        self.expect_failure(
            "setpriv --reuid=65534 --regid=65534 --clear-groups velmora MAIN.MNU", 5,
            "is not yours", batch=OLD)

    def test_101_file_size_limit(self):
        lines = [b"*a big"] + [b"echo " + b"x" * 100] * 10
        self.write("MAIN.MNU", self.menu(lines))
        self.term.run("clear; (ulimit -f 1; exec velmora MAIN.MNU)")
        self.term.wait_for_text(" A big")
        self.term.keys("Enter")
        self.term.wait_idle()
        screen = self.term.screen()
        self.assertIn(MESSAGES[101], screen)
        self.assert_report_and_english_line(101, "vlm.bat: File too large")
        self.assertEqual(self.term.last_status(), 101)
        self.assertEqual(self.batch(), HEADER)
        self.assert_terminal_normal()

    def test_201_sixty_one_commands(self):
        self.write("MAIN.MNU", self.menu([b"*a many"] + [b"echo %d" % i for i in range(61)]))
        self.expect_failure("velmora MAIN.MNU", 201, "has a menu of more than 60 command lines")

    def test_203_tiny_heap(self):
        self.expect_failure("VELMORA_HEAP=1000 velmora MAIN.MNU", 203,
                            "run-time error 203, heap overflow: the heap of 1000 bytes is "
                            "used up")

    def test_menu_found_through_velmpath_and_in_any_case(self):
        os.mkdir(os.path.join(self.work, "menus"))
        self.write("menus/tools.mnu", self.menu([b"*t tools", b"echo tools"]))
        self.term.run("VELMPATH=%s velmora TOOLS.MNU" % os.path.join(self.work, "menus"))
        self.term.wait_for_text(" T tools")
        self.term.keys("Enter")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"echo tools\r\n")

    def test_slashes_in_the_argument_find_the_file(self):
        os.mkdir(os.path.join(self.work, "menus"))
        self.write("menus/main.mnu", self.menu([b"*m m", b"echo m"]))
        for arg in ("menus/main.mnu", os.path.join(self.work, "menus", "MAIN.MNU")):
            self.term.run("velmora " + arg)
            self.term.wait_for_text(" M m")
            self.term.keys("Enter")
            self.term.wait_idle()
            self.assertEqual(self.batch(), HEADER + b"echo m\r\n")

    def test_older_dos_writes_echo_off(self):
        self.term.run("VELMORA_DOS_VERSION=4.0 velmora")
        self.term.wait_idle()
        self.assertEqual(self.batch(), b"echo off\r\nvelmora %1\r\nshift\r\n")


if __name__ == "__main__":
    unittest.main()
