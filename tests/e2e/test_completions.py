# SPDX-License-Identifier: MIT
"""The shell completions offer what the programs take: the options, and of
menu files exactly those that velmora opens by the name completed."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import SOURCE, Terminal, built_program, needs

BASH_COMPLETION = os.path.join(SOURCE, "completions", "bash", "vlm")
ZSH_COMPLETIONS = os.path.join(SOURCE, "completions", "zsh")

# Names velmora opens or not: a blank ends a DOS name, which holds 12 bytes
# counted in Shift-JIS, where a character without a Shift-JIS form (é)
# keeps its two UTF-8 bytes.
MENU_NAMES = [
    ("MAIN.MNU", True),
    ("lower.mnu", True),
    ("EIGHTCHR.MNU", True),       # 12 bytes
    ("NINECHARS.MNU", False),     # 13 bytes, cut
    ("A B.MNU", False),
    ("日本語.MNU", True),         # 10 bytes in Shift-JIS, 13 in UTF-8
    ("日本語日本.MNU", False),    # 14 in Shift-JIS
    ("Café.MNU", True),           # 9 bytes
    ("éééé.MNU", True),           # 12 bytes
    ("ééééé.MNU", False),         # 14 bytes, 9 characters
    ("-dash.mnu", True),          # offered as ./-dash.mnu
]
LONG_DIRECTORY = "d" * 70


def fixture(directory):
    menu = b"*a Alpha\r\necho alpha\r\n"
    for name, _ in MENU_NAMES:
        with open(os.path.join(directory, name), "wb") as f:
            f.write(menu)
    with open(os.path.join(directory, "notes.txt"), "wb") as f:
        f.write(b"text\n")
    for name in ("sub", "a dir", LONG_DIRECTORY):
        os.mkdir(os.path.join(directory, name))


def velmora_opens(directory, name, env=None):
    """Whether velmora --check gets as far as reading the file."""
    result = subprocess.run([built_program("velmora"), "--check", name], cwd=directory,
                            env=dict(os.environ, **(env or {})), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    return result.returncode in (0, 1)


def bash_complete(directory, words, env=None):
    """What the bash completion offers for the command line `words`, the
    last one being completed."""
    script = ('source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); '
              '_${1}; printf "%s\\n" "${COMPREPLY[@]}"')
    base = {"PATH": os.environ["PATH"], "HOME": directory, "LANG": "C.UTF-8"}
    base.update(env or {})
    result = subprocess.run(["bash", "--norc", "-c", script, BASH_COMPLETION] + words,
                            cwd=directory, env=base, stdout=subprocess.PIPE, check=True)
    return sorted(line for line in result.stdout.decode().split("\n") if line)


class BashCompletion(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlm-complete-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        fixture(self.dir)

    def test_menu_files_offered_are_those_velmora_opens(self):
        for command in (["vlm", ""], ["velmora", ""], ["velmora", "--check", ""]):
            with self.subTest(command=command):
                offered = bash_complete(self.dir, command)
                for name, opens in MENU_NAMES:
                    shown = "./" + name if name.startswith("-") else name
                    self.assertEqual(velmora_opens(self.dir, shown), opens, name)
                    self.assertEqual(shown in offered, opens, name)
                # Directories to go on into, but none whose name could not
                # be given: a blank in it, or longer than 67 bytes.
                self.assertIn("sub", offered)
                self.assertNotIn("a dir", offered)
                self.assertNotIn(LONG_DIRECTORY, offered)
                # Only menu files while there are any.
                self.assertNotIn("notes.txt", offered)

    def test_every_file_velmora_opens_where_no_menu_file_is(self):
        sub = os.path.join(self.dir, "sub")
        for name in ("notes.txt", "a b.txt", "tenletters.txt"):
            with open(os.path.join(sub, name), "wb") as f:
                f.write(b"*a A\r\n")
        self.assertEqual(bash_complete(self.dir, ["vlm", "sub/"]), ["sub/notes.txt"])

    def test_a_name_alone_is_looked_for_in_velmpath(self):
        menus = os.path.join(self.dir, "menus")
        os.mkdir(menus)
        for name in ("TOOLS.MNU", "TOOLONGNAME.MNU", "A B.MNU"):
            with open(os.path.join(menus, name), "wb") as f:
                f.write(b"*a A\r\n")
        cases = [
            ({"VELMPATH": menus}, ["TOOLS.MNU"]),
            ({"VELMPATH": "C:\\menus", "VELMORA_DRIVES": "C=" + self.dir}, ["TOOLS.MNU"]),
            ({"VELMPATH": os.path.join(self.dir, "none")}, []),
        ]
        directories = ["menus", "sub"]
        for env, files in cases:
            with self.subTest(env=env):
                offered = bash_complete(self.dir, ["vlm", ""], env)
                self.assertEqual(offered, sorted(files + directories))
                for name in ("TOOLS.MNU", "TOOLONGNAME.MNU", "MAIN.MNU"):
                    self.assertEqual(velmora_opens(self.dir, name, env), name in files, name)
        # A path with a directory part is not looked for there.
        self.assertEqual(bash_complete(self.dir, ["vlm", "./M"], {"VELMPATH": menus}),
                         ["./MAIN.MNU"])

    def test_options_and_their_arguments(self):
        with open(os.path.join(self.dir, "BUILD.BAT"), "wb") as f:
            f.write(b"@echo off\n")
        cases = [
            (["vlm", "-"], ["--batch", "--directory-file", "--help", "--shell-init",
                            "--version"]),
            (["vlm", "--d"], ["--directory-file"]),
            (["velmora", "-"], ["--check", "--help", "--version"]),
            (["vlm", "--shell-init", ""], ["bash", "sh", "zsh"]),
            (["vlm", "--shell-init", "bash", ""], []),
            (["vlm", "--batch", "B"], ["BUILD.BAT"]),
            (["vlm", "--help", ""], []),
            (["velmora", "--check", "MAIN.MNU", ""], []),
            (["vlm", "MAIN.MNU", "no"], ["notes.txt"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(bash_complete(self.dir, words), expected)


@needs(shutil.which("zsh") is not None, "zsh")
class ZshCompletion(unittest.TestCase):
    """zsh at its prompt in a terminal, its completion system loaded with
    the completions of the source tree: what a Tab lists."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlm-complete-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        fixture(self.dir)
        self.menus = os.path.join(self.dir, "menus")
        os.mkdir(self.menus)
        for name in ("TOOLS.MNU", "TOOLONGNAME.MNU"):
            with open(os.path.join(self.menus, name), "wb") as f:
                f.write(b"*a A\r\n")

    def zsh(self, cwd=None, **env):
        term = Terminal(cwd or self.dir, width=160, env=env)
        self.addCleanup(term.close)
        term.run("exec zsh -f")
        term.run("PS1='%%%% '; fpath=(%s $fpath); autoload -U compinit; compinit -u -D; "
                 "zstyle ':completion:*' list-separator ''; clear" % ZSH_COMPLETIONS)
        term.wait_for(lambda s: s.split("\n")[0].rstrip() == "%", what="zsh's prompt")
        return term

    def listed(self, term, line):
        """What a Tab after `line` lists, or the line it completes to."""
        term.type(line)
        typed = ("% " + line).rstrip()
        term.wait_for(lambda s: s.split("\n")[0].rstrip() == typed, what=repr(typed))
        term.keys("Tab")
        screen = term.wait_for(lambda s: s.rstrip() != typed,
                               what="the completion of %r" % line)
        lines = [l.rstrip() for l in screen.split("\n") if l.strip()]
        term.keys("C-u")
        term.run("clear")
        term.wait_for(lambda s: s.split("\n")[0].rstrip() == "%" and s.count("%") == 1,
                      what="a cleared screen")
        if len(lines) == 1:
            return lines[0][len("% "):]
        return sorted(word.replace("\\ ", " ") for listing in lines[1:]
                      for word in re.split(r"(?<!\\) +", listing) if word)

    def test_menu_files_and_options(self):
        term = self.zsh()
        offered = self.listed(term, "vlm ")
        # A line completed to one name would make `in` a test of its text.
        self.assertIsInstance(offered, list, offered)
        for name, opens in MENU_NAMES:
            self.assertEqual(name in offered, opens, name)
        self.assertIn("sub/", offered)
        self.assertIn("menus/", offered)
        self.assertNotIn("a dir/", offered)
        self.assertNotIn(LONG_DIRECTORY + "/", offered)
        self.assertNotIn("notes.txt", offered)
        self.assertEqual(self.listed(term, "velmora --check E"), "velmora --check EIGHTCHR.MNU")
        self.assertEqual(self.listed(term, "vlm --d"), "vlm --directory-file")
        self.assertEqual(self.listed(term, "vlm --shell-init "), ["bash", "sh", "zsh"])
        self.assertEqual(self.listed(term, "velmora --"), ["--check", "--help", "--version"])

    def test_a_name_beginning_with_a_dash_is_completed_as_a_path(self):
        alone = os.path.join(self.dir, "alone")
        os.mkdir(alone)
        with open(os.path.join(alone, "-dash.mnu"), "wb") as f:
            f.write(b"*a A\r\n")
        self.assertEqual(self.listed(self.zsh(cwd=alone), "vlm "), "vlm ./-dash.mnu")

    def test_a_name_alone_is_looked_for_in_velmpath(self):
        term = self.zsh(VELMPATH=self.menus)
        self.assertEqual(self.listed(term, "vlm T"), "vlm TOOLS.MNU")
        self.assertEqual(self.listed(term, "vlm ./M"), "vlm ./MAIN.MNU")


if __name__ == "__main__":
    unittest.main()
