# SPDX-License-Identifier: MIT
"""What vlm does with the text of a line, in a real terminal: which lines it
runs itself and which go to /bin/sh, arguments that stay text, DOS-style
cd, Ctrl-C inside a picked program, and the directory carried back to the
calling shell."""

import os
import re
import shlex
import shutil
import subprocess
import unittest
import uuid

from harness import SOURCE, TerminalTest, needs, sjis


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


class LineTest(TerminalTest):
    def environment(self):
        env = super().environment()
        # ls shows names as they are, not quoted for a shell.
        env["QUOTING_STYLE"] = "literal"
        return env

    def setUp(self):
        super().setUp()
        self.marker = uuid.uuid4().hex[:8]

    def session(self, command, pick=None, box=None, after_pick=None, box_timeout=10):
        """Runs the command on a cleared screen; with `pick`, waits for
        `box` and types the key. Gives the lines it printed and its exit
        status."""
        m = uuid.uuid4().hex[:8]
        self.term.run("clear; echo start-%s; %s; echo end-%s=$?" % (m, command, m))
        if pick is not None:
            self.term.wait_for_text(box, timeout=box_timeout)
            self.term.type(pick)
        if after_pick:
            after_pick()
        end = re.compile(r"^end-%s=(\d+)" % m, re.M)
        screen = self.term.wait_for(lambda s: end.search(s.replace("^C", "")), timeout=20,
                                    what="the end of " + command)
        # The terminal echoes a Ctrl-C as ^C, in front of what comes next.
        lines = [line.replace("^C", "").rstrip() for line in screen.split("\n")]
        start = "start-%s" % m
        # A long output may have pushed the start off the screen.
        first = lines.index(start) + 1 if start in lines else 0
        last = next(i for i, line in enumerate(lines) if end.match(line))
        shown = [line for line in lines[first:last] if not line.startswith('"Velmora"')]
        return shown, int(end.match(lines[last]).group(1))

    def run_batch(self, lines, *args):
        self.write("t.bat", crlf(*lines))
        quoted = " ".join(shlex.quote(a) for a in args)
        return self.session("vlm --batch t.bat " + quoted)

    def files(self):
        return sorted(os.listdir(self.work))


class Contract(LineTest):
    """One case per row of the contract `vlm --help` states."""

    def test_each_row(self):
        w = self.work
        os.makedirs(os.path.join(w, "sub", "in"))
        os.mkdir(os.path.join(w, "two words"))
        cases = [
            ("@ hides a line; echo off, echo on, echo alone",
             [b"@echo off", b"echo on", b"@echo.shown", b"echo off", b"echo"], [],
             ["shown", "echo off", "ECHO is off"]),
            ("echo. and echo.TEXT print as it stands",
             [b"@echo off", b"echo.", b"echo.$HOME  *"], [], ["", "$HOME  *"]),
            ("rem and labels do nothing",
             [b"@echo off", b"rem $(touch X) > Y", b":label $(touch X)", b"echo.done"], [],
             ["done"]),
            ("goto finds the label in any case",
             [b"@echo off", b"goto END", b"echo.skipped", b":end", b"echo.after"], [],
             ["after"]),
            ("shift moves the arguments",
             [b"@echo off", b"shift", b"echo.%0 %1"], ["a", "b"], ["a b"]),
            ("cd alone prints; cd DIR lasts, plain or as a shell word",
             [b"@echo off", b"cd sub", b"cd", b"cd ~/sub/in", b"pwd",
              b"cd \"$HOME/two words\"", b"pwd", b"chdir %1", b"pwd"], [w + "/sub"],
             [w + "/sub", w + "/sub/in", w + "/two words", w + "/sub"]),
            ("set stores text, in capitals, for the lines after",
             [b"@echo off", b"set greet=$HOME", b"echo \"[$GREET]\" [%greet%]"], [],
             ["[$HOME] [$HOME]"]),
            ("export lasts, with the shell's value and the name's own case",
             [b"@echo off", b"export Where=$HOME/x", b"echo \"[$Where] [${WHERE-unset}]\"",
              b"export E=", b"echo \"[${E-unset}]\""], [],
             ["[%s/x] [unset]" % w, "[]"]),
            ("% forms", [b"@echo off", b"echo [%1] [%HOME%] 100%% [%2]"], ["a  b"],
             ["[a  b] [" + w + "] 100% []"]),
            ("echo with text is the shell's",
             [b"@echo off", b"echo $HOME  $(echo sub)", b"echo 'it''s'"], [],
             [w + " sub", "its"]),
            ("any other line is /bin/sh -c in the batch's directory and environment",
             [b"@echo off", b"cd sub", b"set FROM_SET=1", b"echo \"$(pwd) $FROM_SET $0\""], [],
             [w + "/sub 1 sh"]),
            ("what a shell line changes ends with it",
             [b"@echo off", b"x=1; alias ll=ls; f() { :; }; cd /",
              b"echo \"[${x-}] $(pwd)\"; command -v ll f || echo none"], [],
             ["[] " + w, "none"]),
            ("cd or export joined to other commands is a shell line",
             [b"@echo off", b"cd sub && export Y=1", b"cd sub > out.txt", b"pwd",
              b"echo \"[${Y-}]\""], [], [w, "[]"]),
        ]
        for what, lines, args, expected in cases:
            with self.subTest(what):
                shown, _ = self.run_batch(lines, *args)
                self.assertEqual(shown, expected)
        self.assertNotIn("X", self.files())
        self.assertNotIn("Y", self.files())

    def test_help_states_the_contract(self):
        shown, status = self.session("vlm --help > help.txt")
        self.assertEqual(status, 0)
        with open(os.path.join(self.work, "help.txt")) as f:
            text = f.read()
        for phrase in ("@LINE", "echo off", "echo.", "rem", "goto LABEL", "shift", "cd DIR",
                       "set NAME=TEXT", "export NAME=VALUE", "%0 to %9", "/bin/sh -c",
                       "Ctrl-C", "--shell-init"):
            self.assertIn(phrase, text)


