# SPDX-License-Identifier: MIT
"""What the display sends the terminal: the cursor put back, the keypad,
titles that end in a lone lead byte, the marks of a clipped list, a
terminal that draws ambiguous characters wide, a resized terminal."""

import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time
import unittest

from harness import BIN, FIVE_MENUS, HEADER, TerminalTest

MENU = FIVE_MENUS


def flag(term, name):
    return term.tmux("display-message", "-p", "#{%s}" % name).stdout.strip()


class CursorComesBack(TerminalTest):
    def test_output_goes_on_where_it_stood(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.clear()
        self.term.run("printf abc; velmora MAIN.MNU; printf XY")
        self.term.wait_for_text("Alpha")
        self.term.keys("Down", "Enter")
        self.term.wait_idle()
        self.assertTrue(self.term.lines()[1].startswith("abcXY"), self.term.screen())
        self.assertEqual(self.batch(), HEADER + b"edit %1\r\n")


class Keypad(TerminalTest):
    SIGNS = [b"*s star", b"echo star", b"*: colon", b"echo colon",
             b"*+ plus", b"echo plus", b"*; semicolon", b"echo semicolon"]

    def pick(self, *keys, literal=None):
        self.term.run("velmora SIGNS.MNU")
        self.term.wait_for_text("semicolon")
        self.assertEqual(flag(self.term, "keypad_flag"), "1")
        if literal:
            self.term.type(literal)
        else:
            self.term.keys(*keys)
        self.term.wait_idle()
        self.assertEqual(flag(self.term, "keypad_flag"), "0")
        return self.batch()[len(HEADER):]

    def test_keypad_signs_pick_their_own_menus(self):
        # The star menu's key letter is "*" itself.
        lines = [b"** star", b"echo star"] + self.SIGNS[2:]
        self.write("SIGNS.MNU", self.menu(lines))
        self.assertEqual(self.pick("KP*"), b"echo star\r\n")
        self.assertEqual(self.pick("KP+"), b"echo plus\r\n")
        self.assertEqual(self.pick(literal=":"), b"echo colon\r\n")
        self.assertEqual(self.pick(literal="*"), b"echo colon\r\n")  # SHIFT and the : key

    def test_keypad_digits_and_enter(self):
        lines = [b"*7 seven", b"echo seven", b"*; semicolon", b"echo semicolon"]
        self.write("SIGNS.MNU", self.menu(lines))
        self.assertEqual(self.pick("KP7"), b"echo seven\r\n")
        self.assertEqual(self.pick("Down", "KPEnter"), b"echo semicolon\r\n")


class TitleEndingInLeadByte(TerminalTest):
    def test_lines_below_stay_as_the_highlight_moves(self):
        self.write("MAIN.MNU", self.menu([
            b"*a Alpha\xe9", b"echo a", b"*b Beta", b"echo b", b"*c Gamma", b"echo c"]))
        self.term.clear()
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("╰")
        # Three menus, longest title 6 bytes: w = 10, left = 35, top = 11.
        def rows():
            return [line[33:45] for line in self.term.lines()[9:14]]

        def highlighted(i):
            styled = self.term.screen(attributes=True).split("\n")
            return all(("\x1b[7m" in styled[10 + j]) == (j == i) for j in range(3))

        first = rows()
        self.assertEqual(first[1], "│ A Alpha♥ │", self.term.screen())
        self.assertEqual(first[2], "│ B Beta   │")
        self.assertEqual(first[3], "│ C Gamma  │")
        for key, line in (("Down", 1), ("Down", 2), ("Up", 1), ("Up", 0)):
            self.term.keys(key)
            self.term.wait_for(lambda s: highlighted(line), what="line %d highlighted" % line)
            self.assertEqual(rows(), first, key)
        self.term.keys("Escape")
        self.term.wait_idle()


class ClippedListMarks(TerminalTest):
    LETTERS = b"abcdefghijklmnopqrstuvwxyz0123456789!#$%"

    def marks(self):
        # 40 menus, 21 item rows: the right border is column 44, the item
        # rows 1 to 21.
        lines = self.term.lines()
        return lines[1][44], lines[21][44]

    def test_marks_show_where_menus_are_hidden(self):
        lines = []
        for i in range(40):
            lines += [b"*%c menu %02d" % (self.LETTERS[i], i + 1), b"echo %02d" % (i + 1)]
        self.write("MAIN.MNU", self.menu(lines))
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("menu 21")
        self.term.wait_for(lambda s: self.marks() == ("│", "▼"), what="the mark below")
        self.term.keys(*(["Down"] * 25))
        self.term.wait_for_text("menu 26")
        self.term.wait_for(lambda s: self.marks() == ("▲", "▼"), what="both marks")
        self.term.keys(*(["Down"] * 14))
        self.term.wait_for_text("menu 40")
        self.term.wait_for(lambda s: self.marks() == ("▲", "│"), what="the mark above")
        self.term.keys(*(["Up"] * 39))
        self.term.wait_for_text("menu 01")
        self.term.wait_for(lambda s: self.marks() == ("│", "▼"), what="the mark below")
        self.term.type("9")  # menu 36, hidden again
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"echo 36\r\n")


