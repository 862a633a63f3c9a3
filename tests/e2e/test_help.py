# SPDX-License-Identifier: MIT
"""Help for a user who needs it, on the real programs in a real terminal:
--help and --version, the menu file checker, and the English line beside
the DOS screen that names the host file an error was about."""

import os
import subprocess
import unittest

from harness import HEADER, NOBODY, TerminalTest, can_change_user, needs, sjis, terminal_modes

OLD = HEADER + b"echo the last pick\r\n"


class HelpTest(TerminalTest):
    def setUp(self):
        super().setUp()
        with open(os.path.join(self.bin, "vlm.bat"), "wb") as f:
            f.write(OLD)

    def joined_screen(self):
        """The screen with lines the terminal wrapped joined again."""
        return self.term.tmux("capture-pane", "-p", "-J").stdout

    def run_to_end(self, command):
        self.term.clear()
        self.term.run(command)
        self.term.wait_idle()
        return self.term.last_status()

    def read(self, name):
        with open(os.path.join(self.work, name), "rb") as f:
            return f.read()


class HelpAndVersion(HelpTest):
    def test_help_goes_to_standard_output_and_touches_nothing(self):
        before = terminal_modes(self.term)
        for command, word in (("velmora --help", b"velmora --check MENUFILE"),
                              ("velmora -h", b"velmora --check MENUFILE"),
                              ("velmora --version", b"velmora (Velmora) 1.00a\n"),
                              ("vlm --version", b"vlm (Velmora) 1.00a\n"),
                              ("vlm -h", b"usage: vlm"),
                              ("vlm --help", b"usage: vlm")):
            with self.subTest(command=command):
                status = self.run_to_end(command + " > out.txt 2> err.txt")
                self.assertEqual(status, 0)
                self.assertIn(word, self.read("out.txt"))
                self.assertEqual(self.read("err.txt"), b"")
                self.assertEqual(self.batch(), OLD)
        self.assertEqual(terminal_modes(self.term), before)
        self.assert_terminal_normal()

    def test_both_programs_show_the_same_version_with_copyright_and_licence(self):
        for name in ("velmora", "vlm"):
            shown = subprocess.run([os.path.join(self.bin, name), "--version"],
                                   stdout=subprocess.PIPE, check=True).stdout
            self.assertEqual(shown.decode().splitlines(),
                             ["%s (Velmora) 1.00a" % name,
                              "Copyright (C) 2026 the Velmora developers",
                              "License MIT: free to use, copy, change and pass on, with no "
                              "warranty."])

    def test_help_ends_with_where_to_report_bugs(self):
        for name in ("velmora", "vlm"):
            shown = subprocess.run([os.path.join(self.bin, name), "--help"],
                                   stdout=subprocess.PIPE, check=True).stdout.decode()
            self.assertRegex(shown.splitlines()[-1], r"^Report bugs to: \S+$", name)

    def test_mistakes_say_what_is_wrong_in_one_line_and_run_nothing(self):
        for command, said in (
                ("velmora --bogus", "velmora: unknown option '--bogus'"),
                ("velmora -x MAIN.MNU", "velmora: unknown option '-x'"),
                ("velmora --check", "velmora: --check takes one menu file"),
                ("velmora --check A.MNU B.MNU", "velmora: --check takes one menu file"),
                ("vlm --bogus", "vlm: unknown option '--bogus'"),
                ("vlm -x MAIN.MNU", "vlm: unknown option '-x'"),
                ("vlm --batch", "vlm: --batch takes the batch file to run"),
                ("vlm --shell-init", "vlm: --shell-init takes the shell to write for: "
                                     "bash, zsh or sh"),
                ("vlm --shell-init fish", "vlm: --shell-init knows bash, zsh and sh, "
                                          "not 'fish'"),
                ("vlm --shell-init bash zsh", "vlm: --shell-init takes one shell, and "
                                              "nothing after it"),
                ("vlm --directory-file x", "vlm: --directory-file takes nothing after it")):
            self.prime_session(OLD)
            with self.subTest(command=command):
                status = self.run_to_end(command + " > out.txt 2> err.txt")
                self.assertEqual(status, 2)
                self.assertEqual(self.read("out.txt"), b"")
                program = command.split()[0]
                self.assertEqual(self.read("err.txt").decode().splitlines(),
                                 [said, "Try '%s --help' for more information." % program])
                self.assertEqual(self.session_batch(), OLD)  # no run, not even velmora's
                self.assertEqual(self.batch(), OLD)

    def test_dash_dash_ends_the_options(self):
        self.write("-x.MNU", self.menu([b"*d Dashed", b"echo dashed %1"]))
        # By hand, under --check and through vlm, the file named after it
        # is read.
        self.term.clear()
        self.term.run("velmora -- -x.MNU")
        self.term.wait_for_text(" D Dashed")
        self.term.keys("Enter")
        self.term.wait_idle()
        self.assertEqual(self.batch(), HEADER + b"echo dashed %1\r\n")
        self.assertEqual(self.run_to_end("velmora --check -- -x.MNU"), 0)
        self.prime_session()
        self.term.clear()
        self.term.run("vlm -- -x.MNU arg; echo vlm-status=$?")
        self.term.wait_for_text(" D Dashed")
        self.term.keys("d")
        self.term.wait_for_text("vlm-status=0")
        self.assertIn("dashed arg", self.term.screen())

    def test_vlm_without_a_menu_file_says_how_to_give_one(self):
        for command in ("vlm", "vlm --"):
            with self.subTest(command=command):
                status = self.run_to_end(command + " 2> err.txt")
                self.assertEqual(status, 0)
                self.assertIn('"Velmora" Version 1.00a', self.term.screen())
                self.assertEqual(self.read("err.txt").decode(),
                                 "usage: vlm MENUFILE [ARGUMENT...]; vlm --help tells more\n")
                self.assertEqual(self.session_batch(), HEADER)

    def test_an_answer_that_cannot_be_written_fails_with_a_message(self):
        def closed_pipe():
            read_end, write_end = os.pipe()
            os.close(read_end)
            return write_end
        sinks = {"/dev/full": lambda: os.open("/dev/full", os.O_WRONLY),
                 "a closed pipe": closed_pipe}
        self.write("LF.MNU", b"*a Alpha\necho a\n")
        # A check whose findings did not arrive ends as one of a file it
        # could not read, not as one with findings.
        for program, options, status in (
                ("velmora", ["--help"], 1), ("velmora", ["--version"], 1),
                ("velmora", ["--check", "LF.MNU"], 2),
                ("vlm", ["--help"], 1), ("vlm", ["--version"], 1),
                ("vlm", ["--shell-init", "bash"], 1), ("vlm", ["--directory-file"], 1)):
            for sink, open_sink in sinks.items():
                with self.subTest(program=program, options=options, sink=sink):
                    out = open_sink()
                    argv = [os.path.join(self.bin, program)] + options
                    done = subprocess.run(argv, stdout=out, stderr=subprocess.PIPE,
                                          cwd=self.work, env=self.term.env)
                    os.close(out)
                    self.assertEqual(done.returncode, status)
                    self.assertRegex(done.stderr.decode(),
                                     r"^%s: cannot write to standard output: .+\n$" % program)
        self.assertEqual(self.batch(), OLD)

    def test_help_on_the_terminal(self):
        self.assertEqual(self.run_to_end("velmora --help"), 0)
        screen = self.term.screen()
        self.assertIn("velmora --check MENUFILE", screen)
        self.assertNotIn("Runtime error", screen)

    def test_an_option_given_to_vlm_runs_nothing_of_the_last_pick(self):
        # vlm answers its options itself, before the session's vlm.bat is
        # touched; velmora's --check is no option of vlm's.
        for option, status in (("--version", 0), ("-h", 0), ("--check", 2)):
            self.prime_session(OLD)
            with self.subTest(option=option):
                self.assertEqual(self.run_to_end("vlm %s > out.txt 2>&1" % option), status)
                self.assertNotIn(b"the last pick", self.read("out.txt"))
                self.assertEqual(self.session_batch(), OLD)

    def test_dos_switch_is_a_path_and_the_error_points_to_the_help(self):
        self.assertEqual(self.run_to_end("velmora /?"), 2)
        screen = self.joined_screen()
        self.assertIn("ファイルが見つかりません", screen)
        self.assertRegex(screen, r"Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.")
        self.assertIn("velmora: cannot open /?: No such file or directory; "
                      "velmora --help shows the options", screen)


