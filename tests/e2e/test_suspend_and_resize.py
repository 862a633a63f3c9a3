# SPDX-License-Identifier: MIT
"""What happens to a run from outside besides its ending: suspended with
Ctrl-Z and continued, stopped and continued, its terminal resized, its
terminal gone without a SIGHUP. Read on the real terminal throughout."""

import os
import signal
import subprocess

from harness import ENDING_SIGNALS, HEADER, TerminalTest, bytes_read, process_status, wait_until

MENU = [b"*a one", b"echo one", b"*b two", b"echo two", b"*c three", b"echo three"]


def stopped(pid):
    return process_status(pid).get("State", "").startswith("T")


def sleeping(pid):
    return process_status(pid).get("State", "").startswith("S")


class JobControl(TerminalTest):
    def flag(self, name):
        return self.term.tmux("display-message", "-p", "#{%s}" % name).stdout.strip()

    def tty_modes(self):
        out = subprocess.run(["stty", "-a", "-F", self.term.tty()], stdout=subprocess.PIPE,
                             text=True).stdout
        return set(out.replace(";", " ").split())

    def assert_given_back(self):
        """The terminal as the shell wants it while the run is stopped."""
        self.assertFalse(self.term.alternate_screen())
        self.assertEqual(self.flag("cursor_flag"), "1")
        self.assertEqual(self.flag("keypad_flag"), "0")
        modes = self.tty_modes()
        for mode in ("echo", "icanon", "icrnl"):
            self.assertIn(mode, modes)

    def start(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text(" A one")
        return self.term.child_of_shell("velmora")

    def test_ctrl_z_gives_the_terminal_back_and_sigcont_the_box(self):
        # Without job control in the shell the run keeps the terminal's
        # foreground, so that kill -CONT alone brings it back.
        self.term.run("set +m")
        pid = self.start()
        self.term.keys("C-z")
        wait_until(lambda: stopped(pid), "the process to stop")
        self.assert_given_back()
        os.kill(int(pid), signal.SIGCONT)
        self.term.wait_for(lambda s: " A one" in s and self.term.alternate_screen(),
                           what="the box back")
        self.term.type("b")
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo two\r\n")
        self.assert_terminal_normal()

    def test_the_shell_suspends_it_and_fg_brings_it_back(self):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text(" A one")
        self.term.keys("C-z")
        self.term.wait_for_text("Stopped")
        self.assertEqual(self.flag("keypad_flag"), "0")
        self.assertFalse(self.term.alternate_screen())
        self.term.run("fg")
        self.term.wait_for(lambda s: " A one" in s and self.term.alternate_screen(),
                           what="the box back")
        self.term.keys("Down", "Enter")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"echo two\r\n")
        self.assert_terminal_normal()

    def test_without_an_alternate_screen_the_box_goes_while_stopped(self):
        self.write("MAIN.MNU", self.menu(MENU))
        for term in ("vt100", "vt220", "linux", "ansi"):
            with self.subTest(term=term):
                self.term.clear()
                self.term.run("TERM=%s velmora MAIN.MNU" % term)
                self.term.wait_for_text(" A one")
                self.term.keys("C-z")
                screen = self.term.wait_for_text("Stopped")
                for drawn in ("one", "two", "│", "─"):
                    self.assertNotIn(drawn, screen)
                self.assertEqual(self.flag("keypad_flag"), "0")
                self.term.run("fg")
                self.term.wait_for_text(" C three")
                self.term.type("b")
                self.term.wait_idle()
                self.assertNotIn(" A one", self.term.screen())
                self.assertEqual(self.batch(), HEADER + b"echo two\r\n")

    def test_under_vlm_the_whole_job_stops_and_fg_goes_on_with_the_pick(self):
        self.prime_session()
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.run("vlm MAIN.MNU")
        self.term.wait_for_text(" A one")
        self.term.keys("C-z")
        self.term.wait_for_text("Stopped")
        self.assertFalse(self.term.alternate_screen())
        self.term.run("fg")
        self.term.wait_for(lambda s: " A one" in s and self.term.alternate_screen(),
                           what="the box back")
        self.term.type("b")
        self.term.wait_idle()
        self.assertEqual(self.term.last_status(), 0)
        self.assertIn("two", self.term.screen())
        self.assertEqual(self.session_batch(), HEADER + b"echo two\r\n")

    def test_a_stop_from_outside_is_followed_by_the_whole_box_and_keys_typed_meanwhile(self):
        self.term.run("set +m")
        pid = self.start()
        os.kill(int(pid), signal.SIGSTOP)
        wait_until(lambda: stopped(pid), "the process to stop")
        # What others write over the box meanwhile, and a key typed.
        with open(self.term.tty(), "w") as tty:
            tty.write("\x1b[H\x1b[2JSCRIBBLE")
        self.term.wait_for_text("SCRIBBLE")
        self.term.keys("Down")
        os.kill(int(pid), signal.SIGCONT)
        self.term.wait_for(lambda s: " A one" in s and "SCRIBBLE" not in s, what="the box drawn whole")
        screen = self.term.screen(attributes=True)
        self.assertTrue(any("\x1b[7m" in line and "B two" in line for line in screen.split("\n")),
                        screen)
        self.term.keys("Enter")
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo two\r\n")


