# SPDX-License-Identifier: MIT
"""The batch interpreter `vlm`: hand-written batch files and a stand-in for
velmora that rewrites vlm.bat the way velmora does."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from harness import BIN, HEADER, Terminal, private_directory, read_file, session_dir, signal_mask

# Writes vlm.bat into the session directory vlm names, as velmora does:
# from byte 0, the header lines, then (with a menu file) the menu's lines as
# they stand in the file.
STAND_IN_VELMORA = r"""#!/bin/sh
dir=$(dirname "$0")
echo "velmora $*" >> "$dir/calls.log"
{
  printf '@echo off\r\nvelmora %%1\r\nshift\r\n'
  if [ -n "$1" ]; then cat "$1" || exit 2; fi
} > "/proc/self/fd/$VELMORA_SESSION/vlm.bat"
"""


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


class InterpreterTest(unittest.TestCase):
    """A temporary bin directory holding a copy of vlm (and, when asked,
    the stand-in velmora) and a work directory to run in."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlm-interp-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.bin = os.path.join(self.dir, "bin")
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.bin)
        os.mkdir(self.work)
        shutil.copy2(os.path.join(BIN, "vlm"), os.path.join(self.bin, "vlm"))
        self.vlm = os.path.join(self.bin, "vlm")
        self.runtime = private_directory(os.path.join(self.dir, "run"))
        # Run without a terminal, vlm keys its session so.
        self.session_batch_path = os.path.join(session_dir(self.runtime, ""), "vlm.bat")


    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.work, "LANG": "C.UTF-8",
               "XDG_RUNTIME_DIR": self.runtime}
        env.update(extra)
        return env

    def write(self, path, data):
        path = os.path.join(self.work, path)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, path):
        with open(os.path.join(self.work, path), "rb") as f:
            return f.read()

    def install_velmora(self):
        path = os.path.join(self.bin, "velmora")
        with open(path, "w") as f:
            f.write(STAND_IN_VELMORA)
        os.chmod(path, 0o755)

    def calls(self):
        path = os.path.join(self.bin, "calls.log")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().splitlines()

    def vlm_run(self, *args, env=None):
        return subprocess.run([self.vlm] + list(args), cwd=self.work,
                              env=env or self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=30)

    def batch(self, content, *args):
        self.write("t.bat", content)
        return self.vlm_run("--batch", "t.bat", *args)

    def out_lines(self, result):
        return result.stdout.decode("utf-8", "surrogateescape").split("\n")[:-1]


class Echo(InterpreterTest):
    def test_echo_starts_on_and_at_sign_hides_a_line(self):
        result = self.batch(crlf(
            b"echo one",
            b"@echo two",
            b"",
            b":label",
            b"rem note",
            b"ECHO OFF",
            b"echo three",
            b"Echo On",
            b"@echo.",
            b"echo",
            b"@echo off",
            b"echo",
        ))
        self.assertEqual(self.out_lines(result), [
            "echo one", "one",
            "two",
            "rem note",
            "ECHO OFF",
            "three",
            "",
            "echo", "ECHO is on",
            "ECHO is off",
        ])
        self.assertEqual(result.returncode, 0)

    def test_shown_line_is_the_expanded_one(self):
        result = self.batch(crlf(b"echo %1 100%%"), b"arg")
        self.assertEqual(self.out_lines(result), ["echo arg 100%", "arg 100%"])

    def test_echo_with_a_redirection_writes_the_file(self):
        result = self.batch(crlf(b"@echo off", b"echo hello > out.txt", b"echo.>>out.txt"))
        self.assertEqual(result.stdout, b"")
        self.assertEqual(self.read("out.txt"), b"hello\n\n")


class Arguments(InterpreterTest):
    def test_percent_forms_and_shift(self):
        result = self.batch(crlf(
            b"@echo off",
            b"echo [%0] [%1] [%2] [%3]",
            b"shift",
            b"echo [%0] [%1] [%2] [%3]",
            b"SHIFT",
            b"shift",
            b"echo [%0] [%1]",
            b"echo [%HOME%] [%home%] [%NOT_SET%] 50%% 50%",
        ), b"first", b"second")
        self.assertEqual(self.out_lines(result), [
            "[t.bat] [first] [second] []",
            "[first] [second] [] []",
            "[] []",
            "[%s] [%s] [] 50%% 50%%" % (self.work, self.work),
        ])

    def test_shift_jis_lines_meet_utf8_arguments(self):
        result = self.batch(
            crlf(b"@echo off", "echo 日本 %1".encode("cp932"), b"echo \x85\x40 kept"),
            "レポート.txt".encode("utf-8"))
        self.assertEqual(result.stdout, "日本 レポート.txt\n".encode("utf-8") + b"\x85\x40 kept\n")


