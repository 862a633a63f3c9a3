# SPDX-License-Identifier: MIT
"""Every picture as a second terminal emulator (pyte) shows it, for the
terminal types users have: no padding printed as text, colours right after
the highlight moves, a highlight also where the terminal has no reverse,
the frame through the line-drawing set where it must be, what every ending
leaves (nothing of the box, the shell's own pen and modes), and a locale
whose codeset is not UTF-8."""

import codecs
import fcntl
import os
import select
import signal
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

from harness import (AFTER, BOX_DRAWN, BOX_ENDING_TERMINALS, BOX_ENDINGS, ENDING_MENU,
                     FIVE_MENUS, HEADER, TerminalTest, needs, sjis)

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


def under_shell(program, *args):
    """argv that runs the program from sh, which then writes AFTER and exits
    with the program's status; a Ctrl-C at the program leaves sh going."""
    script = 'trap : INT; "$@"; status=$?; echo "%s"; exit $status' % AFTER
    return ["sh", "-c", script, "sh", program] + list(args)


class TerminalScreen(pyte.Screen):
    """pyte's screen with every cell there, as on a real terminal (pyte
    keeps only the cells written to, and clears only those), and with the
    alternate screen of private mode 1049, which pyte lacks: entering it
    saves the cursor and keeps the main screen, leaving it puts both back."""

    ALTERNATE = 1049

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.main = None
        self.blank()

    def blank(self):
        for y in range(self.lines):
            for x in range(self.columns):
                self.buffer[y][x] = self.default_char

    def set_mode(self, *modes, **kwargs):
        super().set_mode(*modes, **kwargs)
        if kwargs.get("private") and self.ALTERNATE in modes and self.main is None:
            self.save_cursor()
            self.main = [dict(self.buffer[y]) for y in range(self.lines)]
            self.blank()

    def reset_mode(self, *modes, **kwargs):
        super().reset_mode(*modes, **kwargs)
        if kwargs.get("private") and self.ALTERNATE in modes and self.main is not None:
            for y, row in enumerate(self.main):
                self.buffer[y].update(row)
            self.main = None
            self.restore_cursor()


class Vt52:
    """A vt52's escape sequences said in those pyte knows (pyte has no vt52
    mode); a sequence split between reads waits for its rest."""

    CODES = {b"A": b"\x1b[A", b"B": b"\x1b[B", b"C": b"\x1b[C", b"D": b"\x1b[D",
             b"H": b"\x1b[H", b"J": b"\x1b[J", b"K": b"\x1b[K", b"I": b"\x1bM",
             b"F": b"\x1b(0", b"G": b"\x1b(B", b"=": b"", b">": b""}

    def __init__(self):
        self.pending = b""

    def translate(self, chunk):
        data = self.pending + chunk
        out = bytearray()
        i = 0
        while i < len(data):
            if data[i] != 0x1B:
                out.append(data[i])
                i += 1
                continue
            code = data[i + 1:i + 2]
            if code == b"Y" and i + 4 <= len(data):
                out += b"\x1b[%d;%dH" % (data[i + 2] - 31, data[i + 3] - 31)
                i += 4
            elif code and code != b"Y":
                if code not in self.CODES:
                    raise AssertionError("not a vt52 sequence: %r" % data[i:i + 8])
                out += self.CODES[code]
                i += 2
            else:
                break
        self.pending = data[i:]
        return bytes(out)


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
        self.screen = TerminalScreen(80, 25)
        self.vt52 = Vt52() if env.get("TERM") == "vt52" else None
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
        if self.vt52:
            chunk = self.vt52.translate(chunk)
        self.stream.feed(self.decoder.decode(chunk))
        return True

    def type(self, keys):
        os.write(self.master, keys)

    def program_pid(self, name):
        """The pid of the shell's child of that name (under_shell)."""
        deadline = time.time() + 10
        while time.time() < deadline:
            out = subprocess.run(["pgrep", "-P", str(self.process.pid), "-x", name],
                                 stdout=subprocess.PIPE, text=True).stdout.split()
            if out:
                return int(out[0])
            time.sleep(0.02)
        raise AssertionError("no %s under the shell" % name)

    def finish(self):
        while self.read(10):
            pass
        self.process.wait(timeout=10)
        # The modes stay with the terminal after its last program has gone.
        self.modes = termios.tcgetattr(self.master)
        os.close(self.master)

    def text(self):
        return "\n".join(self.screen.display)


class EndsClean:
    """What every run must leave on the terminal (PtySession): the shell's
    next output in the terminal's own pen and character set, no cell with
    an attribute or colour anywhere, the main screen, the cursor keys and
    the input mode of the shell."""

    def assert_left_clean(self, session):
        screen = session.screen
        plain = screen.default_char
        after = [y for y, line in enumerate(screen.display) if line.startswith(AFTER)]
        self.assertEqual(len(after), 1, session.text())
        for x in range(len(AFTER)):
            self.assertEqual(screen.buffer[after[0]][x], plain._replace(data=AFTER[x]),
                             "the shell's output at column %d" % x)
        pens = {(y, x) for y in range(25) for x in range(80)
                if screen.buffer[y][x]._replace(data=" ") != plain}
        self.assertEqual(pens, set(), session.text())
        self.assertIsNone(screen.main, "left in the alternate screen")
        self.assertNotIn(1 << 5, screen.mode, "cursor keys left in application mode")
        self.assertFalse(screen.cursor.hidden)
        self.assertEqual(session.modes[3] & (termios.ECHO | termios.ICANON | termios.ISIG),
                         termios.ECHO | termios.ICANON | termios.ISIG)