class Resize(TerminalTest):
    width = 100
    height = 31

    def menus(self, n):
        lines = []
        for i in range(n):
            lines += [b"*" + bytes([ord("a") + i]) + b" Menu %02d" % (i + 1), b"echo %d" % (i + 1)]
        return self.menu(lines)

    def resize(self, width, height):
        self.term.tmux("resize-window", "-x", str(width), "-y", str(height))

    def highlighted(self):
        for line in self.term.screen(attributes=True).split("\n"):
            if "\x1b[7m" in line and "Menu " in line:
                return line[line.index("Menu ") + 5:][:2]
        return None

    def frame_edges(self, screen):
        lines = screen.split("\n")
        return (any("\u256d" in line for line in lines), any("\u2570" in line for line in lines))

    def test_a_smaller_terminal_gets_the_box_in_the_mode_that_fits(self):
        self.write("MAIN.MNU", self.menus(25))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text("Menu 25")
        for _ in range(23):
            self.term.keys("Down")
        wait_until(lambda: self.highlighted() == "24", "the 24th highlighted")

        self.resize(100, 26)
        self.term.wait_for(lambda s: self.frame_edges(s) == (True, True) and
                           self.highlighted() == "24", what="the box for 25 rows")
        self.term.keys("Up")
        wait_until(lambda: self.highlighted() == "23", "the highlight moved in view")

        # Too small for any mode: one line asks for room, keys but ESC wait.
        self.resize(70, 15)
        self.term.wait_for_text("The terminal is 70x15; the menu needs 80x20.")
        pid = self.term.child_of_shell("velmora")
        before = bytes_read(pid)
        self.term.keys("Down", "Enter")
        # Both keys (four bytes) read, and velmora waiting again, or gone.
        wait_until(lambda: bytes_read(pid) is None or
                   (bytes_read(pid) >= before + 4 and sleeping(pid)), "velmora to take the keys")
        self.assertIsNotNone(self.term.child_of_shell("velmora") or None)
        self.resize(100, 26)
        self.term.wait_for(lambda s: self.frame_edges(s) == (True, True) and
                           self.highlighted() == "23", what="the box again")
        self.term.keys("Enter")
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo 23\r\n")

    def test_a_list_scrolled_to_its_end_grows_with_the_terminal(self):
        # 40 menus, the last highlighted at 25 rows (20 to 40 shown); at 31
        # rows the list shows as many as fit, up to the last one.
        lines = []
        for i in range(1, 41):
            lines += [b"*k Menu %02d" % i, b"echo %d" % i]
        self.write("MAIN.MNU", self.menu(lines))
        self.resize(80, 25)
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text("Menu 01")
        for _ in range(39):
            self.term.keys("Down")
        wait_until(lambda: self.highlighted() == "40", "the 40th highlighted")
        self.resize(80, 31)
        self.term.wait_for(lambda s: "Menu 14" in s and self.frame_edges(s) == (True, True),
                           what="the list grown")
        screen = self.term.screen()
        shown = [n for n in range(1, 41) if "Menu %02d" % n in screen]
        self.assertEqual(shown, list(range(14, 41)), screen)
        self.assertEqual(self.highlighted(), "40")
        self.term.keys("Enter")
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo 40\r\n")

    def test_the_notice_fits_the_width_with_its_way_out(self):
        self.write("MAIN.MNU", self.menus(3))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text("Menu 03")
        for width, notice in ((79, "The terminal is 79x10; the menu needs 80x20. ESC cancels."),
                              (40, "The menu needs 80x20. ESC cancels."),
                              (30, "Needs 80x20. ESC cancels."),
                              (12, "ESC cancels."),
                              (8, "ESC")):
            with self.subTest(width=width):
                self.resize(width, 10)
                self.term.wait_for(lambda s: s.split("\n")[0].rstrip() == notice,
                                   what="the notice at %d columns" % width)
                self.assertEqual(self.term.lines()[1].strip(), "")
        self.term.keys("Escape")
        self.resize(100, 31)
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER)

    def test_escape_still_cancels_while_the_terminal_is_too_small(self):
        self.write("MAIN.MNU", self.menus(3))
        self.term.run("velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text("Menu 03")
        self.resize(60, 10)
        self.term.wait_for_text("The terminal is 60x10")
        self.term.keys("Escape")
        self.resize(100, 31)
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER)
        self.assert_terminal_normal()