class Environment(InterpreterTest):
    def test_cd_and_set_last_for_the_following_lines(self):
        os.mkdir(os.path.join(self.work, "sub"))
        result = self.batch(crlf(
            b"@echo off",
            b"cd sub",
            b"pwd > ../where.txt",
            b"cd",
            b"set greeting=hello there",
            b"echo $GREETING > ../sh.txt",
            b"echo %Greeting%",
            b"set GREETING=",
            b"echo [$GREETING] >> ../sh.txt",
            b"chdir ..",
            b"pwd >> where.txt",
        ))
        self.assertEqual(self.out_lines(result), [os.path.join(self.work, "sub"), "hello there"])
        self.assertEqual(self.read("where.txt").decode(),
                         os.path.join(self.work, "sub") + "\n" + self.work + "\n")
        self.assertEqual(self.read("sh.txt"), b"hello there\n[]\n")
        self.assertEqual(result.returncode, 0)

    def test_set_alone_lists_the_environment(self):
        result = self.batch(crlf(b"@set"))
        lines = self.out_lines(result)
        self.assertIn("HOME=" + self.work, lines)
        self.assertIn("LANG=C.UTF-8", lines)
        self.assertIn("PATH=/usr/bin:/bin", lines)  # as given: vlm changes no PATH

    def test_a_directory_that_is_not_there(self):
        result = self.batch(crlf(b"@echo off", b"cd nowhere", b"echo still here", b"pwd"))
        self.assertIn(b"Invalid directory", result.stderr)
        self.assertEqual(self.out_lines(result), ["still here", self.work])
        self.assertEqual(result.returncode, 0)  # pwd ran last

        result = self.batch(crlf(b"@echo off", b"cd nowhere"))
        self.assertEqual(result.returncode, 1)

    def test_a_shell_line_starting_with_cd_does_not_last(self):
        os.mkdir(os.path.join(self.work, "sub"))
        result = self.batch(crlf(b"@echo off", b"cd sub && pwd", b"pwd"))
        self.assertEqual(self.out_lines(result), [os.path.join(self.work, "sub"), self.work])


class ExitStatus(InterpreterTest):
    def test_status_of_the_last_command(self):
        cases = [
            (crlf(b"@echo off", b"exit 3"), 3),
            (crlf(b"exit 3", b"true"), 0),
            (crlf(b"false", b"echo.done", b"rem"), 1),   # our own commands keep it
            (crlf(b"false", b"echo done"), 0),            # echo with text is the shell's
            (crlf(b"@echo off"), 0),
            (b"", 0),
            (crlf(b"kill -TERM $$"), 128 + signal.SIGTERM),
            (crlf(b"set broken"), 1),
        ]
        for content, status in cases:
            with self.subTest(content=content):
                self.assertEqual(self.batch(content).returncode, status)

    def test_a_failed_velmora_line_ends_the_batch_with_its_code(self):
        # What follows it was not written for this run.
        with open(os.path.join(self.bin, "velmora"), "w") as f:
            f.write("#!/bin/sh\nexit ${1:-0}\n")
        os.chmod(os.path.join(self.bin, "velmora"), 0o755)
        cases = [
            (b"velmora 3", 3, []),
            (b"@velmora 150", 150, []),
            (b"VELMORA 3", 3, []),  # vlm's own line, in any case, as under DOS
            (b"velmora", 0, ["after"]),
            (b"echo velmora 3", 0, ["velmora 3", "after"]),
        ]
        for line, status, output in cases:
            with self.subTest(line=line):
                result = self.batch(crlf(b"@echo off", line, b"echo after"))
                self.assertEqual(result.returncode, status)
                self.assertEqual(self.out_lines(result), output)

    def test_goto(self):
        result = self.batch(crlf(
            b"@echo off",
            b"goto :Later",
            b"echo skipped",
            b":later",
            b"echo after the label",
            b"goto nowhere",
            b"echo not reached",
        ))
        self.assertEqual(self.out_lines(result), ["after the label"])
        self.assertIn(b"Label not found", result.stderr)
        self.assertEqual(result.returncode, 1)

    def test_lines_that_would_run_only_in_part_are_not_run(self):
        # Running the first part of a command could do something else.
        cases = [
            (b"echo " + b"x" * 5000 + b" > cut.txt", b"Line too long"),
            (b"echo first > cut.txt\0 more", b"Line holds a zero byte"),
        ]
        for line, message in cases:
            with self.subTest(message=message):
                result = self.batch(crlf(b"@echo off", line, b"echo.next"))
                self.assertEqual(self.out_lines(result), ["next"])
                self.assertIn(message, result.stderr)
                self.assertEqual(result.returncode, 1)  # our own echo keeps it
                self.assertFalse(os.path.exists(os.path.join(self.work, "cut.txt")))

    def test_a_batch_file_that_goes_away(self):
        result = self.batch(crlf(b"@echo off", b"rm t.bat", b"echo never"))
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"Batch file missing", result.stderr)
        self.assertEqual(result.returncode, 1)

    def test_command_line_mistakes(self):
        result = self.vlm_run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"vlm --batch FILE", result.stdout)
        self.assertEqual(self.vlm_run("--batch").returncode, 2)
        result = self.vlm_run("--batch", "missing.bat")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"missing.bat", result.stderr)


