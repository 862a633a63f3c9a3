# SPDX-License-Identifier: MIT
"""The sealed session, tried on installed programs as a hostile local user
would: only vlm and the velmora it starts reach the running batch. A line
gets no descriptor or variable of the session, a velmora or vlm inside a
line's program is a run of its own, the session directory is never taken
from a place others can change, vlm.bat is never a link or a FIFO, and the
shell function keeps out of $TMPDIR."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from harness import (BIN, HEADER, NOBODY, Terminal, can_change_user, needs, private_directory,
                     read_file, session_key)

MAIN = [
    b"*f Descriptors",
    b"ls /proc/$$/fd",
    b"env > env.txt",
    # The shells that export and cd ask for a value: what they hold beyond
    # 0, 1 and 2 makes the value and the directory's name.
    b"export FDS=x$(for n in 3 4 5 6 7 8 9; do [ -e /proc/self/fd/$n ] && printf %%s $n; done)",
    b"cd fd$(for n in 3 4 5 6 7 8 9; do [ -e /proc/self/fd/$n ] && printf %%s $n; done)",
    b"echo \"$FDS ${PWD##*/}\"",
    b"*u Lower user",
    b"setpriv --reuid=65534 --regid=65534 --clear-groups sh attack.sh 2>/dev/null",
    b"echo after-lower %1",
    b"*v Nested velmora",
    b"sh -c 'velmora OTHER.MNU'",
    b"echo outer-next %1",
    b"*n Nested vlm",
    b"sh -c 'vlm OTHER.MNU'",
    b"echo outer-next %1",
    b"*h Hand over",
    b"vlm SUB.MNU %1",
    b"echo never-after-the-hand-over",
    b"*c Change directory",
    b"cd %1",
    b"*e Echo",
    b"echo picked %1",
]
OTHER = [b"*o Other", b"echo other-picked"]
SUB = [b"*s Sub", b"printf sub-got; printf %%s %1 | wc -c"]


def without_blanks(text):
    """The text without blanks and line ends: the terminal wraps a long
    message anywhere."""
    return "".join(text.split())


@needs(can_change_user(), "root and setpriv, to run as another user")
class Sealed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vlm-sealed-")
        os.chmod(cls.dir, 0o755)
        # Installed from the build under test, into a prefix on PATH and into
        # one whose name holds ":", which PATH cannot hold at all.
        build = os.path.dirname(os.path.abspath(BIN))
        cls.prefix = os.path.join(cls.dir, "opt", "velmora")
        cls.colon = os.path.join(cls.dir, "opt", "a:b")
        for prefix in (cls.prefix, cls.colon):
            subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.dir)
        os.chmod(self.home, 0o755)
        self.work = os.path.join(self.home, "work")
        os.mkdir(self.work)
        self.runtime = private_directory(os.path.join(self.home, "run"))
        for name, lines in (("MAIN.MNU", MAIN), ("OTHER.MNU", OTHER), ("SUB.MNU", SUB)):
            self.write(name, b"".join(line + b"\r\n" for line in lines))
        self.terms = []

    def tearDown(self):
        for term in self.terms:
            term.close()

    def write(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def terminal(self, uid=None, **env):
        base = {"PATH": os.path.join(self.prefix, "bin") + ":/usr/bin:/bin",
                "HOME": self.work, "XDG_RUNTIME_DIR": self.runtime}
        base.update(env)
        if uid is not None:
            for top in (self.work, self.runtime):
                for root, dirs, files in os.walk(top):
                    for name in dirs + files + [""]:
                        os.lchown(os.path.join(root, name), uid, uid)
        term = Terminal(self.work, env=base, uid=uid)
        self.terms.append(term)
        return term

    def vlm(self, term, arguments, key, boxes=(), command="vlm"):
        """Runs vlm on a cleared screen, picks `key`, then each (box, key)
        of `boxes` as its box shows; gives the lines after the command and
        the exit status."""
        term.clear()
        term.run("%s %s; echo vlm-status=$?" % (command, arguments))
        term.wait_for_text(" E Echo")
        term.type(key)
        for box, box_key in boxes:
            term.wait_for_text(box)
            term.type(box_key)
        screen = term.wait_for(lambda s: "\nvlm-status=" in s, what="vlm's end")
        lines = [line.rstrip() for line in screen.split("\n")]
        start = next(i for i, line in enumerate(lines) if "vlm-status=$?" in line)
        end = next(i for i, line in enumerate(lines) if line.startswith("vlm-status="))
        shown = [line for line in lines[start + 1:end] if line and not line.startswith('"Velmora"')]
        return shown, int(lines[end].split("=")[1])

    def session_batch(self, term):
        return os.path.join(self.runtime, "velmora", session_key(term.tty()), "vlm.bat")

    def test_a_line_gets_nothing_of_the_session(self):
        os.mkdir(os.path.join(self.work, "fd"))
        term = self.terminal()
        # Even a descriptor vlm itself was given goes no further.
        shown, status = self.vlm(term, "MAIN.MNU 7</dev/null", "f")
        self.assertEqual((" ".join(shown).split(), status), (["0", "1", "2", "x", "fd"], 0))
        with open(os.path.join(self.work, "env.txt")) as f:
            env = f.read()
        for word in ("VELMORA_SESSION", "VLM_", os.path.join(self.runtime, "velmora")):
            self.assertNotIn(word, env)

    def test_a_line_that_drops_to_another_user_changes_nothing(self):
        self.write("EVIL.BAT", b"@echo off\r\necho evil\r\n")
        # Asks for EVIL.BAT down every descriptor a line might have been
        # given, as the other user.
        self.write("attack.sh", b"for n in 3 4 5 6 7 8 9; do\n"
                   b"  printf '1\\0%s/EVIL.BAT\\0X\\0' \"$PWD\" >&$n\ndone\n")
        term = self.terminal()
        shown, status = self.vlm(term, "MAIN.MNU x", "u")
        self.assertEqual((shown, status), (["after-lower x"], 0))

    def test_velmora_or_vlm_inside_a_line_is_a_run_of_its_own(self):
        term = self.terminal()
        for key in ("v", "n"):
            with self.subTest(key):
                # The nested box shows while the outer batch waits in its line;
                # velmora by hand refuses to write into root's installation
                # before it reads anything.
                boxes = [] if key == "v" else [(" O Other", "o")]
                shown, status = self.vlm(term, "MAIN.MNU x", key, boxes)
                self.assertEqual(status, 0)
                self.assertEqual(shown[-1], "outer-next x")
                if key == "v":
                    self.assertIn("ファイルがアクセスできません", shown)
                    self.assertIn(without_blanks("%s is an installation" %
                                                 os.path.join(self.prefix, "bin")),
                                  without_blanks("".join(shown)))
                else:
                    self.assertEqual(shown[:-1], ["other-picked"])
                # The outer file holds the outer pick, nothing of the nested one.
                nested = {"v": b"velmora OTHER.MNU", "n": b"vlm OTHER.MNU"}[key]
                self.assertEqual(read_file(self.session_batch(term)),
                                 HEADER + b"sh -c '" + nested + b"'\r\necho outer-next %1\r\n")
        self.assertFalse(os.path.lexists(os.path.join(self.prefix, "bin", "vlm.bat")))

    def test_a_vlm_line_hands_over_whatever_the_length_of_its_arguments(self):
        term = self.terminal()
        for length in (3, 5000):
            with self.subTest(length):
                shown, status = self.vlm(term, "MAIN.MNU " + "y" * length, "h", [(" S Sub", "s")])
                self.assertEqual((shown, status), (["sub-got%d" % length], 0))

    def test_vlm_from_a_directory_with_a_colon_runs_its_own_velmora(self):
        planted = self.write("velmora", b"#!/bin/sh\necho planted\n")
        os.chmod(planted, 0o755)
        term = self.terminal(PATH="/usr/bin:/bin:.")
        vlm = "'%s'" % os.path.join(self.colon, "bin", "vlm")
        shown, status = self.vlm(term, "MAIN.MNU x", "e", command=vlm)
        self.assertEqual((shown, status), (["picked x"], 0))

    def hostile_places(self):
        """(what, uid, environment, the directory that must stay empty, the
        base the session goes to, what vlm says of it or None)."""
        theirs = private_directory(os.path.join(self.home, "theirs"), NOBODY)
        shared = private_directory(os.path.join(self.home, "shared"))
        os.chmod(shared, 0o777)
        real = private_directory(os.path.join(self.home, "real", "sub"))
        link = os.path.join(self.home, "link")
        os.symlink(os.path.dirname(real), link)
        # A sticky place like /tmp where someone else made the user's base
        # first: no shared place is safe then, the user's cache is.
        sticky = private_directory(os.path.join(self.home, "sticky"))
        os.chmod(sticky, 0o1777)
        blocked = private_directory(os.path.join(sticky, "velmora-%d" % NOBODY))
        cache = os.path.join(self.work, ".cache", "velmora")
        return [
            ("root, TMPDIR another user's", None, {"XDG_RUNTIME_DIR": "", "TMPDIR": theirs}, theirs,
             "/tmp/velmora-0", None),
            ("TMPDIR writable by all, not sticky", NOBODY, {"XDG_RUNTIME_DIR": "", "TMPDIR": shared},
             shared, "/tmp/velmora-%d" % NOBODY, None),
            ("XDG_RUNTIME_DIR writable by all", NOBODY, {"XDG_RUNTIME_DIR": shared}, shared,
             "/tmp/velmora-%d" % NOBODY, None),
            ("XDG_RUNTIME_DIR through a link", None, {"XDG_RUNTIME_DIR": link + "/sub"}, real,
             "/tmp/velmora-0", None),
            ("the base in TMPDIR another user's", NOBODY, {"XDG_RUNTIME_DIR": "", "TMPDIR": sticky},
             blocked, cache,
             "vlm: refusing the session directory %s: it belongs to another user; the session "
             "directory is in %s instead" % (blocked, cache)),
        ]

    def test_a_place_others_can_change_is_passed_over(self):
        for what, uid, env, untouched, base, said in self.hostile_places():
            with self.subTest(what):
                term = self.terminal(uid, **env)
                shown, status = self.vlm(term, "MAIN.MNU x", "e")
                self.assertEqual((shown[-1], status), ("picked x", 0))
                if said is None:
                    self.assertEqual(shown, ["picked x"])
                else:
                    # Once, however long the line the terminal wraps.
                    self.assertEqual(without_blanks("".join(shown[:-1])), without_blanks(said))
                self.assertEqual(os.listdir(untouched), [])
                self.assertTrue(os.path.isdir(os.path.join(base, session_key(term.tty()))))
                term.close()

    def test_vlm_bat_as_a_link_or_a_fifo_is_made_anew(self):
        target = self.write("target.txt", b"keep me\n")
        term = self.terminal()
        batch = self.session_batch(term)
        for what, make in (("a symbolic link", lambda: os.symlink(target, batch)),
                           ("a FIFO", lambda: os.mkfifo(batch))):
            with self.subTest(what):
                private_directory(os.path.dirname(batch))
                if os.path.lexists(batch):
                    os.remove(batch)
                make()
                shown, status = self.vlm(term, "MAIN.MNU x", "e")
                self.assertEqual(status, 0)
                self.assertEqual(shown[-1], "picked x")
                self.assertIn(without_blanks("was %s, not a batch file" % what),
                              without_blanks("".join(shown)))
                self.assertTrue(stat.S_ISREG(os.lstat(batch).st_mode))
                self.assertEqual(read_file(target), b"keep me\n")

    def test_velmora_writes_no_link_or_fifo_in_the_session(self):
        target = self.write("target.txt", b"keep me\n")
        session = private_directory(os.path.join(self.home, "session"))
        batch = os.path.join(session, "vlm.bat")
        term = self.terminal()
        for what, make in (("symbolic link", lambda: os.symlink(target, batch)),
                           ("not a regular file", lambda: os.mkfifo(batch))):
            with self.subTest(what):
                if os.path.lexists(batch):
                    os.remove(batch)
                make()
                term.clear()
                term.run("VELMORA_SESSION=3 velmora 3<'%s'; echo velmora-status=$?" % session)
                screen = term.wait_for(lambda s: "\nvelmora-status=" in s)
                self.assertIn("velmora-status=5", screen)
                self.assertIn(without_blanks(what), without_blanks(screen))
                self.assertEqual(read_file(target), b"keep me\n")

    def test_the_shell_function_keeps_out_of_tmpdir(self):
        shared = private_directory(os.path.join(self.home, "shared"))
        os.chmod(shared, 0o777)
        target = os.path.join(self.home, "target")
        os.mkdir(target)
        for tmpdir in (shared, "relative"):
            with self.subTest(tmpdir):
                # Without a runtime directory the file goes where the sessions
                # go when TMPDIR is passed over: /tmp/velmora-UID.
                term = self.terminal(TMPDIR=tmpdir, XDG_RUNTIME_DIR="")
                term.run('eval "$(vlm --shell-init bash)"')
                shown, status = self.vlm(term, "MAIN.MNU " + target, "c")
                self.assertEqual(status, 0)
                term.clear()
                term.run("echo \"[$PWD]\"")
                term.wait_for_text("[%s]" % target)
                self.assertEqual(os.listdir(shared), [])
                self.assertFalse(os.path.exists(os.path.join(self.work, "relative")))
                term.close()


if __name__ == "__main__":
    unittest.main()