class Checker(HelpTest):
    def check(self, name, data):
        self.write(name, data)
        status = self.run_to_end("velmora --check %s > out.txt 2> err.txt" % name)
        return status, self.read("out.txt").decode(), self.read("err.txt").decode()

    def test_a_clean_file(self):
        menu = self.menu([b"#" + sjis("メニュー"), b"*e " + sjis("編集"), b"edit %1",
                          b"*g Games", b"game"])
        self.assertEqual(self.check("MAIN.MNU", menu), (0, "", ""))
        self.assertEqual(self.batch(), OLD)

    def test_files_with_findings(self):
        sixty_one = [b"*a A"] + [b"echo %d" % k for k in range(61)]
        cases = [
            ("LF.MNU", b"*a Alpha\necho a\n*b Beta\necho b\n",
             ["LF.MNU:1: the lines end in LF alone"]),
            ("UTF8.MNU", self.menu([b"*a A", "*b 作業".encode(), b"echo b"]),
             ["UTF8.MNU:2: the file looks like UTF-8"]),
            ("MANY.MNU", self.menu(sixty_one),
             ["MANY.MNU:62: a 61st command line for the menu of line 1"]),
            ("LONG.MNU", self.menu([b"*a A", b"echo " + b"x" * 295]),
             ["LONG.MNU:2: the command line has 300 bytes, 172 more than the 128 a command "
              "line holds: picking its menu runs none of it and ends with code 201"]),
            ("EOF.MNU", self.menu([b"*a A", b"ls"]) + b"rm -f keep/*\x1A.o\r\n",
             ["EOF.MNU:3: a 1Ah byte after 12 bytes of the command line ends the file"]),
            ("NOTES.TXT", self.menu([b"Things to do", b"buy milk"]),
             ["NOTES.TXT:1: a command line before the first menu header",
              "NOTES.TXT:2: a command line before the first menu header",
              "NOTES.TXT:1: the file has no menu header"]),
            ("PAD.MNU", self.menu([b"*+ Plus", b"echo p", b"*; Semicolon", b"echo s"]),
             ["PAD.MNU:1: only the numeric keypad gives the key letter '+'"]),
        ]
        for name, data, expected in cases:
            with self.subTest(name=name):
                status, out, err = self.check(name, data)
                self.assertEqual(status, 1)
                self.assertEqual(err, "")
                lines = out.splitlines()
                self.assertEqual(len(lines), len(expected), out)
                for want in expected:
                    self.assertTrue(any(line.startswith(want) for line in lines), out)
                self.assertEqual(self.batch(), OLD)

    def test_findings_on_the_terminal(self):
        self.write("LF.MNU", b"*a Alpha\necho a\n")
        self.assertEqual(self.run_to_end("velmora --check LF.MNU"), 1)
        self.assertIn("LF.MNU:1: the lines end in LF alone", self.joined_screen())
        self.assert_terminal_normal()

    def test_a_file_that_cannot_be_read(self):
        status = self.run_to_end("velmora --check NONE.MNU > out.txt 2> err.txt")
        self.assertEqual(status, 2)
        self.assertEqual(self.read("out.txt"), b"")
        self.assertEqual(self.read("err.txt").decode(),
                         "velmora: cannot open %s/NONE.MNU: No such file or directory\n"
                         % os.path.realpath(self.work))
        self.assertEqual(self.batch(), OLD)

    def test_a_name_that_dos_cuts_reads_another_file(self):
        self.write("LONGFILENAME", self.menu([b"*a A", b"echo a"]))
        status, out, err = self.check("LONGFILENAME.MNU", self.menu([b"*b B"]))
        self.assertEqual(status, 1)
        self.assertEqual(out, "LONGFILENAME.MNU: its name is longer than the 12 bytes DOS "
                              "allows, and is cut: velmora reads another name, %s/LONGFILENAME; "
                              "rename it to at most 12 bytes, in DOS's 8.3 form (MAINMENU.MNU)\n"
                              % os.path.realpath(self.work))

    def test_a_blank_in_the_name_is_where_dos_ends_it(self):
        os.mkdir(os.path.join(self.work, "my menus"))
        self.write("my menus/MAIN.MNU", self.menu([b"*a A", b"echo a"]))
        self.write("my", self.menu([b"*b B", b"echo b"]))
        status = self.run_to_end("velmora --check 'my menus/MAIN.MNU' > out.txt 2> err.txt")
        self.assertEqual(status, 1)
        self.assertEqual(self.read("out.txt").decode(),
                         "my menus/MAIN.MNU: DOS ends a name at a blank, so of 'my menus/MAIN.MNU' "
                         "only 'my' was taken (VELMPATH, or a drive mapped with VELMORA_DRIVES, "
                         "can name a directory with blanks in it)\n")

    def test_the_check_finds_the_file_the_way_a_run_does(self):
        os.mkdir(os.path.join(self.work, "menus"))
        self.write("menus/main.mnu", b"*a A\r\necho a\r\n")
        self.assertEqual(self.run_to_end("VELMPATH=menus velmora --check MAIN.MNU"), 0)