class SelfRewriting(InterpreterTest):
    def test_a_command_that_rewrites_its_batch_file_continues_with_the_new_lines(self):
        rewrite = crlf(b"@echo off", b"sh rewrite.sh", b"echo new one", b"echo new two")
        self.write("new.bat", rewrite)
        self.write("rewrite.sh", b"cat new.bat > t.bat\n")
        result = self.batch(crlf(b"@echo off", b"sh rewrite.sh", b"echo old"))
        self.assertEqual(self.out_lines(result), ["new one", "new two"])

    def test_a_rewrite_shorter_than_the_offset_ends_the_batch(self):
        self.write("rewrite.sh", b"printf 'x\\r\\n' > t.bat\n")
        result = self.batch(crlf(b"@echo off", b"sh rewrite.sh", b"echo old"))
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.returncode, 0)


class VlmCommand(InterpreterTest):
    def setUp(self):
        super().setUp()
        self.install_velmora()
        self.write("MAIN.MNU", crlf(b"echo picked %1", b"echo then %0"))

    def test_bootstrap_then_the_typical_use(self):
        result = self.vlm_run("MAIN.MNU", "report.txt")
        self.assertEqual(self.calls(), ["velmora ", "velmora MAIN.MNU"])
        self.assertEqual(self.out_lines(result), ["picked report.txt", "then MAIN.MNU"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(read_file(self.session_batch_path),
                         HEADER + crlf(b"echo picked %1", b"echo then %0"))

        # vlm.bat is there now: no second bootstrap.
        result = self.vlm_run("MAIN.MNU", "again.txt")
        self.assertEqual(self.calls(), ["velmora ", "velmora MAIN.MNU", "velmora MAIN.MNU"])
        self.assertEqual(self.out_lines(result), ["picked again.txt", "then MAIN.MNU"])

    def test_vlm_bat_beside_the_programs_is_not_run(self):
        # Where velmora run by hand writes it; vlm runs its session's own.
        with open(os.path.join(self.bin, "vlm.bat"), "wb") as f:
            f.write(HEADER + crlf(b"echo stale %1"))
        result = self.vlm_run("MAIN.MNU", "x")
        self.assertEqual(self.out_lines(result), ["picked x", "then MAIN.MNU"])

    def test_velmora_is_found_from_anywhere(self):
        # The work directory holds no velmora; PATH does not name the bin
        # directory: vlm runs the velmora beside it by its path.
        env = self.env(PATH="/usr/bin:/bin")
        result = self.vlm_run("MAIN.MNU", "r", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.out_lines(result), ["picked r", "then MAIN.MNU"])

    def test_a_failing_bootstrap_ends_the_run(self):
        with open(os.path.join(self.bin, "velmora"), "w") as f:
            f.write("#!/bin/sh\necho cannot >&2\nexit 5\n")
        result = self.vlm_run("MAIN.MNU")
        self.assertEqual(result.returncode, 5)
        self.assertIn(read_file(self.session_batch_path), (None, b""))

    def test_a_menu_line_that_runs_vlm_hands_the_batch_over(self):
        # Under DOS a batch named in a batch line ends the running one. Run
        # nested instead, the outer batch would read on in the vlm.bat the
        # inner velmora has rewritten, at an offset that means nothing.
        self.write("MAIN.MNU", crlf(b"echo main %1", b"vlm SUB.MNU %1", b"echo main again"))
        self.write("SUB.MNU", crlf(b"echo sub %1", b"echo sub done, and then some more"))
        result = self.vlm_run("MAIN.MNU", "report.txt")
        self.assertEqual(self.out_lines(result),
                         ["main report.txt", "sub report.txt", "sub done, and then some more"])
        self.assertEqual(result.stderr, b"")
        self.assertEqual(self.calls(), ["velmora ", "velmora MAIN.MNU", "velmora SUB.MNU"])
        self.assertEqual(result.returncode, 0)

    def test_vlm_started_by_a_shell_line_runs_the_batch_itself(self):
        # Its first word is no "vlm": a program the line starts, a run of
        # its own.
        self.write("inner.bat", crlf(b"@echo off", b"echo inner %1"))
        result = self.batch(crlf(
            b"@echo off",
            b"%s --batch inner.bat x" % self.vlm.encode(),
            b"echo outer"))
        self.assertEqual(self.out_lines(result), ["inner x", "outer"])


class Interrupt(InterpreterTest):
    """Ctrl-C typed at a real terminal while a command of the batch runs."""

    def setUp(self):
        super().setUp()
        self.term = Terminal(self.work, 80, 25, {"PATH": "/usr/bin:/bin",
                                                 "XDG_RUNTIME_DIR": self.runtime})

    def tearDown(self):
        self.term.close()
        super().tearDown()

    def start(self, content, trapped=False):
        """Runs the batch and types Ctrl-C once its `sleep` runs. With
        `trapped`, the sleep is one put in the background after a trap: the
        shell has it ignore Ctrl-C, and once it runs the trap is set (a
        shell waiting for a command catches SIGINT with or without one)."""
        self.write("t.bat", content)
        self.term.run("clear; %s --batch t.bat" % self.vlm)
        self.term.wait_for_text("started")
        self.term.wait_for_process(
            "sleep", ignored=signal_mask(signal.SIGINT) if trapped else 0)
        self.term.keys("C-c")
        self.term.wait_idle()

    def test_ctrl_c_ends_the_batch(self):
        self.start(crlf(b"@echo off", b"echo started", b"sleep 30", b"echo after"))
        self.assertNotIn("after", self.term.screen())
        self.assertEqual(self.term.last_status(), 130)

    def test_the_interpreter_itself_lives_through_ctrl_c(self):
        # The command catches the Ctrl-C and ends normally: the batch goes on.
        self.start(crlf(
            b"@echo off",
            b"echo started",
            b"trap 'exit 4' INT; sleep 30 & wait",
            b"echo.after"), trapped=True)
        self.term.wait_for_text("after")
        self.assertEqual(self.term.last_status(), 4)



# A velmora that takes a while to give the terminal back when Ctrl-Z asks
# it to stop, as the real one puts the screen and the terminal's mode back.
STOPPING_VELMORA = r"""#!/usr/bin/python3
import os, signal, sys, time
def stop(number, frame):
    time.sleep(0.5)
    print("given back", flush=True)
    os.kill(os.getpid(), signal.SIGSTOP)
    print("continued", flush=True)
    sys.exit(0)
signal.signal(signal.SIGTSTP, stop)
print("waiting", flush=True)
while True:
    signal.pause()
"""


class Suspend(InterpreterTest):
    """Ctrl-Z typed at a real terminal while vlm's velmora runs."""

    def setUp(self):
        super().setUp()
        path = os.path.join(self.bin, "velmora")
        with open(path, "w") as f:
            f.write(STOPPING_VELMORA)
        os.chmod(path, 0o755)
        self.term = Terminal(self.work, 80, 25, {"PATH": "/usr/bin:/bin",
                                                 "XDG_RUNTIME_DIR": self.runtime})

    def tearDown(self):
        self.term.close()
        super().tearDown()

    def test_the_job_stops_once_the_program_has_given_the_terminal_back(self):
        self.write("t.bat", crlf(b"@echo off", b"velmora"))
        self.term.run("clear; %s --batch t.bat" % self.vlm)
        self.term.wait_for_text("waiting")
        self.term.keys("C-z")
        screen = self.term.wait_for_text("Stopped")
        self.assertIn("given back", screen)
        self.assertLess(screen.index("given back"), screen.index("Stopped"))
        self.term.run("fg")
        self.term.wait_for_text("continued")
        self.term.wait_idle()
        self.assertEqual(self.term.last_status(), 0)


if __name__ == "__main__":
    unittest.main()
