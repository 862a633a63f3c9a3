# SPDX-License-Identifier: MIT
"""The whole job, through vlm, in a real terminal: the picked commands run."""

import os
import unittest

from harness import HEADER, TerminalTest, sjis

MENU = [
    b"#Tools",
    b"*l List",
    b"echo listing",
    b"*r Report",
    b"echo first line of the report menu",
    b"echo the file is %1",
    b"echo done with %1",
    b"*q Quick",
    b"echo quick",
]


class TypicalUse(TerminalTest):
    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu(MENU))
        # The first vlm would create vlm.bat, with the banner: done here.
        self.prime_session()

    def run_vlm(self, arguments="MAIN.MNU report.txt"):
        self.term.run("vlm %s; echo vlm-status=$?" % arguments)

    def wait_status(self):
        """The screen once vlm has ended, and its exit status."""
        screen = self.term.wait_for(
            lambda s: any(line.startswith("vlm-status=") for line in s.split("\n")),
            what="vlm's end")
        line = next(line for line in screen.split("\n") if line.startswith("vlm-status="))
        return screen, int(line.split("=")[1])

    def output_after(self, command_line):
        lines = self.term.lines()
        index = next(i for i, line in enumerate(lines) if line.startswith("$ " + command_line))
        return [line for line in lines[index + 1:] if line]

    def test_cursor_down_and_return_runs_the_second_menu_in_order(self):
        self.run_vlm()
        self.term.wait_for_text(" R Report")
        self.term.keys("Down", "Enter")
        self.assertEqual(self.wait_status()[1], 0)
        self.assertEqual(self.output_after("vlm MAIN.MNU report.txt")[:4], [
            "first line of the report menu",
            "the file is report.txt",
            "done with report.txt",
            "vlm-status=0",
        ])

    def test_key_letter(self):
        self.run_vlm()
        self.term.wait_for_text(" Q Quick")
        self.term.type("q")
        self.assertEqual(self.wait_status()[1], 0)
        self.assertEqual(self.output_after("vlm MAIN.MNU")[0], "quick")

    def test_escape_runs_nothing(self):
        self.run_vlm()
        self.term.wait_for_text(" Q Quick")
        self.term.keys("Escape")
        self.wait_status()
        self.assertEqual(self.output_after("vlm MAIN.MNU"), ["vlm-status=0", "$"])

    def test_missing_menu_file_runs_nothing_and_fails(self):
        self.term.run("vlm MAIN.MNU; clear")  # a pick from an earlier run
        self.term.wait_for_text(" Q Quick")
        self.term.type("q")
        self.term.wait_idle()
        self.run_vlm("NONE.MNU report.txt")
        screen, status = self.wait_status()
        self.assertIn("ファイルが見つかりません", screen)
        self.assertIn("Runtime error 002 at ", screen)
        self.assertNotIn("quick", screen)
        self.assertNotEqual(status, 0)

    def test_ctrl_c_at_the_box_runs_nothing(self):
        self.run_vlm()
        self.term.wait_for_text(" Q Quick")
        self.term.keys("C-c")
        screen, status = self.wait_status()
        self.assertNotEqual(status, 0)
        self.assertNotIn("listing", screen)
        self.assertNotIn("quick", screen)

    def test_a_second_pick_with_fewer_lines_runs_nothing_of_the_first(self):
        self.run_vlm()
        self.term.wait_for_text(" R Report")
        self.term.keys("Down", "Enter")
        self.assertEqual(self.wait_status()[1], 0)
        self.term.clear()
        self.run_vlm()
        self.term.wait_for_text(" Q Quick")
        self.term.type("q")
        screen, status = self.wait_status()
        self.assertEqual(status, 0)
        self.assertEqual(self.output_after("vlm MAIN.MNU"), ["quick", "vlm-status=0", "$"])
        self.assertNotIn("report", screen.replace("report.txt", ""))

    def test_commands_that_rewrite_the_batch_file_continue_with_the_new_lines(self):
        # A program that does what Velmora does: rewrite vlm.bat from byte 0,
        # the same bytes up to the line now running, new lines after it.
        batch = self.session_batch_path()
        self.write("rewrite.sh", b"printf '@echo off\\r\\nvelmora %%%%1\\r\\nshift\\r\\n"
                   b"rem 456789012\\r\\necho replaced line\\r\\n' > " + batch.encode() + b"\n")
        self.write("MAIN.MNU", self.menu([b"*w Rewrite", b"sh rewrite.sh", b"echo never"]))
        self.run_vlm()
        self.term.wait_for_text(" W Rewrite")
        self.term.keys("Enter")
        screen, status = self.wait_status()
        self.assertEqual(status, 0)
        self.assertIn("replaced line", screen)
        self.assertNotIn("never", screen)

    def test_dos_4_writes_echo_off_and_still_runs_the_pick(self):
        os.remove(self.session_batch_path())
        self.term.run("export VELMORA_DOS_VERSION=4.0")
        self.run_vlm()
        self.term.wait_for_text(" Q Quick")
        self.term.type("q")
        self.assertEqual(self.wait_status()[1], 0)
        data = self.session_batch()
        self.assertTrue(data.startswith(b"echo off\r\nvelmora %1\r\n"))
        self.assertEqual(data.index(b"shift"), 22)
        self.assertIn("quick", self.output_after("vlm MAIN.MNU"))


class Bootstrap(TerminalTest):
    def test_first_vlm_creates_the_batch_file(self):
        self.assertIsNone(self.session_batch())
        self.write("MAIN.MNU", self.menu([sjis("*h ごあいさつ"), sjis("echo こんにちは %1")]))
        self.term.run("vlm MAIN.MNU 世界; echo vlm-status=$?")
        self.term.wait_for_text("ごあいさつ")
        self.term.keys("Enter")
        screen = self.term.wait_for(lambda s: "\nvlm-status=0" in s)
        self.assertIn("こんにちは 世界", screen)
        self.assertTrue(self.session_batch().startswith(HEADER))
        self.assertIsNone(self.batch())  # nothing beside the programs


class PatchedKeyTable(TerminalTest):
    def test_patching_the_block_in_a_copy_changes_which_key_picks(self):
        path = os.path.join(self.bin, "velmora")
        with open(path, "rb") as f:
            program = bytearray(f.read())
        marker = b"\x08KEYTABLE\x00"
        self.assertEqual(program.count(marker), 1)
        table = program.index(marker) + len(marker)
        self.assertEqual(program[table + 0x62], 0x80)  # f1
        self.write("MAIN.MNU", self.menu([b"*a first", b"echo a", b"*h help", b"echo h"]))

        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text(" H help")
        self.term.keys("F1", "Escape")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER)

        program[table + 0x62] = ord("h")
        with open(path, "wb") as f:
            f.write(program)
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text(" H help")
        self.term.keys("F1")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"echo h\r\n")


if __name__ == "__main__":
    unittest.main()
