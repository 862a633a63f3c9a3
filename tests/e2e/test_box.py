# SPDX-License-Identifier: MIT
"""The box and the pick, in a real terminal."""

import os
import unittest

from harness import HEADER, TerminalTest, sjis

MENU = [
    b";  five menus, the longest title 20 bytes",
    b"#Main",
    b"*a Alpha",
    b"echo alpha",
    b"*e Editor",
    b"edit %1",
    b"cd \\work",
    b"*g Games",
    b"game",
    b"*h Help",
    b"help",
    b"*x " + b"x" * 20,
    b"exit",
]


class BoxAt80x25(TerminalTest):
    width, height = 80, 25
    dx, dy = 0, 0

    def show_box(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.clear()
        self.term.run("velmora MAIN.MNU")
        return self.term.wait_for_text("Alpha")

    def finish(self):
        self.term.wait_idle()
        # Exactly as if a command that draws nothing had run.
        lines = self.term.lines()
        self.assertEqual(lines[0], "$ velmora MAIN.MNU")
        self.assertEqual(lines[1].rstrip(), "$")
        self.assertTrue(all(line == "" for line in lines[2:]), self.term.screen())
        self.assertEqual(self.term.cursor(), (2, 1))

    def test_frame_heading_and_lines_at_their_cells(self):
        self.show_box()
        lines = self.term.lines()
        x, y = self.dx, self.dy
        top = lines[y + 8]
        self.assertEqual(top[x + 26], "╭", self.term.screen())
        self.assertEqual(top[x + 27], "─")
        self.assertEqual(top[x + 28:x + 32], "Main")
        self.assertEqual(top[x + 32:x + 51], "─" * 19)
        self.assertEqual(top[x + 51], "╮")
        for i, title in enumerate(["Alpha", "Editor", "Games", "Help", "x" * 20]):
            row = lines[y + 9 + i]
            self.assertEqual(row[x + 26], "│")
            self.assertEqual(row[x + 27:x + 30 + len(title)], " %s %s" % ("AEGHX"[i], title))
            self.assertEqual(row[x + 51], "│")
        self.assertEqual(lines[y + 14][x + 26:x + 52], "╰" + "─" * 24 + "╯")
        self.assertEqual(lines[y + 15][x + 26:x + 52].strip(), "")
        # Colours: a cyan frame, a yellow heading, white titles, all on black;
        # the first line is highlighted (reverse), the cursor after its title.
        styled = self.term.screen(attributes=True).split("\n")
        self.assertIn("\x1b[36m╭─\x1b[33mMain\x1b[36m─", styled[y + 8])
        self.assertIn("\x1b[40m", styled[y + 8])
        self.assertIn("\x1b[37m E Editor", styled[y + 10])
        self.assertIn("\x1b[7m", styled[y + 9])
        self.assertNotIn("\x1b[7m", styled[y + 10])
        self.assertEqual(self.term.cursor(), (x + 27 + 8, y + 9))
        self.term.keys("Escape")
        self.finish()
        self.assertEqual(self.batch(), HEADER)

    def test_pick_by_cursor_keys(self):
        self.show_box()
        self.term.keys("Down", "Down", "Up", "Enter")
        self.finish()
        self.assertEqual(self.batch(), HEADER + b"edit %1\r\ncd \\work\r\n")

    def test_pick_by_key_letter_and_by_space(self):
        self.show_box()
        self.term.type("g")
        self.finish()
        self.assertEqual(self.batch(), HEADER + b"game\r\n")
        self.show_box()
        self.term.keys("Down", "Down", "Down", "Space")
        self.finish()
        self.assertEqual(self.batch(), HEADER + b"help\r\n")

    def test_type_ahead_is_read_in_turn(self):
        # Keys typed before the box appears; what the terminal itself echoes
        # of them before the program starts is not the program's to undo.
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.type("velmora MAIN.MNU", enter=True)
        self.term.keys("Down", "Down", "Enter")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"game\r\n")

    def test_earlier_output_comes_back(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("seq 1 5")
        self.term.wait_for_text("5\n$")
        before = self.term.lines()[:6]
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("Alpha")
        self.term.keys("Escape")
        self.term.wait_idle()
        self.assertEqual(self.term.lines()[:6], before)


class BoxAt80x20(BoxAt80x25):
    """20 rows: the 20-row screen, the box three rows higher."""
    width, height = 80, 20
    dx, dy = 0, -3


class BoxAt80x31(BoxAt80x25):
    """31 rows: the 31-row mode, the box three rows lower."""
    width, height = 80, 31
    dx, dy = 0, 3


class BoxAt100x30(BoxAt80x25):
    """A larger terminal shows the 25-row screen in its middle."""
    width, height = 100, 30
    dx, dy = 10, 2


class HighResolutionBox(TerminalTest):
    """31 rows or more: the 31-row mode."""
    width, height = 90, 40

    def test_box_is_placed_on_31_rows(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.clear()
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("Alpha")
        lines = self.term.lines()
        # top = (31 - 5) >> 1 = 13: the top border on row 12, offset by 4.
        self.assertEqual(lines[4 + 11][5 + 26], "╭", self.term.screen())
        self.term.keys("Escape")
        self.term.wait_idle()


class JapaneseMenu(TerminalTest):
    def test_heading_and_titles_read_as_japanese(self):
        self.write("MAIN.MNU", self.menu([
            sjis("#メインメニュー"), sjis("*e エディタを開く"), b"edit", sjis("*g ゲーム"), b"game"]))
        self.term.run("velmora MAIN.MNU")
        screen = self.term.wait_for_text("エディタを開く")
        self.assertIn("メインメニュー", screen)
        self.assertIn("ゲーム", screen)
        self.term.type("g")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"game\r\n")


class SmallTerminal(TerminalTest):
    width, height = 60, 15

    def test_refuses_before_drawing_and_runs_nothing(self):
        self.write("MAIN.MNU", self.menu(MENU))
        with open(os.path.join(self.bin, "vlm.bat"), "wb") as f:
            f.write(HEADER + b"echo old pick\r\n")
        self.term.run("velmora MAIN.MNU")
        self.term.wait_idle()
        screen = self.term.screen()
        self.assertIn("80", screen)
        self.assertNotIn("╭", screen)
        self.assertNotEqual(self.term.last_status(), 0)
        self.assertEqual(self.batch(), HEADER)


class TerminalWithoutCursorAddressing(TerminalTest):
    def test_refuses_and_runs_nothing(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("TERM=dumb velmora MAIN.MNU")
        self.term.wait_idle()
        self.assertIn("cannot place its cursor", self.term.screen())
        self.assertEqual(self.term.last_status(), 1)
        self.assertEqual(self.batch(), HEADER)


class TooManyMenus(TerminalTest):
    def test_clipped_box_scrolls_and_letters_reach_hidden_menus(self):
        lines = []
        for i in range(40):
            lines += [b"*%c menu %02d" % (b"abcdefghijklmnopqrstuvwxyz0123456789!#$%"[i], i + 1),
                      b"echo %02d" % (i + 1)]
        self.write("MAIN.MNU", self.menu(lines))
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text("menu 01")
        screen = self.term.screen()
        self.assertIn("menu 21", screen)
        self.assertNotIn("menu 22", screen)
        self.term.keys(*(["Down"] * 25))
        self.term.wait_for_text("menu 26")
        self.assertNotIn("menu 01", self.term.screen())
        self.term.type("9")  # menu 36, never shown
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"echo 36\r\n")


if __name__ == "__main__":
    unittest.main()
