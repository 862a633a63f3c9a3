# SPDX-License-Identifier: MIT
"""Installed as the README says, by root into a prefix of its own, and used
by an unprivileged user in several terminals at once."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import (HEADER, NOBODY, SOURCE, Terminal, can_change_user, needs, private_directory,
                     read_file, session_key)


def snapshot(root):
    """Every path under root with its size, mode and modification time."""
    found = {}
    for directory, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(directory, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (st.st_size, st.st_mode, st.st_mtime_ns)
    return found


@needs(can_change_user(), "root and setpriv, to run as another user")
class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vlm-install-")
        os.chmod(cls.dir, 0o755)
        build = os.path.join(cls.dir, "build")
        cls.prefix = os.path.join(cls.dir, "opt", "velmora")
        # The README's steps, with the prefix of this test.
        for command in (
                ["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                 "-DBUILD_TESTING=OFF"],
                ["cmake", "--build", build, "-j", "4"],
                ["cmake", "--install", build, "--prefix", cls.prefix]):
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        shutil.rmtree(build)
        cls.installed = snapshot(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.dir)
        os.chmod(self.home, 0o755)
        self.runtime = private_directory(os.path.join(self.home, "run"), NOBODY)
        self.work = os.path.join(self.home, "work")
        os.mkdir(self.work)
        os.chown(self.work, NOBODY, NOBODY)
        self.terms = []

    def tearDown(self):
        for term in self.terms:
            term.close()
        self.assertEqual(snapshot(self.prefix), self.installed)  # nothing written there

    def write(self, name, lines):
        with open(os.path.join(self.work, name), "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))

    def user_terminal(self, uid=NOBODY, bin=None, **env):
        """A shell of the unprivileged user (or root: uid None), the installed
        bin (or `bin`) on its PATH."""
        bin = bin or os.path.join(self.prefix, "bin")
        base = {"PATH": bin + ":/usr/bin:/bin",
                "HOME": self.work, "XDG_RUNTIME_DIR": self.runtime}
        base.update(env)
        for name in ("velmora", "vlm"):
            self.assertEqual(shutil.which(name, path=base["PATH"]), os.path.join(bin, name))
        term = Terminal(self.work, env=base, uid=uid)
        self.terms.append(term)
        return term

    def lines_after(self, term, command):
        lines = [line.rstrip() for line in term.lines()]
        index = next(i for i, line in enumerate(lines) if line.startswith("$ " + command))
        return [line for line in lines[index + 1:] if line and line != "$"]

    def test_the_installation_holds_the_programs_and_their_pages(self):
        self.assertIn(os.path.join("bin", "velmora"), self.installed)
        self.assertIn(os.path.join("bin", "vlm"), self.installed)
        for name, (size, mode, _) in self.installed.items():
            self.assertEqual(os.stat(os.path.join(self.prefix, name)).st_uid, 0, name)
            self.assertEqual(mode & 0o022, 0, name)
        # A source tree without its pages is a fault of its own, not a pass.
        pages = [name for name in os.listdir(os.path.join(SOURCE, "man"))
                 if name[-2:-1] == "." and name[-1].isdigit()]
        self.assertIn("velmora.1", pages)
        self.assertIn("vlm.1", pages)
        for page in pages:
            self.assertIn(os.path.join("share", "man", "man" + page[-1], page + ".gz"),
                          self.installed)
        # The completions where bash-completion and zsh look under a prefix.
        for path in ("bash-completion/completions/vlm", "bash-completion/completions/velmora",
                     "zsh/site-functions/_vlm"):
            self.assertIn(os.path.join("share", path), self.installed)

    def test_an_unprivileged_user_runs_the_pick(self):
        self.write("MAIN.MNU", [b"*r Report", b"echo the file is %1", b"id -u"])
        tmp = os.path.join(self.home, "tmp")
        os.mkdir(tmp)
        os.chmod(tmp, 0o1777)
        # With its runtime directory, and with none: the temporary one.
        for env in ({}, {"XDG_RUNTIME_DIR": "", "TMPDIR": tmp}):
            with self.subTest(env=env):
                term = self.user_terminal(**env)
                term.clear()
                term.run("vlm MAIN.MNU report.txt; echo vlm-status=$?")
                term.wait_for_text(" R Report")
                term.keys("Enter")
                term.wait_for(lambda s: "\nvlm-status=" in s, what="vlm's end")
                self.assertEqual(self.lines_after(term, "vlm MAIN.MNU")[-3:],
                                 ["the file is report.txt", str(NOBODY), "vlm-status=0"])
        self.assertEqual(os.listdir(os.path.join(tmp, "velmora-%d" % NOBODY)),
                         [session_key(term.tty())])
        self.assertEqual(os.stat(os.path.join(tmp, "velmora-%d" % NOBODY)).st_uid, NOBODY)

    def test_velmora_by_hand_writes_only_into_a_directory_of_the_users_own(self):
        self.write("X.MNU", [b"*x X", b"echo x"])
        copied = private_directory(os.path.join(self.home, "copy", "bin"))
        for name in ("velmora", "vlm"):
            shutil.copy2(os.path.join(self.prefix, "bin", name), copied)
        installation = "%s is an installation" % os.path.join(self.prefix, "bin")
        not_yours = "%s is not yours" % os.path.join(self.prefix, "bin")
        # (who, where the programs lie, the command, its status, what is said)
        rows = [
            ("root", None, "velmora --bogus", 2, "velmora: unknown option '--bogus'"),
            ("root", None, "velmora X.MNU", 5, installation),
            ("root", None, "velmora", 5, installation),
            ("user", None, "velmora X.MNU", 5, not_yours),
            # A build tree, or any copy of root's outside the system's
            # directories, keeps the DOS rule.
            ("root", copied, "velmora", 0, ""),
        ]
        for who, bin, command, status, said in rows:
            with self.subTest(who=who, command=command, bin=bin):
                term = self.user_terminal(uid=None if who == "root" else NOBODY, bin=bin)
                term.clear()
                term.run("%s 2> err.txt; echo velmora-status=$?" % command)
                term.wait_for(lambda s: "\nvelmora-status=" in s, what="velmora's end")
                self.assertIn("velmora-status=%d" % status, term.screen())
                with open(os.path.join(self.work, "err.txt")) as f:
                    err = f.read()
                os.remove(os.path.join(self.work, "err.txt"))
                if said:
                    self.assertIn(said, err)
                else:
                    self.assertEqual(err, "")
                if status == 5:
                    self.assertNotIn("ファイルが見つかりません", term.screen())  # nothing read
                    self.assertIn("menus are run through vlm", err)
                term.close()
        self.assertEqual(read_file(os.path.join(copied, "vlm.bat")), HEADER)

    def test_two_terminals_at_once_each_run_their_own_pick(self):
        self.write("ONE.MNU", [
            b"*s Slow",
            b"sleep 3",
            # Until the other terminal is done, so that all of it happens
            # while this batch is still running, however loaded the machine.
            b"until [ -e go ]; do sleep 0.1; done",
            b"echo one-a %1",
            b"echo one-b %1",
        ])
        self.write("TWO.MNU", [b"*t Two", b"echo two-a %1", b"echo two-b %1",
                               b"*u Other", b"echo other"])
        first, second = self.user_terminal(), self.user_terminal()
        first.clear()
        second.clear()
        first.run("vlm ONE.MNU x1; echo vlm-status=$?")
        first.wait_for_text(" S Slow")
        first.keys("Enter")
        first.wait_for(lambda s: not first.alternate_screen(), what="the box gone")

        second.run("vlm TWO.MNU x2; echo vlm-status=$?")
        second.wait_for_text(" T Two")
        second.keys("Enter")
        second.wait_for(lambda s: "\nvlm-status=" in s, what="vlm's end")
        # The first run in a terminal shows the banner: the session is new.
        self.assertEqual(self.lines_after(second, "vlm TWO.MNU")[-3:],
                         ["two-a x2", "two-b x2", "vlm-status=0"])
        second.clear()
        second.run("vlm TWO.MNU; echo vlm-status=$?")
        second.wait_for_text(" T Two")
        second.keys("Escape")
        second.wait_for(lambda s: "\nvlm-status=" in s, what="vlm's end")
        self.assertEqual(self.lines_after(second, "vlm TWO.MNU;"), ["vlm-status=0"])

        self.assertNotIn("\nvlm-status=", first.screen())  # still in its pick
        open(os.path.join(self.work, "go"), "w").close()
        first.wait_for(lambda s: "\nvlm-status=" in s, timeout=20, what="vlm's end")
        self.assertEqual(self.lines_after(first, "vlm ONE.MNU")[-3:],
                         ["one-a x1", "one-b x1", "vlm-status=0"])
        self.assertEqual(len(self.lines_after(first, "vlm ONE.MNU")), 4)  # and the banner
        self.assertNotEqual(first.tty(), second.tty())


if __name__ == "__main__":
    unittest.main()
