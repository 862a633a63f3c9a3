# SPDX-License-Identifier: MIT
"""vlm's session: a vlm.bat of its own for every terminal, in a private
directory, that velmora writes and vlm runs whatever the DOS version, the
BATPATH or the directory the programs lie in; rebuilt when it is broken;
and a batch that ends when velmora fails."""

import os
import shutil
import stat
import unittest

from harness import HEADER, NOBODY, TerminalTest, can_change_user, needs, read_file, session_key

BANNER = '"Velmora" Version'
MENU = [b"*a Alpha", b"echo alpha %1", b"echo alpha again", b"*b Beta", b"echo beta %1"]
DOS2_HEADER = b"echo off\r\nvelmora %1\r\nshift\r\n"


class SessionTest(TerminalTest):
    def setUp(self):
        super().setUp()
        self.write("MAIN.MNU", self.menu(MENU))

    def vlm(self, arguments="MAIN.MNU report.txt", key=None, limit=None):
        """Runs vlm (with `limit` as the file-size limit, when given), picks
        `key` at the box (when given), and gives what it wrote after its
        command line, and its exit status."""
        self.term.clear()
        command = "vlm %s" % arguments
        if limit is not None:
            command = "(ulimit -f %d; %s)" % (limit, command)
        self.term.run("%s; echo vlm-status=$?" % command)
        if key is not None:
            self.term.wait_for_text(" A Alpha")
            self.term.type(key)
        screen = self.term.wait_for(
            lambda s: any(line.startswith("vlm-status=") for line in s.split("\n")),
            what="vlm's end")
        lines = [line.rstrip() for line in screen.split("\n")]
        index = next(i for i, line in enumerate(lines) if line.startswith("$ " + command))
        after = [line for line in lines[index + 1:] if line and line != "$"]
        status = int(after[-1].split("=")[1])
        return after[:-1], status

    def batch_files(self):
        """Every file named vlm.bat, in any case, under the test's directory
        but outside the runtime directory, relative to it."""
        found = []
        for root, dirs, files in os.walk(self.dir):
            if root.startswith(self.runtime):
                continue
            found += [os.path.relpath(os.path.join(root, f), self.dir)
                      for f in files if f.lower() == "vlm.bat"]
        return sorted(found)

    def files_outside_the_runtime(self):
        """Every file and directory under the test's directory but outside
        the runtime directory."""
        found = set()
        for root, dirs, files in os.walk(self.dir):
            if not root.startswith(self.runtime):
                found.update(os.path.join(root, name) for name in dirs + files)
        return found - {self.runtime}

    def move_programs(self, name):
        """Moves the programs into a new directory `name` under the test's
        directory, first on PATH."""
        target = os.path.join(self.dir, name)
        os.makedirs(target)
        for program in ("velmora", "vlm"):
            shutil.move(os.path.join(self.bin, program), target)
        self.term.run("export PATH='%s':$PATH" % target)
        return target


class Session(SessionTest):
    def test_the_banner_shows_on_the_first_run_only(self):
        output, status = self.vlm(key="a")
        self.assertEqual(status, 0)
        self.assertIn(BANNER, output[0])
        self.assertEqual(output[1:], ["alpha report.txt", "alpha again"])
        for key, picked in (("b", ["beta report.txt"]), ("a", ["alpha report.txt", "alpha again"])):
            output, status = self.vlm(key=key)
            self.assertEqual((output, status), (picked, 0))
        self.assertEqual(self.session_batch(), HEADER + b"echo alpha %1\r\necho alpha again\r\n")
        mode = os.stat(os.path.dirname(self.session_batch_path())).st_mode
        self.assertEqual(stat.S_IMODE(mode), 0o700)
        self.assertEqual(self.batch_files(), [])

    def test_a_second_run_at_once_in_one_terminal_takes_the_next_directory(self):
        # A program of a menu line that starts vlm (the line's first word is
        # no "vlm") runs it while the first run holds its directory.
        self.prime_session()
        self.write("MAIN.MNU", self.menu([
            b"*a Alpha", b"sh -c 'vlm SUB.MNU %1'", b"echo alpha after %1",
            b"*b Beta", b"vlm SUB.MNU %1", b"echo never, the batch was handed over"]))
        self.write("SUB.MNU", self.menu([b"*s Sub", b"echo sub %1"]))
        self.term.clear()
        self.term.run("vlm MAIN.MNU r; echo vlm-status=$?")
        self.term.wait_for_text(" A Alpha")
        self.term.type("a")
        self.term.wait_for_text(" S Sub")
        self.term.type("s")
        self.term.wait_for_text("vlm-status=0")
        screen = self.term.screen()
        self.assertLess(screen.index("sub r"), screen.index("alpha after r"))
        self.assertEqual(self.session_batch(run=2), HEADER + b"echo sub %1\r\n")
        self.assertEqual(self.session_batch(),
                         HEADER + b"sh -c 'vlm SUB.MNU %1'\r\necho alpha after %1\r\n")

        # Handed over, the batch goes on in the first directory: no third.
        self.term.clear()
        self.term.run("vlm MAIN.MNU r; echo vlm-status=$?")
        self.term.wait_for_text(" A Alpha")
        self.term.type("b")
        self.term.wait_for_text(" S Sub")
        self.term.type("s")
        self.term.wait_for_text("vlm-status=0")
        self.assertNotIn("never", self.term.screen())
        self.assertFalse(os.path.exists(os.path.dirname(self.session_batch_path(run=3))))
        self.assertEqual(self.session_batch(), HEADER + b"echo sub %1\r\n")

    def refused(self, reason):
        output, status = self.vlm()
        self.assertEqual(status, 1)
        # Compared without blanks: the terminal wraps the message anywhere.
        self.assertIn(reason.replace(" ", ""), "".join("".join(output).split()))
        self.assertEqual(output[0][:len("vlm: refusing")], "vlm: refusing")

    def test_a_session_directory_others_could_change_is_refused(self):
        self.prime_session()
        key_dir = os.path.dirname(self.session_batch_path())
        os.chmod(key_dir, 0o777)
        self.refused("others can write to it")
        base = os.path.dirname(key_dir)
        shutil.rmtree(base)
        os.symlink(self.work, base)
        self.refused("symbolic link")
        self.assertEqual(os.listdir(self.work), ["MAIN.MNU"])

    def test_a_runtime_directory_others_can_write_to_is_not_used(self):
        os.chmod(self.runtime, 0o777)
        tmp = os.path.join(self.dir, "tmp")
        os.mkdir(tmp)
        self.term.run("export TMPDIR=%s" % tmp)
        output, status = self.vlm(key="b")
        self.assertEqual((output[1:], status), (["beta report.txt"], 0))
        self.assertEqual(os.listdir(self.runtime), [])
        batch = os.path.join(tmp, "velmora-%d" % os.getuid(), session_key(self.term.tty()), "vlm.bat")
        self.assertEqual(read_file(batch), HEADER + b"echo beta %1\r\n")