# Each text reaches every line as exactly that text, and nothing runs.
HOSTILE = ["$(touch X)", "`touch X`", "; touch X", "&& touch X", "| touch X", "> X",
           "'", "\"", "my file.txt"]


class HostileArguments(LineTest):
    def test_arguments_stay_text_in_every_kind_of_line(self):
        self.write("MAIN.MNU", self.menu([
            b"*a All five",
            b"echo %1", b"cat %1", b"echo \"%1\"", b"echo '%1'", b"ls %1*"]))
        for i, text in enumerate(HOSTILE):
            # A file of that very name, for cat and ls to find.
            self.write(text, b"content %d\n" % i)
        before = self.files()
        for i, text in enumerate(HOSTILE):
            with self.subTest(text):
                shown, status = self.session("vlm MAIN.MNU " + shlex.quote(text),
                                             pick="a", box=" A All five")
                self.assertEqual(shown, [text, "content %d" % i, text, text, text])
                self.assertEqual(status, 0)
        self.assertEqual(self.files(), before)


class NestedContexts(LineTest):
    def test_values_stay_text_inside_nested_contexts_or_the_line_is_refused(self):
        for name in ("GLOBHIT1", "GLOBHIT2"):
            self.write(name, b"")
        self.write("MAIN.MNU", self.menu([
            b"*n Nested",
            b"printf '[%%s]\\n' \"`printf '%%s' %1`\"",
            b"printf '[%%s]\\n' \"$(case x in x) printf '%%s' %1;; esac)\"",
            b"printf '[%%s]\\n' \"$(printf '%%s' \"${UNSET:-%1}\")\"",
            b"printf '[%%s]\\n' $((%1 + 1))",
            b"echo after",
        ]))
        shown, status = self.session("vlm MAIN.MNU 'GLOB*  two   spaces'", pick="n",
                                     box=" N Nested")
        self.assertEqual(shown, ["[GLOB*  two   spaces]"] * 3 + [
            "Line not run: a value in arithmetic is not a number", "after"])
        self.assertEqual(status, 0)


class CutCommandLines(LineTest):
    def test_a_menu_with_a_cut_line_runs_nothing_and_ends_the_batch(self):
        fine = self.menu([b"*f Fine", b"echo fine", b"*c Cut", b"echo before"])
        os.mkdir(os.path.join(self.work, "keep"))
        self.write("keep/important.c", b"")
        cases = [
            ("128 bytes", fine + self.menu([b"echo " + b"x" * 134, b"echo after"]),
             "a command line of 139 bytes in the picked menu (line 5)"),
            ("a 1Ah byte", fine + b"rm -f keep/*\x1A.o\r\n",
             "a command line in the picked menu (line 5) that a 1Ah byte, the end of the "
             "file, cuts after 12 bytes"),
        ]
        for what, data, said in cases:
            with self.subTest(what):
                self.write("MAIN.MNU", data)
                shown, status = self.session("vlm MAIN.MNU", pick="c", box=" C Cut")
                self.assertEqual(status, 201)
                text = " ".join(shown)  # a long line wraps at the terminal's width
                self.assertIn("値の範囲が違います", text)
                self.assertIn(said, " ".join(text.split()))
                self.assertNotIn("before", shown)
                self.assertEqual(os.listdir(os.path.join(self.work, "keep")), ["important.c"])
                # The other menu of the same file runs as ever.
                shown, status = self.session("vlm MAIN.MNU", pick="f", box=" F Fine")
                self.assertEqual((shown, status), (["fine"], 0))


