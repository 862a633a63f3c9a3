# SPDX-License-Identifier: MIT
"""Keys as a terminal delivers them: typed ahead of the program, split by a
slow link, with ALT. On the real program in a real terminal."""

import os
import threading

from harness import HEADER, TerminalTest, wait_until

MENU = [b"*a one", b"echo one", b"*b two", b"echo two", b"*c three", b"echo three"]


class TypeAhead(TerminalTest):
    def test_keys_typed_before_the_start_are_read_in_order(self):
        self.write("MAIN.MNU", self.menu(MENU))
        gate = os.path.join(self.work, "gate")
        os.mkfifo(gate)
        self.term.run("cat gate; velmora MAIN.MNU; echo status=$?")
        # Typed while the command before it still runs, in the shell's own
        # terminal mode, and there as one whole line before velmora starts.
        self.term.wait_for_process("cat")
        self.term.keys("Down", "Down", "Up", "Down", "Down", "Enter")
        wait_until(lambda: self.term.pending_input() >= 16, "the keys at the terminal")
        os.close(os.open(gate, os.O_WRONLY))
        self.term.wait_for_text("status=0")
        self.assertEqual(self.batch(), HEADER + b"echo three\r\n")
        self.assert_terminal_normal()

    def test_keys_typed_while_the_menu_file_is_read_wait_for_the_box(self):
        fifo = os.path.join(self.work, "F.MNU")
        os.mkfifo(fifo)
        self.term.run("velmora F.MNU; echo status=$?")
        # The keys must come while velmora waits for the file, or the test
        # shows nothing about keys typed during the read.
        self.term.wait_for_process("velmora", sleeping=True, timeout=20)
        self.term.keys("Down", "Enter")
        wait_until(lambda: self.term.pending_input() >= 4, "the keys at the terminal")
        def write_menu():
            with open(fifo, "wb") as f:
                f.write(self.menu(MENU))
        writer = threading.Thread(target=write_menu)
        writer.start()
        self.term.wait_for_text("status=0")
        writer.join()
        self.assertEqual(self.batch(), HEADER + b"echo two\r\n")


class SlowLink(TerminalTest):
    def show_box(self, prefix=""):
        self.write("MAIN.MNU", self.menu(MENU))
        self.term.clear()
        self.term.run(prefix + "velmora MAIN.MNU; echo status=$?")
        self.term.wait_for_text(" A one")

    def highlighted(self):
        for line in self.term.screen(attributes=True).split("\n"):
            if "\x1b[7m" in line:
                for title in (" A one", " B two", " C three"):
                    if title in line:
                        return title.strip()
        return None

    def send_split(self, first, pause, rest):
        """ESC, then the rest of the sequence `pause` seconds later: tmux
        waits between the two within one command queue."""
        self.term.tmux("send-keys", first, ";", "run-shell", "sleep %s" % pause, ";",
                       "send-keys", "-l", rest)

    def test_a_cursor_key_split_by_the_link_moves_the_highlight(self):
        for prefix, pause in (("ESCDELAY=300 ", 0.1), ("", 0.02)):
            with self.subTest(escdelay=prefix, pause=pause):
                self.show_box(prefix)
                self.assertEqual(self.highlighted(), "A one")
                self.send_split("Escape", pause, "[B")
                wait_until(lambda: self.highlighted() == "B two", "B highlighted")
                self.assertEqual(self.highlighted(), "B two", self.term.screen())
                self.term.keys("Enter")
                screen = self.term.wait_for_text("status=0")
                self.assertNotIn("[B", screen)
                self.assertEqual(self.batch(), HEADER + b"echo two\r\n")

    def test_a_lone_escape_still_cancels(self):
        for prefix in ("ESCDELAY=300 ", "", "ESCDELAY=0 "):
            with self.subTest(escdelay=prefix):
                self.show_box(prefix)
                self.term.keys("Escape")
                self.term.wait_for_text("status=0")
                self.assertEqual(self.batch(), HEADER)
                self.assert_terminal_normal()

    def test_alt_and_a_key_is_the_key_and_never_cancels(self):
        # The bytes of each, in one go as the terminal sends them: ALT puts
        # ESC before the key, before a cursor key's own ESC too (rxvt).
        cases = (
            ("Alt+C", ["1b", "63"], "echo three"),
            ("Alt+Enter", ["1b", "0d"], "echo one"),
            ("Alt+Down, Enter", ["1b", "1b", "5b", "42", "0d"], "echo two"),
            ("Alt+Down, Alt+Enter", ["1b", "1b", "5b", "42", "1b", "0d"], "echo two"),
        )
        for name, sent, picked in cases:
            with self.subTest(keys=name):
                self.show_box()
                self.term.tmux("send-keys", "-H", *sent)
                self.term.wait_for_text("status=0")
                self.assertEqual(self.batch(), HEADER + picked.encode() + b"\r\n")
