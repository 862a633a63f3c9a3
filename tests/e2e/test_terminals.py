# SPDX-License-Identifier: MIT
"""Every picture as a second terminal emulator (pyte) shows it, for the
terminal types users have: no padding printed as text, colours right after
the highlight moves, the frame through the line-drawing set where it must
be, what is left on a terminal without an alternate screen, and a locale
whose codeset is not UTF-8."""

import codecs
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time
import unittest

try:
    import pyte
except ImportError:
    # pyte comes from Debian's package, which a python3 of its own does not see.
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

from harness import FIVE_MENUS, HEADER, TerminalTest, needs, sjis

MENU = FIVE_MENUS

# The box at 80x25: the frame in cyan, the heading in yellow, the titles in
# white, everything on black; the highlight is the title in reverse.
BOX_TOP = 8
BOX_LEFT = 26
BOX = [
    "╭─Main───────────────────╮",
    "│ A Alpha                │",
    "│ E Editor               │",
    "│ G Games                │",
    "│ H Help                 │",
    "│ X xxxxxxxxxxxxxxxxxxxx │",
    "╰────────────────────────╯",
]
COLOURS = [
    "ccyyyycccccccccccccccccccc",
    "cwwwwwwwwwwwwwwwwwwwwwwwwc",
    "cwwwwwwwwwwwwwwwwwwwwwwwwc",
    "cwwwwwwwwwwwwwwwwwwwwwwwwc",
    "cwwwwwwwwwwwwwwwwwwwwwwwwc",
    "cwwwwwwwwwwwwwwwwwwwwwwwwc",
    "cccccccccccccccccccccccccc",
]
# The highlight covers " K " and the title.
HIGHLIGHT = [3 + len("Alpha"), 3 + len("Editor"), 3 + len("Games"), 3 + len("Help")]
NAMES = {"c": "cyan", "y": "brown", "w": "white"}  # pyte's names
LINE_DRAWN = str.maketrans("╭╮╰╯", "┌┐└┘")  # the line-drawing set's corners


def feed_until(session, condition, what, timeout=10, wrong=lambda: []):
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline or not session.read(deadline - time.time()):
            raise AssertionError("never showed %s; the screen:\n%s\n%s" %
                                 (what, "\n".join(session.screen.display),
                                  "\n".join(wrong()[:8])))


class PtySession:
    """velmora on a pseudo-terminal of its own, its output fed to pyte as it
    comes. `before` is what the terminal showed before the program ran."""

    def __init__(self, argv, env, cwd, before="", codec="utf-8"):
        self.screen = pyte.Screen(80, 25)
        # pyte keeps only the cells written to, and clears only those: every
        # cell of a real terminal is there.
        for y in range(25):
            for x in range(80):
                self.screen.buffer[y][x] = self.screen.default_char
        self.stream = pyte.Stream(self.screen)
        # As xterm does, and tmux where its entry allows it: the line-drawing
        # set is chosen by ESC ( 0 also while the text is UTF-8.
        self.stream.use_utf8 = False
        self.stream.feed(before)
        self.decoder = codecs.getincrementaldecoder(codec)("replace")
        self.raw = bytearray()
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(
            argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.master = master

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return True
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            return False
        self.raw += chunk
        self.stream.feed(self.decoder.decode(chunk))
        return True

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self):
        while self.read(10):
            pass
        self.process.wait(timeout=10)
        os.close(self.master)