class VelmoraToldASession(SessionTest):
    def test_a_session_that_is_no_private_directory_is_refused(self):
        shared = os.path.join(self.dir, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        for value in (shared, "relative", os.path.join(self.dir, "none")):
            with self.subTest(value=value):
                self.term.clear()
                self.term.run("VELMORA_SESSION=%s velmora MAIN.MNU; echo status=$?" % value)
                screen = self.term.wait_for(lambda s: "\nstatus=" in s)
                self.assertIn("status=1", screen)
                self.assertIn("names no session directory", " ".join(screen.split()))
                self.assertFalse(self.term.alternate_screen())
        self.assertEqual(self.batch_files(), [])
        self.assertEqual(os.listdir(shared), [])

    def test_an_empty_one_is_no_session(self):
        self.term.run("VELMORA_SESSION= velmora; echo velmora-status=$?")
        self.term.wait_for(lambda s: "\nvelmora-status=0" in s)
        self.assertEqual(self.batch(), HEADER)


class BrokenBatchFile(SessionTest):
    def test_an_empty_or_header_less_file_is_rebuilt(self):
        cases = [b"", b"echo stale %1\r\n", HEADER[:25], b"@echo off\nvelmora %1\nshift\necho stale\n"]
        for content in cases:
            with self.subTest(content=content):
                self.prime_session(content)
                output, status = self.vlm(key="b")
                self.assertEqual(status, 0)
                self.assertIn(BANNER, output[0])  # velmora alone rebuilt it
                self.assertEqual(output[1:], ["beta report.txt"])
                self.assertEqual(self.session_batch(), HEADER + b"echo beta %1\r\n")

    def test_a_full_disk_ends_the_run_and_the_next_run_has_room_again(self):
        self.prime_session(HEADER + b"echo stale\r\n")
        # velmora cannot even write the header it writes before the box.
        output, status = self.vlm(limit=0)
        self.assertEqual(status, 101)
        self.assertIn("Disk write error.", "\n".join(output))
        self.assertNotIn("stale", "\n".join(output))
        self.assertNotIn("alpha", "\n".join(output))
        self.assertEqual(self.session_batch(), b"")
        output, status = self.vlm(key="a")
        self.assertEqual(status, 0)
        self.assertIn(BANNER, output[0])
        self.assertEqual(output[1:], ["alpha report.txt", "alpha again"])


@needs(can_change_user(), "root and setpriv, to run as another user")
class ReadOnlyBatchFile(SessionTest):
    uid = NOBODY  # root would write the file all the same

    def test_vlm_ends_with_velmoras_code_and_runs_nothing_after_it(self):
        stale = HEADER + b"echo stale %1\r\necho stale again\r\n"
        os.chmod(self.prime_session(stale), 0o444)
        # velmora cannot even write the header it writes before the box.
        output, status = self.vlm()
        self.assertEqual(status, 5)
        self.assertIn("ファイルがアクセスできません", "\n".join(output))
        self.assertNotIn("stale", "\n".join(output))
        self.assertNotIn("alpha", "\n".join(output))
        self.assertEqual(self.session_batch(), stale)


class DosVersionsAndBatpath(SessionTest):
    def test_dos_2_writes_the_session_file_with_and_without_batpath(self):
        batdir = os.path.join(self.dir, "batdir")
        os.mkdir(batdir)
        # Left by a run on DOS 6: its header is one byte longer.
        self.prime_session(HEADER + b"echo stale\r\n")
        self.term.run("export VELMORA_DOS_VERSION=2.11")
        for batpath in ("", batdir, "C:\\NOWHERE"):
            with self.subTest(batpath=batpath):
                self.term.run("export BATPATH='%s'" % batpath)
                before = self.files_outside_the_runtime()
                output, status = self.vlm(key="a")
                self.assertEqual(self.files_outside_the_runtime(), before)
                self.assertEqual((output, status), (["alpha report.txt", "alpha again"], 0))
                self.assertEqual(self.session_batch(),
                                 DOS2_HEADER + b"echo alpha %1\r\necho alpha again\r\n")
                self.assertEqual(self.batch_files(), [])
                self.assertEqual(os.listdir(batdir), [])

        # Back on DOS 6 the header grows again; the pick still runs whole, and
        # the "echo off" that the last run's header begins with never shows.
        self.term.run("unset VELMORA_DOS_VERSION")
        output, status = self.vlm(key="b")
        self.assertEqual((output, status), (["beta report.txt"], 0))
        self.assertTrue(self.session_batch().startswith(HEADER))

    def test_the_header_another_dos_version_left_never_shows(self):
        usage = "usage: vlm MENUFILE [ARGUMENT...]; vlm --help tells more"
        # Each run in the same terminal, after the one before: ESC, a pick,
        # and a run without a menu file all begin with the header the last
        # run left.
        runs = [("3.3", "MAIN.MNU report.txt", "a", ["alpha report.txt", "alpha again"]),
                ("", "MAIN.MNU report.txt", "\x1b", []),
                ("3.3", "", None, [usage]),
                ("", "MAIN.MNU report.txt", "b", ["beta report.txt"]),
                ("4.0", "MAIN.MNU", "\x1b", []),
                ("4.0", "MAIN.MNU x", "b", ["beta x"])]
        for version, arguments, key, expected in runs:
            with self.subTest(version=version, arguments=arguments):
                self.term.run("export VELMORA_DOS_VERSION=%s" % version)
                output, status = self.vlm(arguments, key=key)
                self.assertEqual(status, 0)
                self.assertEqual([line for line in output if not line.startswith(BANNER)],
                                 expected)

    def test_by_hand_dos_2_still_writes_into_batpath_or_the_current_directory(self):
        batdir = os.path.join(self.dir, "batdir")
        os.mkdir(batdir)
        self.term.run("export VELMORA_DOS_VERSION=2.11")
        for batpath, where in ((batdir, "batdir/vlm.bat"), ("", "work/vlm.bat")):
            self.term.clear()
            self.term.run("BATPATH='%s' velmora; echo velmora-status=$?" % batpath)
            self.term.wait_for(lambda s: "\nvelmora-status=0" in s)
            self.assertEqual(read_file(os.path.join(self.dir, where)), DOS2_HEADER)
        self.assertEqual(self.batch_files(), ["batdir/vlm.bat", "work/vlm.bat"])


class ProgramDirectories(SessionTest):
    """Programs in a directory whose DOS form would not name it again."""

    NAMES = {
        "long": os.path.join("a" * 40, "b" * 40, "bin"),  # more than 67 bytes
        "no Shift-JIS form": "bin-café-한글",
    }

    def test_vlm_runs_the_pick_and_writes_only_the_session_file(self):
        for what, name in self.NAMES.items():
            with self.subTest(what):
                self.prime_session(HEADER + b"echo stale\r\n")
                self.move_programs(name)
                before = self.files_outside_the_runtime()
                output, status = self.vlm(key="a")
                self.assertEqual(self.files_outside_the_runtime(), before)
                self.assertEqual((output, status), (["alpha report.txt", "alpha again"], 0))
                self.assertEqual(self.session_batch(), HEADER + b"echo alpha %1\r\necho alpha again\r\n")
                self.assertEqual(self.batch_files(), [])
                self.bin = os.path.join(self.dir, name)

    def test_by_hand_velmora_writes_beside_itself(self):
        for what, name in self.NAMES.items():
            with self.subTest(what):
                self.move_programs(name)
                self.term.clear()
                self.term.run("velmora MAIN.MNU")
                self.term.wait_for_text(" A Alpha")
                self.term.type("b")
                self.term.wait_idle()
                self.assertEqual(read_file(os.path.join(self.dir, name, "vlm.bat")),
                                 HEADER + b"echo beta %1\r\n")
                self.assertEqual(self.batch_files(), [os.path.join(name, "vlm.bat")])
                os.remove(os.path.join(self.dir, name, "vlm.bat"))
                self.bin = os.path.join(self.dir, name)


if __name__ == "__main__":
    unittest.main()
