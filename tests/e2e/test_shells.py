# SPDX-License-Identifier: MIT
"""Hostile lines through real picks under each shell a system may have as
/bin/sh: dash (Debian, Ubuntu), bash (Fedora, Arch and most others),
busybox (Alpine), mksh and ksh93. vlm itself is not changed for this: each
run has a private mount namespace of its own in which that shell is bind-
mounted over /bin/sh, so the installed program runs as on such a system
and nothing outside the run sees the change."""

import os
import shlex
import shutil

from harness import can_bind_shells, needs, with_shell_as_sh
from test_lines import LineTest

SHELLS = ["/usr/bin/dash", "/usr/bin/bash", "/usr/bin/busybox", "/usr/bin/mksh",
          "/usr/bin/ksh93"]

# The value bash runs as code where it evaluates a text, and a name of the
# variable that vlm keeps it in.
PAYLOAD = "x[$(id>PWNED)]"
ARGUMENTS = [PAYLOAD, "__vlm_2", "-v", "V", "a  b *"]

# Each runs %1 (the payload) where a shell evaluates it: an array's
# subscript, arithmetic, a NAME given to a builtin, a variable named by
# another value or stored by set or export. Refused, or harmless.
HOSTILE_LINES = [
    b"seen[%1]=1; echo counted",
    b"a=([%1]=1)",
    b"let n=%1+1",
    b"declare -i n=%1",
    b"declare -i n; n=%1",
    b"typeset -i \"y=%1\"",
    b"\\read %1 <in.txt",
    b"<in.txt read %1",
    b"2>/dev/null read %1 <in.txt",
    b"f() { read %1; }; f <in.txt",
    b"\"printf\" -v %1 x",
    b"printf '-v' %1 x",
    b"printf -v%1 x",
    b"printf %3 %1 x",
    b"test %3 %1",
    b"sleep 0 & wait -n -p %1",
    b"unset a[%1]",
    b"[[ -v a[%1] ]]",
    b"[[ $(echo %1) -eq 1 ]]",
    b"f() [[ %1 -eq 1 ]]; f",
    b"x=%1; (( x ))",
    b"[[ %2 -gt 0 ]] && head -n %2 %1",
    b"set V=%1",
    b"[[ %4 -gt 0 ]]; (( %4 ))",
    b"export W=%1",
    b"[[ W -gt 0 ]]",
    # Commands that take a NAME, each one of them.
    b"let %1", b"declare %1", b"typeset %1", b"f() { local %1; }; f", b"readonly %1",
    b"export %1", b"read %1 <in.txt", b"readarray %1 <in.txt", b"mapfile %1 <in.txt",
    b"unset %1", b"getopts a %1", b"builtin read %1 <in.txt", b"command read %1 <in.txt",
    b"printf -v %1 x", b"test -v %1", b"[ -R %1 ]",
    # dash once split and globbed the first; ksh93 cannot parse the second.
    b"printf '[%%s]\\n' \"$(f() case x in x) printf '<%%s>' %5;; esac; f)\"",
    b"printf '[%%s]\\n' \"$(x=1 case x in x) %5\"",
    b"echo after",
]


@needs(can_bind_shells(SHELLS),
       "root, unshare -m and the five shells (scripts/install-deps installs them)")
class HostileLinesUnderEveryShell(LineTest):
    height = 70  # the whole menu's output on one screen

    def test_no_value_runs_and_the_case_lines_print_it_whole(self):
        self.write("in.txt", b"1\n")
        # The file that the shell running the lines was started from, so
        # that what follows is known to be that shell's doing.
        running = b"stat -L -c shell=%%d:%%i /proc/$$/exe"
        self.write("MAIN.MNU", self.menu([b"*h Hostile", running] + HOSTILE_LINES))
        for shell in SHELLS:
            with self.subTest(shell):
                command = shlex.join(with_shell_as_sh(shell, ["vlm", "MAIN.MNU"] + ARGUMENTS))
                shown, _ = self.session(command, pick="h", box=" H Hostile")
                program = os.stat(shutil.which(shell))
                self.assertIn("shell=%d:%d" % (program.st_dev, program.st_ino), shown)
                self.assertEqual(shown[-1], "after", shown)
                self.assertIn("[<a  b *>]", shown)
                self.assertIn("Line not run: %1 holds x[...] with $, which bash runs as code "
                              "in arithmetic", shown)
                self.assertNotIn("PWNED", self.files())


if __name__ == "__main__":
    import unittest
    unittest.main()