class Diagnostics(HelpTest):
    def test_a_path_longer_than_dos_allows(self):
        # An existing file at an 84-byte absolute path.
        base = os.path.realpath(self.work)
        name = "MAIN.MNU"
        directory = os.path.join(base, "d" * (84 - len(base) - 2 - len(name)))
        os.mkdir(directory)
        path = os.path.join(directory, name)
        self.assertEqual(len(path), 84)
        with open(path, "wb") as f:
            f.write(self.menu([b"*a A", b"echo a"]))
        self.assertEqual(self.run_to_end("velmora " + path), 2)
        screen = self.joined_screen()
        lines = [line for line in screen.split("\n") if line.strip()]
        message = next(i for i, line in enumerate(lines) if "ファイルが見つかりません" in line)
        self.assertRegex(lines[message + 1], r"^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
        diagnostic = lines[message + 2]
        self.assertTrue(diagnostic.startswith("velmora: cannot open " + base + "/d"), diagnostic)
        self.assertIn("MAI: No such file or directory", diagnostic)
        self.assertIn("longer than the 79 bytes a DOS path holds", diagnostic)
        self.assertEqual(self.batch(), HEADER)
        self.assert_terminal_normal()

    def test_a_cut_name_that_names_another_file_is_said(self):
        self.write("LONGFILENAME", self.menu([b"*a Another", b"echo a"]))
        self.term.clear()
        self.term.run("velmora LONGFILENAME.MNU 2> err.txt")
        self.term.wait_for_text(" A Another")
        self.term.keys("Escape")
        self.term.wait_idle()
        self.assertEqual(self.term.last_status(), 0)
        self.assertEqual(self.read("err.txt").decode(),
                         "velmora: used %s/LONGFILENAME: its name was longer than the 12 bytes "
                         "a DOS file name holds, and was cut (rename it: a DOS name holds 8 "
                         "bytes, a dot and 3, as MAINMENU.MNU)\n" % os.path.realpath(self.work))

    def test_a_menu_file_with_no_menus_shows_its_hint_at_once_and_after_the_box(self):
        self.write("notes.txt", b"buy milk\nwater the plants\n")
        self.term.clear()
        self.term.run("velmora notes.txt")
        screen = self.term.wait_for_text(
            "No menus to pick: ESC, then velmora --check notes.txt tells why")
        self.assertTrue(self.term.alternate_screen())
        # Two rows below the empty box's bottom border.
        lines = screen.split("\n")
        hint = next(i for i, line in enumerate(lines) if "No menus to pick" in line)
        self.assertIn("╰────╯", lines[hint - 2])
        self.term.keys("Escape")
        self.term.wait_idle()
        self.assertEqual(self.term.last_status(), 0)
        self.assertIn("velmora: the menu file %s/notes.txt has no menus, and its lines end "
                      "in LF alone; velmora --check notes.txt tells more"
                      % os.path.realpath(self.work), self.joined_screen())
        self.assertEqual(self.batch(), HEADER)

    def test_a_blank_in_the_argument_is_said_on_standard_error(self):
        os.mkdir(os.path.join(self.work, "my menus"))
        self.write("my menus/MAIN.MNU", self.menu([b"*a A", b"echo a"]))
        self.assertEqual(self.run_to_end("velmora 'my menus/MAIN.MNU' 2> err.txt"), 2)
        self.assertEqual(self.read("err.txt").decode(),
                         "velmora: cannot open %s/my: No such file or directory; DOS ends a "
                         "name at a blank, so of 'my menus/MAIN.MNU' only 'my' was taken "
                         "(VELMPATH, or a drive mapped with VELMORA_DRIVES, can name a "
                         "directory with blanks in it)\n" % os.path.realpath(self.work))

    @needs(can_change_user(), "root and setpriv, to run as another user")
    def test_a_read_only_batch_file_is_named(self):
        for directory in (self.dir, self.bin, self.work):
            os.chmod(directory, 0o755)
        os.chown(self.bin, NOBODY, NOBODY)  # the user's own, where the DOS rule holds
        self.write("MAIN.MNU", self.menu([b"*a A", b"echo a"]))
        os.chmod(os.path.join(self.work, "MAIN.MNU"), 0o644)
        batch = os.path.join(self.bin, "vlm.bat")
        os.chmod(batch, 0o444)
        status = self.run_to_end(
            "setpriv --reuid=65534 --regid=65534 --clear-groups velmora MAIN.MNU")
        self.assertEqual(status, 5)
        self.assertIn("velmora: cannot create %s: Permission denied; run by hand, velmora "
                      "writes vlm.bat beside the program, as under DOS, and only in a directory "
                      "of your own: menus are run through vlm (vlm MENUFILE)"
                      % os.path.realpath(batch), self.joined_screen())


if __name__ == "__main__":
    unittest.main()
