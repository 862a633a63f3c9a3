# SPDX-License-Identifier: MIT
"""Every way a run can be ended from outside, on the real program in a
real terminal: STOP, SIGTERM and SIGHUP at any moment, also while a file
waits or never ends; every other signal that would end the process; every
ending at the box, on every terminal type. Each leaves the terminal usable,
with nothing of the box on it."""

import os
import signal

from harness import (AFTER, BOX_DRAWN, BOX_ENDING_TERMINALS, BOX_ENDINGS, ENDING_MENU,
                     ENDING_SIGNALS, HEADER, TerminalTest, wait_until)

# How each request to end is sent, and the status the shell sees.
ENDINGS = [("Ctrl-C", 255), (signal.SIGTERM, 143), (signal.SIGHUP, 129)]


class EndingTest(TerminalTest):
    def start(self, command, waits):
        """Runs the command and returns the pid of its velmora once it has
        taken the signals that end a run (and, when `waits`, sleeps in a
        call that waits)."""
        self.term.run(command + "; echo status=$?")
        return self.term.wait_for_process("velmora", caught=ENDING_SIGNALS, sleeping=waits)

    def end(self, pid, how):
        if how == "Ctrl-C":
            self.term.keys("C-c")
        else:
            os.kill(int(pid), how)

    def assert_ends(self, command, waits, cleanup=None):
        for how, status in ENDINGS:
            with self.subTest(command=command, ending=str(how)):
                pid = self.start(command, waits)
                self.end(pid, how)
                # A run that hangs on instead of ending never shows it.
                self.term.wait_for_text("status=%d" % status, timeout=20)
                self.assert_terminal_normal()
                if cleanup:
                    cleanup()
                self.term.clear()


class EveryEndingAtTheBox(TerminalTest):
    """However a run at the box ends, on every terminal type, the box goes
    as with ESC (with the alternate screen, or blanked where there is none),
    what ends the run is said once, after it, and the shell goes on in its
    own pen, character set and modes."""

    def end(self, how, batch):
        if how == "Ctrl-C":
            self.term.keys("C-c")
        elif how.startswith("SIG"):
            os.kill(int(self.term.child_of_shell("velmora")), getattr(signal, how))
        elif how.startswith("a cut"):
            self.term.type("z")
        else:
            os.remove(batch)
            os.mkdir(batch)
            self.term.type("a")

    def test_nothing_of_the_box_is_left(self):
        self.write("MAIN.MNU", self.menu(ENDING_MENU))
        batch = os.path.join(self.bin, "vlm.bat")
        for term in BOX_ENDING_TERMINALS:
            for how, status, message in BOX_ENDINGS:
                with self.subTest(term=term, ending=how):
                    self.term.clear()
                    self.term.run("TERM=%s velmora MAIN.MNU; echo status=$?; echo %s" %
                                  (term, AFTER))
                    self.term.wait_for_text(" A Alpha")
                    self.end(how, batch)
                    self.term.wait_for_text("status=%d" % status)
                    if os.path.isdir(batch):
                        os.rmdir(batch)
                    self.term.wait_for_text(AFTER)
                    self.assert_terminal_normal()
                    self.assertEqual(self.term.tmux("display-message", "-p", "#{keypad_flag}")
                                     .stdout.strip(), "0")
                    screen = self.term.screen()
                    for drawn in BOX_DRAWN:
                        self.assertNotIn(drawn, screen)
                    if message:
                        self.assertEqual(screen.count(message), 1, screen)
                    # No cell with an attribute or a colour, the shell's
                    # output included, and its letters as typed.
                    styled = self.term.screen(attributes=True)
                    self.assertNotIn("\x1b[", styled, styled)
                    self.assertIn("\n" + AFTER + "\n", "\n" + screen)


class EndlessInput(EndingTest):
    def test_a_character_device_without_end(self):
        self.assert_ends("velmora /dev/zero", waits=False)
        self.assertEqual(self.batch(), HEADER)

    def test_a_fifo_menu_file_nobody_writes(self):
        os.mkfifo(os.path.join(self.work, "F.MNU"))
        self.assert_ends("velmora F.MNU", waits=True)
        self.assertEqual(self.batch(), HEADER)

    def test_a_fifo_whose_writer_never_stops(self):
        os.mkfifo(os.path.join(self.work, "F.MNU"))
        # LF ends no line: one line without end. The writer dies of SIGPIPE
        # once velmora has gone.
        self.assert_ends("yes '*a one' > F.MNU & velmora F.MNU", waits=False)

    def test_a_fifo_vlm_bat(self):
        os.mkfifo(os.path.join(self.bin, "vlm.bat"))
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        self.assert_ends("velmora MAIN.MNU", waits=True)
        self.assert_ends("velmora", waits=True)

    def test_the_terminal_as_menu_file(self):
        # Read as the shell's terminal reads: Ctrl-C is STOP, not menu text.
        self.assert_ends("velmora /dev/tty", waits=True)
        # Ctrl-D twice ends what was typed, and it is the menu file.
        self.term.run("velmora /dev/tty; echo status=$?")
        self.term.wait_for(lambda s: self.term.child_of_shell("velmora") != "")
        self.term.type("*a one")
        self.term.keys("C-d", "C-d")
        self.term.wait_for_text(" A one")
        self.term.keys("Escape")
        self.term.wait_for_text("status=0")
        self.assert_terminal_normal()


class ReportNobodyReads(EndingTest):
    def test_a_full_pipe_on_standard_output(self):
        fifo = os.path.join(self.work, "out.fifo")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            try:
                while True:
                    os.write(writer, b"x" * 4096)
            except BlockingIOError:
                pass
            os.close(writer)
            # The message is shown, then the report waits for room for ever.
            self.assert_ends("velmora NONE.MNU > out.fifo", waits=True)
        finally:
            os.close(reader)


class OtherSignalsAtTheBox(TerminalTest):
    def test_the_terminal_is_put_back_and_the_process_dies_by_the_signal(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        for sig in (signal.SIGUSR1, signal.SIGALRM, signal.SIGUSR2, signal.SIGVTALRM,
                    signal.SIGRTMIN + 2):
            with self.subTest(signal=int(sig)):
                self.term.run("velmora MAIN.MNU; echo status=$?")
                self.term.wait_for_text(" A one")
                self.assertTrue(self.term.alternate_screen())
                os.kill(int(self.term.child_of_shell("velmora")), sig)
                screen = self.term.wait_for_text("status=%d" % (128 + sig))
                self.assertIn("$ velmora MAIN.MNU; echo status=", screen)
                self.assertNotIn(" A one", screen)
                self.assert_terminal_normal()
                self.assertEqual(self.batch(), HEADER)
                self.term.clear()


class TerminalClosedDuringEndlessInput(EndingTest):
    def test_the_run_ends_instead_of_spinning_as_an_orphan(self):
        pid = self.start("velmora /dev/zero", waits=False)
        self.term.tmux("kill-server", check=False)
        wait_until(lambda: not os.path.exists("/proc/" + pid), "the run to end with its terminal")
        self.assertEqual(self.batch(), HEADER)


class SignalIgnoredFromTheStart(TerminalTest):
    def test_it_stays_ignored(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        # An ignored signal stays ignored in the shell's children.
        self.term.run("trap '' USR1; velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text(" A one")
        os.kill(int(self.term.child_of_shell("velmora")), signal.SIGUSR1)
        self.term.type("a")
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo one\r\n")