def run_on_pty(argv, env, cwd, keys=b"\x1b", rows=25, columns=80):
    """Runs argv on a pseudo-terminal of its own, types `keys` once the
    program has drawn something, and gives every byte it wrote."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def become_terminal_owner():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                               env=env, start_new_session=True,
                               preexec_fn=become_terminal_owner)
    os.close(slave)
    output = bytearray()
    typed = False
    deadline = time.time() + 10
    while time.time() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
        elif output and not typed:
            os.write(master, keys)
            typed = True
    process.wait(timeout=10)
    os.close(master)
    return bytes(output)


class AmbiguousWidthTwo(TerminalTest):
    # The frame's look-alikes, U+2500 to U+257F, in UTF-8.
    BOX_DRAWING = re.compile(b"\xe2[\x94\x95][\x80-\xbf]")

    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu(MENU))

    def bytes_sent(self, width):
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": "xterm-256color"}
        if width is not None:
            env["VELMORA_AMBIGUOUS_WIDTH"] = width
        return run_on_pty([os.path.join(self.bin, "velmora"), "MAIN.MNU"], env, self.work)

    def test_frame_goes_out_in_the_line_drawing_set(self):
        wide = self.bytes_sent("2")
        self.assertIsNone(self.BOX_DRAWING.search(wide), wide)
        # Top border: corner, a line, the heading, lines, corner.
        self.assertRegex(wide, b"\x1b\\(0lq.*Main.*\x1b\\(0q{19}k")
        self.assertIn(b"m" + b"q" * 24 + b"j", wide)
        narrow = self.bytes_sent(None)
        self.assertIn("╭─".encode(), narrow)
        self.assertNotIn(b"\x1b(0", narrow)

    def test_worked_example_keeps_its_cells(self):
        self.term.clear()
        self.term.run("VELMORA_AMBIGUOUS_WIDTH=2 velmora MAIN.MNU")
        self.term.wait_for_text("mqqq")
        # tmux keeps the line-drawing codes (l k m j q x) as cells in its
        # graphics set, which the styled capture shows between SO and SI.
        lines = self.term.lines()
        self.assertEqual(lines[8][26:52], "lqMain" + "q" * 19 + "k", self.term.screen())
        for i, title in enumerate(["Alpha", "Editor", "Games", "Help", "x" * 20]):
            line = " %s %s" % ("AEGHX"[i], title)
            self.assertEqual(lines[9 + i][26:52], "x" + line.ljust(24) + "x")
        self.assertEqual(lines[14][26:52], "m" + "q" * 24 + "j")
        styled = self.term.screen(attributes=True).split("\n")
        self.assertIn("\x0elq", styled[8])
        self.assertIn("\x0emqqq", styled[14])
        self.term.keys("Escape")
        self.term.wait_idle()


class Resized(TerminalTest):
    def test_box_moves_to_the_middle_of_the_new_size(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("Alpha")
        self.term.tmux("resize-window", "-x", "100", "-y", "25")
        self.term.wait_for(lambda s: s.split("\n")[8][36:38] == "╭─", what="the box moved")
        self.assertEqual(self.term.lines()[8][26:36].strip(), "")
        self.term.keys("Down", "Enter")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"edit %1\r\n")


class NoAlternateScreen(TerminalTest):
    def test_pick_on_a_linux_console(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("TERM=linux velmora MAIN.MNU")
        self.term.wait_for_text("Alpha")
        self.term.keys("Down", "Down", "Enter")
        self.term.wait_idle()
        self.assertNotIn("Alpha", self.term.screen())
        self.assertEqual(self.batch(), HEADER + b"game\r\n")
        self.assert_terminal_normal()


class FatalSignal(TerminalTest):
    def test_terminal_comes_back_from_a_crash(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("Alpha")
        pid = self.term.child_of_shell("velmora")
        os.kill(int(pid), signal.SIGQUIT)
        self.term.wait_idle()
        self.assertEqual(flag(self.term, "keypad_flag"), "0")
        self.assert_terminal_normal()


if __name__ == "__main__":
    unittest.main()
