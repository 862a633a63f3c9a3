# SPDX-License-Identifier: MIT
"""vlm in a locale whose codeset is not UTF-8, on a terminal that shows
that codeset: its lines and what it prints are in the locale's bytes, a
cd finds a directory named in them, and under Shift_JIS a value stays
text whether /bin/sh reads bytes (dash) or characters (bash)."""

import os
import subprocess
import unittest

from harness import TerminalTest, can_bind_shells, needs, sjis, with_shell_as_sh
from test_terminals import PtySession, feed_until, have_locale

LOCALES = [("ja_JP.eucJP", "euc_jp"), ("ja_JP.SJIS", "shift_jis")]
# Not a value that bash would run in arithmetic (vlm refuses those in any
# locale), but one that splitting, globbing or a second reading would show.
PAYLOAD = "$(touch PWNED) *"


class LocaleTest(TerminalTest):
    def run_in(self, locale, codec, argv, pick=None):
        """Runs argv on a terminal of its own in the locale, picking `pick`
        once its box shows; gives the lines the terminal shows, and the
        bytes it was sent."""
        # A terminal without an alternate screen, which pyte lacks: the box
        # is blanked where it stood, and the lines after it show.
        env = {"PATH": self.bin + ":/usr/bin:/bin", "LANG": locale, "TERM": "vt100",
               "XDG_RUNTIME_DIR": self.runtime}
        session = PtySession(argv, env, self.work, codec=codec)
        if pick is not None:
            feed_until(session, lambda: "Shift_JIS" in "\n".join(session.screen.display),
                       "the box")
            session.type(pick)
        session.finish()
        lines = [line.rstrip() for line in session.screen.display]
        return [line for line in lines if line and not line.startswith('"Velmora"')], session.raw


@needs(all(have_locale(name) for name, _ in LOCALES),
       "the ja_JP.eucJP and ja_JP.SJIS locales (scripts/install-deps generates them)")
class InTheLocalesCodeset(LocaleTest):
    def test_lines_output_and_directories(self):
        for locale, codec in LOCALES:
            with self.subTest(locale):
                os.makedirs(os.path.join(os.fsencode(self.work), "日本".encode(codec),
                                         "下".encode(codec)), exist_ok=True)
                self.write("t.bat", b"".join(line + b"\r\n" for line in [
                    b"@echo off", sjis("echo.日本"), sjis("echo 日本"),
                    sjis("cd 日本"), b"cd", sjis("cd 下"), b"cd", sjis("cd ..\\..\\日本\\下"),
                    b"pwd"]))
                shown, raw = self.run_in(locale, codec, ["vlm", "--batch", "t.bat"])
                here = os.path.join(self.work, "日本")
                self.assertEqual(shown, ["日本", "日本", here, here + "/下", here + "/下"])
                self.assertNotIn("日本".encode("utf-8"), raw)


@needs(have_locale("ja_JP.SJIS"), "the ja_JP.SJIS locale (scripts/install-deps generates it)")
@needs(can_bind_shells(["/usr/bin/dash", "/usr/bin/bash"]), "root and unshare, to run bash as /bin/sh")
class ValuesUnderShiftJis(LocaleTest):
    def test_a_value_stays_text_under_dash_and_bash(self):
        # In Shift_JIS さ holds nothing ASCII, so both read the first line
        # alike; ソ is 83h 5Ch, a backslash to dash and a part of ソ to
        # bash, which would find (( %1 )) outside the quotes.
        self.write("MAIN.MNU", self.menu([
            b"*s Shift_JIS",
            sjis('echo "さ\\"; (( %1 )); echo "さ\\"'),
            sjis('echo "ソ"; (( %1 )); echo "ソ"'),
            sjis("echo マ %1"),
            b"echo after"]))
        for shell in ("dash", "bash"):
            with self.subTest(shell):
                said = subprocess.run(with_shell_as_sh(shell, [
                    "/bin/sh", "-c", '[ -n "$BASH_VERSION" ] && echo bash || echo dash']),
                    stdout=subprocess.PIPE, text=True, check=True).stdout
                self.assertEqual(said, shell + "\n")
                shown, _ = self.run_in("ja_JP.SJIS", "shift_jis",
                                       with_shell_as_sh(shell, ["vlm", "MAIN.MNU", PAYLOAD]),
                                       pick=b"s")
                self.assertIn('さ"; (( %s )); echo さ"' % PAYLOAD, shown)
                # The reason is longer than the terminal is wide.
                self.assertIn("Line not run: ソ holds the byte", "".join(shown))
                self.assertEqual(shown[-2:], ["マ " + PAYLOAD, "after"])
                self.assertFalse(os.path.exists(os.path.join(self.work, "PWNED")))

if __name__ == "__main__":
    unittest.main()
