# SPDX-License-Identifier: MIT
"""Hostile menu files and every way a run can end, on the real program:
no crash, a clear end, the terminal usable, vlm.bat holding the pick or
nothing to run after "shift"."""

import glob
import os
import pty
import random
import resource
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import BIN, HEADER, TerminalTest, wait_until


def run_detached(directory, *args, env=None):
    """Runs the program with no controlling terminal."""
    return subprocess.run([os.path.join(directory, "velmora")] + list(args), cwd=directory,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=60,
                          env=env)


def run_in_pty(directory, args, keys=b"\x1b", rows=25, columns=80, env=None):
    """Runs the program in a fresh pseudo-terminal with keys typed ahead,
    `env` added to the environment; returns its exit status and what it
    wrote to the terminal."""
    pid, fd = pty.fork()
    if pid == 0:
        # The child must never return into the test runner: a failed exec
        # ends it with 127, which the caller's status check then sees.
        try:
            os.chdir(directory)
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = "C.UTF-8"
            os.environ.update(env or {})
            os.execv(os.path.join(directory, "velmora"), ["velmora"] + args)
        finally:
            os._exit(127)
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    os.write(fd, keys)
    output = b""
    while True:
        ready, _, _ = select.select([fd], [], [], 10)
        if not ready:
            os.kill(pid, signal.SIGKILL)
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), output


class Detached(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlm-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        shutil.copy2(os.path.join(BIN, "velmora"), self.dir)


    def menu_file(self, data):
        with open(os.path.join(self.dir, "MAIN.MNU"), "wb") as f:
            f.write(data)

    def batch(self):
        with open(os.path.join(self.dir, "vlm.bat"), "rb") as f:
            return f.read()


class HostileMenuFiles(Detached):
    def test_files_read_whole_without_a_crash(self):
        random.seed(7)
        lone_leads = b"".join(bytes([random.choice([0x00, 0x81, 0x9F, 0xE0, 0xFC, 0x0A, 0x0D])]) +
                              random.choice([b"*", b"#", b";", b"x", b""]) for _ in range(3000))
        cases = {
            "only 1Ah": b"\x1a",
            "empty": b"",
            "10 MB without a CR": b"echo " + b"x" * (10 * 1024 * 1024),
            "NUL bytes": b"\x00" * 5000 + b"\r*\x00\x00\r#\x00\r\x00\r",
            "lone lead bytes everywhere": b"*\x81\x81\r#\x81\r*a\x81\rx\x81\r" + lone_leads,
        }
        for name, data in cases.items():
            self.menu_file(data)
            result = run_detached(self.dir, "MAIN.MNU")
            # The whole file is read; only then is the missing terminal found.
            self.assertEqual(result.returncode, 1, name + ": " + result.stderr.decode("utf-8", "replace"))
            self.assertIn(b"terminal", result.stderr, name)
            self.assertEqual(self.batch(), HEADER, name)

    def test_a_million_menu_headers_overflow_the_heap(self):
        self.menu_file(b"*\r\n" * 1000000)
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        started = time.time()
        result = run_detached(self.dir, "MAIN.MNU")
        elapsed = time.time() - started
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertEqual(result.returncode, 203)
        self.assertIn("Runtime error 203".encode(), result.stdout)
        self.assertEqual(self.batch(), HEADER)
        # Figures for the record; benchmarks measure them.
        print("\n  a million headers: %.2f s, peak %d KB (runner peak before %d KB)" %
              (elapsed, peak, before))

    def test_sixty_one_commands_in_the_root_are_dropped(self):
        self.menu_file(b"".join(b"echo %d\r\n" % i for i in range(100)) + b"*a one\r\necho one\r\n")
        status, _ = run_in_pty(self.dir, ["MAIN.MNU"], keys=b"a")
        self.assertEqual(status, 0)
        self.assertEqual(self.batch(), HEADER + b"echo one\r\n")


class ManyRuns(Detached):
    def test_a_thousand_runs_leave_nothing_behind(self):
        self.menu_file(b"#h\r\n*a one\r\necho one\r\n*b two\r\necho two\r\n")
        # A temporary directory of the runs' own: the machine's /tmp also
        # holds what other test suites leave there for minutes.
        temporary = tempfile.mkdtemp(prefix="vlm-tmp-")
        self.addCleanup(shutil.rmtree, temporary, ignore_errors=True)
        env = {"TMPDIR": temporary}
        descriptors = len(os.listdir("/proc/self/fd"))
        for i in range(1000):
            if i % 2:
                status, _ = run_in_pty(self.dir, ["MAIN.MNU"], keys=b"\x1b[B\r", env=env)
                self.assertEqual(status, 0)
            else:
                result = run_detached(self.dir, env=dict(os.environ, **env))
                self.assertEqual(result.returncode, 0)
        self.assertEqual(self.batch(), HEADER + b"echo two\r\n")  # the last run picked
        self.assertEqual(len(os.listdir("/proc/self/fd")), descriptors)
        self.assertEqual(os.listdir(temporary), [])
        running = subprocess.run(["pgrep", "-f", os.path.join(self.dir, "velmora")],
                                 stdout=subprocess.PIPE, text=True).stdout
        self.assertEqual(running, "")
        self.assertEqual(sorted(os.listdir(self.dir)), ["MAIN.MNU", "velmora", "vlm.bat"])


class TerminalClosedUnderTheBox(TerminalTest):
    def test_the_run_ends_and_runs_nothing(self):
        self.write("MAIN.MNU", self.menu([b"*a one", b"echo one"]))
        with open(os.path.join(self.bin, "vlm.bat"), "wb") as f:
            f.write(HEADER + b"echo old\r\n")
        self.term.run("velmora MAIN.MNU")
        self.term.wait_for_text(" A one")
        pid = self.term.child_of_shell("velmora")
        self.assertTrue(pid)
        self.term.tmux("kill-server", check=False)
        wait_until(lambda: not os.path.exists("/proc/" + pid), "the run to end with its terminal")
        self.assertEqual(self.batch(), HEADER)


if __name__ == "__main__":
    unittest.main()