# What the terminal shows before the run: a terminal without an alternate
# screen loses it.
BEFORE = "$ ls\r\nMAIN.MNU\r\n"


class PicturesOnEveryTerminal(EndsClean, TerminalTest):
    # TERM, colours, how the highlight shows, whether the terminal keeps its
    # own screen (and the lines of BEFORE), and the row where the shell's
    # next output comes: where the cursor was (saved and restored), or the
    # bottom without sc and rc.
    TERMINALS = [
        ("vt100", False, "reverse", False, 2),
        ("vt220", False, "reverse", False, 2),
        ("ansi", True, "reverse", False, 23),
        ("linux", True, "reverse", False, 2),
        ("xterm-256color", True, "reverse", True, 2),
        ("screen-256color", True, "reverse", True, 2),
        ("tmux-256color", True, "reverse", True, 2),
        # Neither reverse nor standout, bold nor underline: marks beside it.
        ("vt52", False, "marks", False, 23),
    ]

    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu(MENU))

    def start(self, term, extra=None):
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": term}
        env.update(extra or {})
        return PtySession(under_shell(os.path.join(self.bin, "velmora"), "MAIN.MNU"), env,
                          self.work, before=BEFORE)

    def differences(self, screen, highlighted, colours, highlight, line_drawn):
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
                if highlight == "marks":
                    if r == 1 + highlighted and c in (1, HIGHLIGHT[highlighted] + 1):
                        char = ">" if c == 1 else "<"
                    reverse = False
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

    def check_pictures(self, term, colours, highlight, own_screen, shell_row, line_drawn=False,
                       extra=None):
        self.last_cell_kept = term == "ansi"
        session = self.start(term, extra)
        for key, highlighted in ((b"", 0), (b"\x1b[B", 1), (b"\x1b[B", 2), (b"\x1b[A", 1)):
            session.type(key)

            def wrong():
                return self.differences(session.screen, highlighted, colours, highlight,
                                        line_drawn)

            feed_until(session, lambda: not wrong(),
                       "the box with menu %d highlighted" % highlighted, wrong=wrong)
        session.type(b"\r")
        session.finish()
        self.assertNotIn(b"$<", session.raw)
        self.assertEqual(session.process.returncode, 0)
        self.assertEqual(self.batch(), HEADER + b"edit %1\r\n")
        # The terminal's own screen back, or a blank one: the shell's lines
        # are gone with the box there.
        lines = [""] * 25
        if own_screen:
            lines[:2] = ["$ ls", "MAIN.MNU"]
        lines[shell_row] = AFTER
        self.assertEqual([line.rstrip() for line in session.screen.display], lines)
        self.assert_left_clean(session)

    def test_every_picture_is_the_box(self):
        for term, colours, highlight, own_screen, shell_row in self.TERMINALS:
            with self.subTest(term=term):
                self.check_pictures(term, colours, highlight, own_screen, shell_row)

    def test_frame_in_the_line_drawing_set_with_its_padding(self):
        # vt220 pads smacs and rmacs; ambiguous characters drawn wide send
        # the frame in that set.
        self.check_pictures("vt220", False, "reverse", False, 2, line_drawn=True,
                            extra={"VELMORA_AMBIGUOUS_WIDTH": "2"})


class EveryEndingAtTheBox(EndsClean, TerminalTest):
    """However a run at the box ends, the box goes as with ESC, and what
    ends the run is said once, after it, where the shell goes on."""

    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu(ENDING_MENU))
        self.batch_path = os.path.join(self.bin, "vlm.bat")

    def end(self, session, how):
        if how == "Ctrl-C":
            session.type(b"\x03")
        elif how.startswith("SIG"):
            os.kill(session.program_pid("velmora"), getattr(signal, how))
        elif how.startswith("a cut"):
            session.type(b"z")
        else:
            os.remove(self.batch_path)
            os.mkdir(self.batch_path)
            session.type(b"a")

    def test_nothing_of_the_box_is_left(self):
        for term in BOX_ENDING_TERMINALS:
            for how, status, message in BOX_ENDINGS:
                with self.subTest(term=term, ending=how):
                    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": term}
                    session = PtySession(under_shell(os.path.join(self.bin, "velmora"),
                                                     "MAIN.MNU"), env, self.work, before=BEFORE)
                    feed_until(session, lambda: "Alpha" in session.text(), "the box")
                    self.end(session, how)
                    session.finish()
                    if os.path.isdir(self.batch_path):
                        os.rmdir(self.batch_path)
                    self.assertEqual(session.process.returncode, status)
                    text = session.text()
                    for drawn in BOX_DRAWN:
                        self.assertNotIn(drawn, text)
                    lines = session.screen.display
                    after = next(y for y, line in enumerate(lines) if line.startswith(AFTER))
                    if message:
                        self.assertEqual(text.count(message), 1, text)
                        said = next(y for y, line in enumerate(lines) if message in line)
                        self.assertLess(said, after, text)
                    self.assert_left_clean(session)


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
        # The box is read while it is shown: the pick takes it away.
        feed_until(session, lambda: "編集する" in session.text() and "┘" in session.text(),
                   "the box")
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
        session.type(b"\r")
        session.finish()
        self.assertIn("編集する".encode("euc_jp"), session.raw)
        self.assertIn("メニュー".encode("euc_jp"), session.raw)
        self.assertNotIn("編集".encode("utf-8"), session.raw)
        self.assertEqual(self.batch(), HEADER + b"edit\r\n")


if __name__ == "__main__":
    unittest.main()
