# SPDX-License-Identifier: MIT
"""What is checked before anything is drawn: the emulated machine's
settings and the terminal's size. On the real program in a real terminal."""

import os
import re

from harness import HEADER, TerminalTest

OLD = HEADER + b"echo old pick\r\n"

# Variable, value, and a piece of what the line says is accepted.
MALFORMED = [
    ("VELMORA_HEAP", "0", "heap size in bytes"),
    ("VELMORA_HEAP", "-1", "heap size in bytes"),
    ("VELMORA_HEAP", "99999999999", "1 to 1073741824"),
    ("VELMORA_HEAP", "lots", "heap size in bytes"),
    ("VELMORA_DOS_VERSION", "garbage", "DOS version"),
    ("VELMORA_DOS_VERSION", "0.0", "major 1 to 255"),
    ("VELMORA_DRIVES", "C:/srv/dos", "letter=directory"),
    ("VELMORA_DRIVES", "C=/srv;D", "letter=directory"),
]


def ended(screen):
    return re.search(r"^status=\d+", screen, re.M) is not None


class MalformedSettings(TerminalTest):
    def test_each_ends_the_run_with_one_line_before_anything_is_drawn(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        err = os.path.join(self.work, "err.txt")
        for name, value, accepted in MALFORMED:
            with self.subTest(name=name, value=value):
                with open(os.path.join(self.bin, "vlm.bat"), "wb") as f:
                    f.write(OLD)
                self.term.clear()
                self.term.run("%s='%s' velmora MAIN.MNU 2> err.txt; echo status=$?" % (name, value))
                screen = self.term.wait_for(ended)
                self.assertIn("status=1", screen)
                self.assertNotIn(" A one", screen)
                with open(err, encoding="utf-8") as f:
                    message = f.read()
                self.assertEqual(message.count("\n"), 1, message)
                self.assertIn('%s is "%s"' % (name, value), message)
                self.assertIn(accepted, message)
                self.assertEqual(self.batch(), OLD)
        self.assert_terminal_normal()


class TerminalTooNarrow(TerminalTest):
    width, height = 79, 25

    def test_the_refusal_says_the_real_minimum_and_the_size_found(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        screen = self.term.wait_for_text("status=1")
        self.assertIn("the terminal is 79 columns by 25 rows; the menu needs at least "
                      "80 columns by 20 rows", screen.replace("\n", ""))
        self.assertEqual(self.batch(), HEADER)


class TerminalTooLow(TerminalTest):
    width, height = 80, 19

    def test_the_refusal_says_the_real_minimum_and_the_size_found(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        screen = self.term.wait_for_text("status=1")
        self.assertIn("the terminal is 80 columns by 19 rows; the menu needs at least "
                      "80 columns by 20 rows", screen.replace("\n", ""))


class TerminalJustLargeEnough(TerminalTest):
    width, height = 80, 20

    def test_the_box_is_shown(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text(" A one")
        self.term.keys("Enter")
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo one\r\n")
