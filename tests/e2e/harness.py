# SPDX-License-Identifier: MIT
"""Drives the real programs in a real terminal: tmux with send-keys and
capture-pane. Every test reads what the terminal shows, nothing else."""

import fcntl
import functools
import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import unittest
import uuid

# The programs that CONTRIBUTING builds and scripts/test tests, unless
# VELMORA_BIN names others.
BIN = os.environ.get("VELMORA_BIN", os.path.join(os.path.dirname(__file__), "..", "..", "build-test", "bin"))
SOURCE = os.environ.get("VELMORA_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
HEADER = b"@echo off\r\nvelmora %1\r\nshift\r\n"
# A menu file of five menus, the longest title 20 bytes: a box of 26 x 7
# whose top left corner is at row 8, column 26 on an 80x25 screen.
FIVE_MENUS = [
    b"#Main",
    b"*a Alpha",
    b"echo alpha",
    b"*e Editor",
    b"edit %1",
    b"*g Games",
    b"game",
    b"*h Help",
    b"help",
    b"*x " + b"x" * 20,
    b"exit",
]
# Every way a run at the box is ended, tried on each terminal type of
# BOX_ENDING_TERMINALS (with and without an alternate screen), in tmux and
# in a second emulator: how, the status the shell sees, and the line the
# ending leaves, once, or None. The menu file is FIVE_MENUS and ENDING_MENU.
BOX_ENDINGS = [
    ("Ctrl-C", 255, "^C"),
    ("SIGTERM", 143, None),
    ("SIGHUP", 129, None),
    # Ends the process by the signal, through its handler.
    ("SIGUSR1", 128 + signal.SIGUSR1, None),
    ("a cut command line picked", 201, "値の範囲が違います"),
    ("vlm.bat made a directory", 5, "ファイルがアクセスできません"),
]
BOX_ENDING_TERMINALS = ["vt100", "vt220", "linux", "ansi", "xterm-256color"]
ENDING_MENU = FIVE_MENUS + [b"*z Cut", b"echo " + b"x" * 200]
# What of the box would show, were any of it left.
BOX_DRAWN = ("Alpha", "Editor", "Cut", "│", "─", "╭", "╰")
# Written by the shell once the run has ended: in the line-drawing set
# these letters would be corners and lines.
AFTER = "after lqkx"
# An unprivileged user for the tests that need one (root ignores file modes).
NOBODY = 65534


def can_change_user():
    return os.geteuid() == 0 and shutil.which("setpriv") is not None


# The reason of a skip that only a machine lacking something gives; run.py
# lets it pass outside CI alone.
NOT_HERE = "cannot run here: "


def under_ci():
    return os.environ.get("CI", "").lower() not in ("", "0", "false", "no")


def needs(available, what):
    """Skips a test (or a class of tests) where `available` is false: the
    machine lacks `what`. Under CI that fails the module (run.py)."""
    return unittest.skipUnless(available, NOT_HERE + what)


def _mounted_at(path):
    """Whether this mount namespace has a mount at `path` (as the kernel
    writes it, with its blanks escaped)."""
    with open("/proc/self/mountinfo") as f:
        return any(line.split()[4] == path for line in f)


@functools.lru_cache(maxsize=None)
def _unshare_for_bind():
    """The unshare command whose mount namespace keeps a bind over /bin/sh
    to itself, or None. unshare makes its namespace's mounts private, which
    needs / to be a mount point; in a chroot it is not, and there the
    namespace keeps the mounts' propagation as it is: a bind made in it
    stays in it only where the mount holding /bin/sh is not shared. A bind
    of /bin/sh onto itself tells, and is undone should it have propagated."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return None
    private = ["unshare", "-m"]
    if subprocess.run(private + ["sh", "-c", "mount --bind /bin/true /bin/sh"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        return private
    unchanged = ["unshare", "-m", "--propagation", "unchanged"]
    sh = os.path.realpath("/bin/sh")
    if _mounted_at(sh):
        return None
    bound = subprocess.run(unchanged + ["sh", "-c", 'mount --bind "$0" "$0"', sh],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if _mounted_at(sh):
        subprocess.run(["umount", sh], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return None
    return unchanged if bound.returncode == 0 else None


def can_bind_shells(shells=()):
    """Root, a mount namespace of our own to bind a shell over /bin/sh in,
    and each of `shells` there to bind."""
    return _unshare_for_bind() is not None and all(os.access(s, os.X_OK) for s in shells)


def with_shell_as_sh(shell, argv):
    """The command line that runs `argv` with `shell` (a name on PATH or a
    path) as /bin/sh, in a mount namespace of its own: the host's /bin/sh,
    and every other process's, stays as it is."""
    return _unshare_for_bind() + ["sh", "-c", 'mount --bind "$0" /bin/sh && exec "$@"',
                                  shutil.which(shell) or shell] + list(argv)


def built_program(name):
    """The path of the built program; fails when the build has none, so that
    no test runs whatever another `name` on PATH happens to be."""
    path = os.path.join(BIN, name)
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise AssertionError("no built %s in VELMORA_BIN (%s)" % (name, BIN))
    return path


def sjis(text):
    return text.encode("cp932")


class Terminal:
    """One tmux server with one window of the given size, running a plain
    shell in `cwd` with `env` added to a small clean environment; as the
    user and group `uid` when given (the server runs as root).

    The shell counts its prompts in a file of the harness's own, outside
    the commands' environment and the terminal: a prompt after the last
    Enter is how a test knows that what it started has ended, however fast
    or slow."""

    def __init__(self, cwd, width=80, height=25, env=None, uid=None):
        self.socket = "velmora-e2e-" + uuid.uuid4().hex[:12]
        self.cwd = cwd
        self.own = tempfile.mkdtemp(prefix="velmora-e2e-shell-")
        self.prompts = os.path.join(self.own, "prompts")
        with open(self.prompts, "w"):
            pass
        if uid is not None:
            for path in (self.own, self.prompts):
                os.chown(path, uid, uid)
        self.prompts_before = 0  # when the last Enter was sent
        # A builtin with a redirection: no process, and $? as it was. Taken
        # out of the environment at the first prompt, before any command.
        count_prompts = "export -n PROMPT_COMMAND; printf . >> " + shlex.quote(self.prompts)
        base = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": cwd,
            "LANG": "C.UTF-8",
            "TERM": "xterm-256color",
            "PS1": "$ ",
        }
        # A sanitizer build's settings reach the programs under test.
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                base[key] = os.environ[key]
        base.update(env or {})
        self.env = base
        args = ["new-session", "-d", "-x", str(width), "-y", str(height), "-c", cwd]
        for key, value in base.items():
            args += ["-e", "%s=%s" % (key, value)]
        if uid is not None:
            args += ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups"]
        args += ["env", "-i"] + ["%s=%s" % kv for kv in base.items()] + [
            "PROMPT_COMMAND=" + count_prompts, "bash", "--norc", "--noprofile"]
        self.tmux(*args)
        self.tmux("set-option", "-g", "status", "off")
        self.wait_for(lambda screen: "$" in screen, what="the prompt")

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-L", self.socket] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=check, text=True)

    def close(self):
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.own, ignore_errors=True)

    def prompt_count(self):
        """How many prompts the shell has shown."""
        try:
            return os.path.getsize(self.prompts)
        except OSError:
            return 0

    def type(self, text, enter=False):
        if text:
            self.tmux("send-keys", "-l", "--", text)
        if enter:
            self.keys("Enter")

    def keys(self, *names):
        if "Enter" in names:
            # Whatever this Enter ends, a command line or a running
            # program's input, the shell's next prompt comes after it.
            self.prompts_before = self.prompt_count()
        self.tmux("send-keys", *names)

    def run(self, command):
        self.type(command, enter=True)

    def clear(self):
        """Clears the screen and waits for the prompt alone on it, so that
        what is typed next is not cleared away with it."""
        self.run("clear")
        self.wait_for(lambda s: s.split("\n")[0].rstrip() == "$" and s.count("$") == 1,
                      what="a cleared screen")

    def screen(self, attributes=False):
        args = ["capture-pane", "-p"]
        if attributes:
            args.append("-e")
        return self.tmux(*args).stdout

    def lines(self):
        return self.screen().split("\n")

    def tty(self):
        """The terminal device of the window's shell, as /dev/pts/N."""
        return self.tmux("display-message", "-p", "#{pane_tty}").stdout.strip()

    def cursor(self):
        out = self.tmux("display-message", "-p", "#{cursor_x},#{cursor_y}").stdout.strip()
        x, y = out.split(",")
        return int(x), int(y)

    def alternate_screen(self):
        out = self.tmux("display-message", "-p", "#{alternate_on}").stdout.strip()
        return out == "1"

    def pane_dead_or_idle(self):
        out = self.tmux("display-message", "-p", "#{pane_current_command}").stdout.strip()
        return out

    def shell_asleep(self):
        """Whether the pane's shell is asleep, as at its prompt's read."""
        shell = self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip()
        try:
            with open("/proc/%s/stat" % shell) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "S"
        except OSError:
            return False

    def child_of_shell(self, name):
        """The pid of the shell's child process of that name, or ''."""
        shell = self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip()
        out = subprocess.run(["pgrep", "-P", shell, "-x", name],
                             stdout=subprocess.PIPE, text=True).stdout.split()
        return out[-1] if out else ""

    def descendants(self):
        """The processes below the shell, as (pid, parent pid, name)."""
        shell = self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip()
        table = process_table()
        below = {shell}
        found = []
        grew = True
        while grew:
            grew = False
            for pid, parent, name in table:
                if parent in below and pid not in below:
                    below.add(pid)
                    found.append((pid, parent, name))
                    grew = True
        return found

    def wait_for_process(self, name, caught=0, ignored=0, sleeping=False, timeout=10.0):
        """The pid of a process named `name` below the shell once it catches
        the signals of the mask `caught` and ignores those of `ignored`,
        and, with `sleeping`, sleeps in a call that waits."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for pid, _, found in self.descendants():
                if found != name:
                    continue
                fields = process_status(pid)
                if (signal_set(fields, "SigCgt") & caught != caught or
                        signal_set(fields, "SigIgn") & ignored != ignored):
                    continue
                if sleeping and not fields.get("State", "").startswith("S"):
                    continue
                return pid
            time.sleep(0.02)
        raise AssertionError("no %s got going; the screen shows:\n%s" % (name, self.screen()))

    def pending_input(self):
        """How many bytes typed at the terminal nobody has read yet (in the
        shell's line mode: those of whole lines)."""
        fd = os.open(self.tty(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4), "little")
        finally:
            os.close(fd)

    def wait_for(self, predicate, timeout=10.0, what="the screen"):
        deadline = time.time() + timeout
        screen = ""
        while time.time() < deadline:
            screen = self.screen()
            if predicate(screen):
                return screen
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %s; the screen shows:\n%s" % (what, screen))

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(lambda s: text in s, timeout, repr(text))

    def wait_idle(self, timeout=10.0):
        """Waits until what the last Enter started has ended: the shell has
        shown its next prompt, runs nothing in the foreground, and the main
        screen is back. For the pane's own bash; a shell it execs counts no
        prompts.

        An Enter typed while the command before still ran is counted from
        that command's prompt; the shell then still has the line to read
        (input pending) or is busy starting it (not asleep at its prompt),
        so both are waited out too."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if (self.prompt_count() > self.prompts_before and
                    self.pane_dead_or_idle() == "bash" and not self.alternate_screen() and
                    self.pending_input() == 0 and self.shell_asleep()):
                return
            time.sleep(0.05)
        raise AssertionError("still running:\n" + self.screen())

    def last_status(self):
        marker = uuid.uuid4().hex[:8]
        self.run("echo status-%s=$?" % marker)
        answer = "status-%s=" % marker
        screen = self.wait_for(
            lambda s: any(line.startswith(answer) for line in s.split("\n")), what=answer)
        for line in screen.split("\n"):
            if line.startswith(answer):
                return int(line[len(answer):].strip())
        raise AssertionError(screen)


def wait_until(condition, what, timeout=10.0):
    """Waits until `condition()` holds; fails naming `what` when it does not
    within the timeout."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def process_status(pid):
    """The fields of /proc/PID/status (State, SigCgt, ...); {} once gone."""
    fields = {}
    try:
        with open("/proc/%s/status" % pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
    except OSError:
        pass
    return fields


def signal_set(fields, name):
    """A signal mask of the process's status fields: SigCgt for the signals
    it catches, SigIgn for those it ignores."""
    return int(fields.get(name, "0"), 16)


def signal_mask(*signals):
    """The mask of /proc/PID/status that holds these signals."""
    mask = 0
    for number in signals:
        mask |= 1 << (number - 1)
    return mask


# The signals that end a run: velmora catches them once it has set up.
ENDING_SIGNALS = signal_mask(signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def bytes_read(pid):
    """How many bytes the process has read so far (rchar of /proc/PID/io);
    None once it is gone."""
    try:
        with open("/proc/%s/io" % pid) as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def process_table():
    """Every process as (pid, parent pid, name), read from /proc."""
    table = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                stat = f.read()
        except OSError:
            continue
        # The name is in parentheses and may hold blanks and parentheses.
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = stat[stat.rindex(")") + 2:].split()[1]
        table.append((pid, parent, name))
    return table


def session_key(tty):
    """The name vlm gives the session directory of a terminal: /dev/pts/3
    is pts-3."""
    name = tty[len("/dev/"):] if tty.startswith("/dev/") else tty
    return name.replace("/", "-") if name else "no-terminal"


def session_dir(runtime_dir, tty, run=1):
    """The session directory of vlm's `run`-th run at once in a terminal."""
    key = session_key(tty) + ("" if run == 1 else ".%d" % run)
    return os.path.join(runtime_dir, "velmora", key)


def read_file(path):
    """The bytes of the file, or None when there is none."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def private_directory(path, uid=None):
    """Makes the directory, mode 0700, owned by `uid` when given."""
    os.makedirs(path, exist_ok=True)
    os.chmod(path, 0o700)
    if uid is not None:
        os.chown(path, uid, uid)
    return path


def terminal_modes(term):
    """The modes stty reports once the shell has the terminal back."""
    path = os.path.join(term.cwd, "modes.txt")
    if os.path.exists(path):
        os.remove(path)
    term.run("stty -a > modes.txt")
    term.wait_idle()
    deadline = time.time() + 10
    while not os.path.exists(path) and time.time() < deadline:
        time.sleep(0.05)
    with open(path) as f:
        return set(f.read().replace(";", " ").split())


class TerminalTest(unittest.TestCase):
    """A temporary directory with its own copy of the programs (velmora run
    by hand writes vlm.bat beside itself), a runtime directory of its own
    for vlm's sessions, and a terminal in it."""

    width = 80
    height = 25
    uid = None  # run the shell as this user instead (root only)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vlm-")
        # Removed also when the set-up itself fails (a program not built).
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        for name in ("velmora", "vlm"):
            shutil.copy2(built_program(name), os.path.join(self.bin, name))
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.work)
        self.runtime = private_directory(os.path.join(self.dir, "run"))
        if self.uid is not None:
            os.chmod(self.dir, 0o755)
            for path in (self.bin, self.work, self.runtime):
                os.chown(path, self.uid, self.uid)
        self.term = Terminal(self.work, self.width, self.height, self.environment(),
                             uid=self.uid)
        self.addCleanup(self.term.close)
        # What the shell runs by name must be these copies, not an installed
        # velmora further along PATH.
        for name in ("velmora", "vlm"):
            found = shutil.which(name, path=self.term.env["PATH"])
            self.assertEqual(found and os.path.realpath(found),
                             os.path.realpath(os.path.join(self.bin, name)),
                             "%s on the tests' PATH" % name)

    def environment(self):
        return {"PATH": self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                "XDG_RUNTIME_DIR": self.runtime}

    def session_batch_path(self, term=None, run=1):
        """The vlm.bat that vlm runs in the terminal (this test's one when
        not given)."""
        tty = (term or self.term).tty()
        return os.path.join(session_dir(self.runtime, tty, run), "vlm.bat")

    def session_batch(self, term=None, run=1):
        """The bytes of the session's vlm.bat, or None when there is none."""
        return read_file(self.session_batch_path(term, run))

    def prime_session(self, content=HEADER, term=None):
        """Writes the session's vlm.bat as an earlier vlm run left it, so
        that the next one shows no banner."""
        path = self.session_batch_path(term)
        private_directory(os.path.dirname(os.path.dirname(path)), self.uid)
        private_directory(os.path.dirname(path), self.uid)
        with open(path, "wb") as f:
            f.write(content)
        if self.uid is not None:
            os.chown(path, self.uid, self.uid)
        return path

    def tearDown(self):
        self.term.close()

    def write(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def batch(self):
        """The vlm.bat that velmora run by hand writes beside itself."""
        return read_file(os.path.join(self.bin, "vlm.bat"))

    def assert_terminal_normal(self):
        """Echo, canonical input, the cursor shown, the main screen."""
        self.term.wait_idle()
        self.assertFalse(self.term.alternate_screen())
        flag = self.term.tmux("display-message", "-p", "#{cursor_flag}").stdout.strip()
        self.assertEqual(flag, "1")
        modes = terminal_modes(self.term)
        for mode in ("echo", "icanon", "isig", "icrnl", "opost"):
            self.assertIn(mode, modes)

    def menu(self, lines):
        return b"".join(line + b"\r\n" for line in lines)