class NameOnlyCd(LineTest):
    def environment(self):
        env = super().environment()
        env["VELMORA_DRIVES"] = "C=" + os.path.join(self.dir, "c")
        return env

    def setUp(self):
        super().setUp()
        self.c = os.path.join(self.dir, "c")
        os.mkdir(self.c)
        for name in ("-", "-P", "--"):
            os.mkdir(os.path.join(self.work, name))
        self.write("MAIN.MNU", self.menu([
            b"*q Quoted", b"cd \"%1\"", b"pwd", b"cd ..", b"cd '%1'", b"pwd",
            b"*r Root", b"cd C:\\", b"cd C:\\..\\..", b"pwd", b"cd \\..", b"pwd",
        ]))

    def test_option_like_names_are_directories(self):
        for name in ("-", "-P", "--"):
            with self.subTest(name):
                shown, status = self.session("vlm MAIN.MNU " + name, pick="q", box=" Q Quoted")
                self.assertEqual(shown, [os.path.join(self.work, name)] * 2)
                self.assertEqual(status, 0)

    def test_dot_dot_stays_on_the_drive(self):
        shown, status = self.session("vlm MAIN.MNU", pick="r", box=" R Root")
        self.assertEqual(shown, ["Invalid directory", self.c, "Invalid directory", self.c])
        self.assertEqual(status, 0)


# Catches the Ctrl-C, says so and ends normally.
PYTHON_CATCHING_CTRL_C = (
    b"python3 -c \"exec('try:\\n print(\\\"ready\\\",flush=1);input()\\n"
    b"except KeyboardInterrupt:print(\\\"caught\\\")')\"")


class Interrupt(LineTest):
    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu([
            b"*p Python",
            PYTHON_CATCHING_CTRL_C,
            b"echo next",
            b"*s Sleep",
            b"sh -c 'echo ready; exec sleep 30'",
            b"echo next",
        ]))

    def interrupt(self):
        self.term.wait_for_text("ready")
        self.term.keys("C-c")

    def test_a_program_that_handles_ctrl_c_lets_the_batch_go_on(self):
        shown, status = self.session("vlm MAIN.MNU", pick="p", box=" P Python",
                                     after_pick=self.interrupt)
        self.assertEqual([line for line in shown if line][-2:],
                         ["caught", "next"])
        self.assertEqual(status, 0)

    def test_a_line_that_dies_of_ctrl_c_ends_the_batch(self):
        shown, status = self.session("vlm MAIN.MNU", pick="s", box=" S Sleep",
                                     after_pick=self.interrupt)
        self.assertNotIn("next", shown)
        self.assertEqual(status, 130)


class DosDirectories(LineTest):
    def environment(self):
        env = super().environment()
        env["VELMORA_DRIVES"] = "C=" + os.path.join(self.dir, "c")
        return env

    def setUp(self):
        # The drive's directories exist before the terminal starts.
        self.pending = True
        super().setUp()
        self.c = os.path.join(self.dir, "c")
        os.makedirs(os.path.join(self.c, "Sub", "Deep"))
        os.makedirs(os.path.join(self.c, "Other"))
        self.write("MAIN.MNU", self.menu([
            b"*a Absolute",
            b"cd C:\\SUB\\deep", b"pwd", b"cd \\sub", b"pwd", b"cd ..\\OTHER", b"pwd",
            b"*r Root of the current drive",
            b"cd C:\\SUB", b"cd \\", b"pwd",
            b"*o Off the drives",
            b"cd \\SUB", b"pwd",
            b"*u Unmapped drive",
            b"cd Q:\\X", b"pwd",
        ]))

    def pick(self, key, title):
        return self.session("vlm MAIN.MNU", pick=key, box=title)[0]

    def test_drive_paths_map_through_velmora_drives(self):
        self.assertEqual(self.pick("a", " A Absolute"), [
            self.c + "/Sub/Deep", self.c + "/Sub", self.c + "/Other"])

    def test_a_backslash_path_is_on_the_drive_the_batch_stands_on(self):
        self.assertEqual(self.pick("r", " R Root"), [self.c])

    def test_off_every_drive_a_backslash_path_is_on_c(self):
        self.assertEqual(self.pick("o", " O Off"), [self.c + "/Sub"])

    def test_an_unmapped_drive_is_no_directory(self):
        self.assertEqual(self.pick("u", " U Unmapped"), ["Invalid directory", self.work])