class HangUpWithoutSighup(TerminalTest):
    """A parent that ignores SIGHUP: nothing passes it on, and the run must
    notice the terminal's end by itself."""

    def assert_ends_with_the_terminal(self, command, waits):
        status = os.path.join(self.work, "status.txt")
        self.term.run("bash -c 'trap : HUP; %s; echo $? > %s'" % (command, status))
        self.term.wait_for_process("velmora", caught=ENDING_SIGNALS, sleeping=waits)
        self.term.tmux("kill-server", check=False)
        wait_until(lambda: os.path.exists(status) and os.path.getsize(status) > 0,
                   "the run to end", timeout=15)
        with open(status) as f:
            self.assertEqual(f.read().strip(), "129")
        self.assertEqual(self.batch(), HEADER)

    def test_an_endless_menu_file(self):
        self.assert_ends_with_the_terminal("velmora /dev/zero", waits=False)

    def test_a_fifo_nobody_writes(self):
        os.mkfifo(os.path.join(self.work, "F.MNU"))
        self.assert_ends_with_the_terminal("velmora F.MNU", waits=True)


class OneCaretC(TerminalTest):
    """The terminal echoes a typed Ctrl-C itself while it is in the shell's
    mode; the break's own ^C is then not written a second time."""

    def test_ctrl_c_before_the_box_shows_one_caret_c(self):
        os.mkfifo(os.path.join(self.work, "F.MNU"))
        for command, waits, how in (("velmora /dev/zero", False, "typed"),
                                    ("velmora F.MNU", True, "typed"),
                                    ("velmora F.MNU", True, "sent")):
            with self.subTest(command=command, how=how):
                self.term.clear()
                self.term.run(command + "; echo status=$?")
                pid = self.term.wait_for_process("velmora", caught=ENDING_SIGNALS,
                                                 sleeping=waits)
                if how == "typed":
                    self.term.keys("C-c")
                else:
                    os.kill(int(pid), signal.SIGINT)
                screen = self.term.wait_for_text("status=255")
                self.assertEqual(screen.count("^C"), 1, screen)
                self.assert_terminal_normal()