class PicturesOnEveryTerminal(TerminalTest):
    # TERM, colours, what is left at the end without an alternate screen:
    # None where there is one, else where the cursor ends (saved and
    # restored, or the bottom left without sc/rc).
    TERMINALS = [
        ("vt100", False, (2, 0)),
        ("vt220", False, (2, 0)),
        ("ansi", True, (24, 0)),
        ("linux", True, (2, 0)),
        ("xterm-256color", True, None),
        ("screen-256color", True, None),
        ("tmux-256color", True, None),
    ]

    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu(MENU))

    def start(self, term, extra=None):
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": term}
        env.update(extra or {})
        # The shell's lines: a terminal without an alternate screen loses them.
        return PtySession([os.path.join(self.bin, "velmora"), "MAIN.MNU"], env,
                          self.work, before="$ ls\r\nMAIN.MNU\r\n")

    def differences(self, screen, highlighted, colours, line_drawn):
        wrong = []
        for y in range(25):
            for x in range(80):
                cell = screen.buffer[y][x]
                r, c = y - BOX_TOP, x - BOX_LEFT
                inside = 0 <= r < len(BOX) and 0 <= c < len(BOX[0])
                char = BOX[r][c] if inside else " "
                if line_drawn:
                    char = char.translate(LINE_DRAWN)
                reverse = r == 1 + highlighted and 1 <= c <= HIGHLIGHT[highlighted]
                want = [char, reverse]
                got = [cell.data, cell.reverse]
                if colours:
                    want += [NAMES[COLOURS[r][c]] if inside else "white", "black"]
                    got += [cell.fg if cell.data != " " or inside else "white", cell.bg]
                else:
                    want += ["default", "default"]
                    got += [cell.fg, cell.bg]
                # Writing the last cell would scroll a terminal that wraps
                # at once (ansi): without bce it keeps the terminal's colours.
                if colours and (y, x) == (24, 79) and self.last_cell_kept:
                    got[-1] = "black"
                if got != want:
                    wrong.append("(%d,%d) %r, not %r" % (y, x, got, want))
        return wrong

    def check_pictures(self, term, colours, line_drawn, end, extra=None):
        self.last_cell_kept = term == "ansi"
        session = self.start(term, extra)
        for key, highlighted in ((b"", 0), (b"\x1b[B", 1), (b"\x1b[B", 2), (b"\x1b[A", 1)):
            session.type(key)

            def wrong():
                return self.differences(session.screen, highlighted, colours, line_drawn)

            feed_until(session, lambda: not wrong(),
                       "the box with menu %d highlighted" % highlighted, wrong=wrong)
        session.type(b"\r")
        session.finish()
        self.assertNotIn(b"$<", session.raw)
        self.assertEqual(session.process.returncode, 0)
        self.assertEqual(self.batch(), HEADER + b"edit %1\r\n")
        if end is None:
            return
        # The emulated screen as it was: blank, the shell's lines gone.
        self.assertEqual([line.strip() for line in session.screen.display], [""] * 25)
        self.assertEqual((session.screen.cursor.y, session.screen.cursor.x), end)

    def test_every_picture_is_the_box(self):
        for term, colours, end in self.TERMINALS:
            with self.subTest(term=term):
                self.check_pictures(term, colours, False, end)

    def test_frame_in_the_line_drawing_set_with_its_padding(self):
        # vt220 pads smacs and rmacs; ambiguous characters drawn wide send
        # the frame in that set.
        self.check_pictures("vt220", False, True, (2, 0), {"VELMORA_AMBIGUOUS_WIDTH": "2"})


class UnknownTerminalType(TerminalTest):
    def test_one_line_says_which_description_is_drawn_for(self):
        self.write("MAIN.MNU", self.menu(MENU))
        for term, said in (("no-such-terminal", b'type "no-such-terminal" (TERM); drawing for xterm'),
                           (None, b"TERM is not set; drawing for xterm")):
            env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
            if term:
                env["TERM"] = term
            session = PtySession(["sh", "-c", 'exec "$0" MAIN.MNU 2>err.txt',
                                  os.path.join(self.bin, "velmora")], env, self.work)
            feed_until(session, lambda: "Alpha" in "\n".join(session.screen.display), "the box")
            session.type(b"\x1b")
            session.finish()
            with open(os.path.join(self.work, "err.txt"), "rb") as f:
                lines = f.read().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn(said, lines[0])


def have_locale(name):
    listed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, text=True).stdout
    return name.lower().replace("-", "") in listed.lower().replace("-", "").split()


@needs(have_locale("ja_JP.eucjp"), "the ja_JP.eucJP locale (scripts/install-deps generates it)")
class EucJpLocale(TerminalTest):
    def test_japanese_title_goes_out_in_euc_jp(self):
        self.write("MAIN.MNU", self.menu([
            sjis("#メニュー"), sjis("*a 編集する"), b"edit", sjis("*b ①番"), b"one"]))
        env = {"PATH": "/usr/bin:/bin", "LANG": "ja_JP.eucJP", "TERM": "xterm-256color"}
        session = PtySession([os.path.join(self.bin, "velmora"), "MAIN.MNU"], env, self.work,
                             codec="euc_jp")
        feed_until(session, lambda: "編集する" in "\n".join(session.screen.display),
                   "the title")
        session.type(b"\r")
        session.finish()
        self.assertIn("編集する".encode("euc_jp"), session.raw)
        self.assertIn("メニュー".encode("euc_jp"), session.raw)
        self.assertNotIn("編集".encode("utf-8"), session.raw)
        # No box characters of one cell in EUC-JP: the frame is drawn in
        # the line-drawing set; ① has no form there.
        lines = session.screen.display
        top = next(y for y, line in enumerate(lines) if "メニュー" in line)
        self.assertRegex(lines[top], r"┌─メニュー─*┐")
        self.assertRegex(lines[top + 1], r"│ A 編集する +│")
        self.assertRegex(lines[top + 2], r"│ B 〓番 +│")
        self.assertRegex(lines[top + 3], r"└─+┘")

        # Each character in the cells it takes: the right edge is straight.
        def column(y, char):
            row = session.screen.buffer[y]
            return max(x for x in range(80) if row[x].data == char)

        edges = [column(top, "┐"), column(top + 1, "│"), column(top + 2, "│"),
                 column(top + 3, "┘")]
        self.assertEqual(len(set(edges)), 1, edges)
        self.assertEqual(self.batch(), HEADER + b"edit\r\n")


if __name__ == "__main__":
    unittest.main()