class BackToTheShell(LineTest):
    """The function of `vlm --shell-init`, in the interactive shell the
    user types in."""

    def setUp(self):
        super().setUp()
        self.target = os.path.join(self.dir, "some dir\nwith a newline")
        os.mkdir(self.target)
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        self.write("MAIN.MNU", self.menu([
            b"*c Change",
            b"cd %1",
            b"sh -c 'exit 3'",
            b"*k Keep",
            b"echo kept",
            b"*p Python",
            PYTHON_CATCHING_CTRL_C,
            b"cd /",
            b"echo next",
        ]))
        self.term.run("export TMPDIR=%s" % shlex.quote(self.tmp))

    def start_shell(self, name):
        if name != "bash":
            # zsh without rc files (a new user's zsh would ask questions).
            self.term.run("exec %s" % {"sh": "sh", "zsh": "zsh -f"}[name])
            self.term.wait_for(lambda s: s.rstrip()[-1:] in ("$", "#", "%"),
                               what="the prompt of " + name)
            self.term.run("PS1='$ '")
        self.term.run('keep=mine; eval "$(vlm --shell-init %s)"' % name)

    def where(self):
        shown, _ = self.session("printf '[%s]' \"$PWD\"; echo")
        return "\n".join(shown)

    def check_function(self, name):
        self.start_shell(name)
        quoted = "'" + self.target.replace("'", "'\\''") + "'"
        shown, status = self.session("vlm MAIN.MNU %s x" % quoted, pick="c", box=" C Change")
        self.assertEqual(status, 3)  # vlm's own status, kept
        self.assertEqual(self.where(), "[%s]" % self.target)
        # Nothing else changed: no variable, no file left behind.
        shown, _ = self.session("echo \"[$keep] [${VLM_DIRECTORY_FILE-none}]\"")
        self.assertEqual(shown, ["[mine] [none]"])
        self.assertEqual(os.listdir(self.tmp), [])
        # A batch that does not change the directory leaves the shell be.
        self.session("cd /", pick=None)
        shown, status = self.session("vlm %s/MAIN.MNU" % self.work, pick="k", box=" K Keep")
        self.assertEqual((shown, status), (["kept"], 0))
        self.assertEqual(self.where(), "[/]")
        # A Ctrl-C that a picked program handles ends neither the batch nor
        # the function: the batch goes on, and its directory comes back.
        self.session("cd %s" % shlex.quote(self.work))
        shown, status = self.session(
            "vlm MAIN.MNU", pick="p", box=" P Python",
            after_pick=lambda: (self.term.wait_for_text("ready"), self.term.keys("C-c")))
        self.assertEqual(([line for line in shown if line][-2:], status), (["caught", "next"], 0))
        self.assertEqual(self.where(), "[/]")
        self.assertEqual(os.listdir(self.tmp), [])

    def test_bash(self):
        self.check_function("bash")

    def test_sh(self):
        self.check_function("sh")

    @needs(shutil.which("zsh"), "zsh (scripts/install-deps installs it)")
    def test_zsh(self):
        self.check_function("zsh")

    def test_without_the_function_the_shell_stays(self):
        shown, status = self.session("vlm MAIN.MNU /tmp", pick="c", box=" C Change")
        self.assertEqual(status, 3)
        self.assertEqual(self.where(), "[%s]" % self.work)

    def test_unknown_shell(self):
        shown, status = self.session("vlm --shell-init fish")
        self.assertEqual(status, 2)


# What scripts/demo and the build say before the box comes up.
BUILD_NOISE = re.compile(r"^(\[\d+/\d+\] |ninja: |-- |Building velmora and vlm in )")


class Demo(LineTest):
    """Every entry of the demo menu, through scripts/demo, does what its
    title says."""

    def entry(self, key):
        command = "cd %s && sh scripts/demo" % shlex.quote(SOURCE)
        self.term.run("clear")
        # The demo builds first: nothing to do when the tree is built.
        shown, status = self.session(command, pick=key, box="デモメニュー", box_timeout=600)
        self.assertEqual(status, 0, shown)
        return [line for line in shown if not BUILD_NOISE.match(line)]

    def test_every_entry(self):
        user = subprocess.run(["id", "-un"], stdout=subprocess.PIPE, text=True).stdout.strip()
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            readme_last = [line for line in f.read().split("\n") if line.strip()][-1]
        year = subprocess.run(["date", "+%Y"], stdout=subprocess.PIPE, text=True).stdout.strip()
        checks = {
            "l": lambda s: any(line.endswith(" MAIN.MNU") for line in s),
            "s": lambda s: readme_last.rstrip() in s,
            "d": lambda s: len(s) == 1 and year in s[0],
            "f": lambda s: s[0].startswith("Filesystem") and len(s) >= 2,
            "u": lambda s: s[0].startswith("Linux") and s[1] == "ユーザー: " + user
                 and s[2] == "ホーム: " + self.work,
            "h": lambda s: s == ["こんにちは。Velmora から選ばれたコマンドです。"],
        }
        for key, check in checks.items():
            with self.subTest(key):
                shown = self.entry(key)
                self.assertTrue(check(shown), shown)


if __name__ == "__main__":
    unittest.main()
