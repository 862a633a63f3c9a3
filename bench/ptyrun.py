# SPDX-License-Identifier: MIT
"""Runs a program on a fresh pseudo-terminal and records what it writes.

Each run gets its own pty of a fixed size (80x25), a fixed environment
(TERM=xterm-256color, LANG=C.UTF-8) and keys to type, and is timed from the
spawn to the reaping of the process. Every byte the program writes to the
terminal is kept, so that programs can be compared by the traffic a remote
terminal would have to carry.

Keys can be typed three ways:

  ahead   all of them into the input queue before the program starts
  ready   all of them at once, the moment the program first waits for a key
  paced   one key each time the program waits for a key, as a person types

"Waits for a key" is read from /proc: the process sleeps in read, poll or
select, and (for paced typing) has read every byte typed so far.

Used by bench/measure.py; also runnable by hand:

    python3 bench/ptyrun.py --typing paced --keys DOWN --keys '\\r' -- velmora MENU
"""

import argparse
import fcntl
import os
import select
import struct
import sys
import termios
import time

ROWS = 25
COLUMNS = 80

# The environment every program sees: nothing of the caller's leaks in, so
# a locale or terminal type set by whoever runs the bench changes nothing.
BASE_ENVIRONMENT = {
    "TERM": "xterm-256color",
    "LANG": "C.UTF-8",
    "PATH": "/usr/local/bin:/usr/bin:/bin",
    "HOME": "/tmp",
}

# x86-64 numbers of the calls a terminal program sleeps in for a key.
WAIT_SYSCALLS = {"0", "7", "23", "232", "270", "271", "281"}

AHEAD, READY, PACED = "ahead", "ready", "paced"


class Run:
    """What one run gave."""

    def __init__(self, seconds, ready_seconds, output, status):
        self.seconds = seconds              # spawn to reaped
        self.ready_seconds = ready_seconds  # spawn to first wait for a key
        self.output = output                # every byte written to the pty
        self.status = status

    @property
    def exit_code(self):
        if os.WIFEXITED(self.status):
            return os.WEXITSTATUS(self.status)
        return 128 + os.WTERMSIG(self.status)


def _input_side_raw(fd):
    # Keys typed ahead reach the line discipline before the program has set
    # its own mode. In the default cooked mode they would be echoed and
    # RETURN turned into LF; raw input gives every program exactly the bytes
    # typed. Output processing stays as a terminal has it (LF as CR LF).
    attrs = termios.tcgetattr(fd)
    attrs[0] &= ~(termios.ICRNL | termios.INLCR | termios.IGNCR |
                  termios.IXON | termios.ISTRIP | termios.BRKINT)
    attrs[3] &= ~(termios.ICANON | termios.ECHO | termios.ECHONL |
                  termios.IEXTEN)
    attrs[6][termios.VMIN] = 1
    attrs[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def _spawn_on(slave_name, argv, env, stderr_path):
    # posix_spawn (vfork underneath) keeps the driver's own cost per run low
    # and alike for every program. After setsid, opening the pty slave makes
    # it the controlling terminal, so /dev/tty works in the program.
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
        (os.POSIX_SPAWN_DUP2, 0, 1),
    ]
    if stderr_path:
        actions.append((os.POSIX_SPAWN_OPEN, 2, stderr_path,
                        os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644))
    else:
        actions.append((os.POSIX_SPAWN_DUP2, 0, 2))
    return os.posix_spawn(argv[0], argv, env, file_actions=actions,
                          setsid=True)


def _read_proc(pid, name):
    try:
        with open("/proc/%d/%s" % (pid, name)) as f:
            return f.read()
    except OSError:
        return ""


def _leaf(pid):
    # A wrapper such as /usr/bin/time waits for its child; the child is the
    # program whose waiting for keys counts.
    while True:
        children = _read_proc(pid, "task/%d/children" % pid).split()
        if not children:
            return pid
        pid = int(children[0])


def _waiting_for_key(pid):
    stat = _read_proc(pid, "stat")
    if not stat or stat[stat.rindex(")") + 2] != "S":
        return False
    call = _read_proc(pid, "syscall").split()
    return bool(call) and call[0] in WAIT_SYSCALLS


def _bytes_read(pid):
    for line in _read_proc(pid, "io").splitlines():
        if line.startswith("rchar:"):
            return int(line.split()[1])
    return -1


# Cursor keys are sent as the terminal would send them: in the cursor-key
# mode the program has set (DECCKM: CSI ? 1 h application, CSI ? 1 l
# normal), since a program that asked for one mode knows only that form.
CURSOR_KEYS = {"UP": b"A", "DOWN": b"B", "RIGHT": b"C", "LEFT": b"D"}


def _key_bytes(key, output):
    if isinstance(key, bytes):
        return key
    final = CURSOR_KEYS[key]
    application = output.rfind(b"\x1b[?1h") > output.rfind(b"\x1b[?1l")
    return (b"\x1bO" if application else b"\x1b[") + final


def run(argv, keys=(), typing=AHEAD, env=None, stderr_path=None,
        timeout=120.0, rows=ROWS, columns=COLUMNS):
    """Runs argv on a new pty, typing `keys`: byte strings, or the names
    of cursor keys ("DOWN")."""
    environment = dict(BASE_ENVIRONMENT)
    if env:
        environment.update(env)
    keys = list(keys)
    master, slave = os.openpty()
    try:
        fcntl.ioctl(slave, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns, 0, 0))
        _input_side_raw(slave)
        slave_name = os.ttyname(slave)
        if typing == AHEAD and keys:
            os.write(master, b"".join(_key_bytes(k, b"") for k in keys))
            keys = []
        started = time.perf_counter()
        pid = _spawn_on(slave_name, argv, environment, stderr_path)
        # The driver keeps no slave open, so the master reads EIO as soon
        # as the program has closed it, at its exit.
        os.close(slave)
        slave = -1
        output = bytearray()
        deadline = started + timeout
        ready_at = None
        expected_read = None  # paced: rchar once the last key is taken
        while True:
            now = time.perf_counter()
            if now > deadline:
                os.kill(pid, 9)
                break
            # While keys are left, look at the program between short waits;
            # once all are typed, just drain the output.
            wait = 0.0002 if keys or ready_at is None and typing != AHEAD \
                else deadline - now
            ready, _, _ = select.select([master], [], [], wait)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                output += chunk
                continue
            if typing == AHEAD or (not keys and ready_at is not None):
                continue
            # Looked up each time: a wrapper may fork more than once.
            watched = _leaf(pid)
            if not _waiting_for_key(watched):
                continue
            if expected_read is not None and \
                    _bytes_read(watched) < expected_read:
                continue
            if ready_at is None:
                ready_at = time.perf_counter() - started
            if not keys:
                continue
            if typing == READY:
                os.write(master,
                         b"".join(_key_bytes(k, output) for k in keys))
                keys = []
            else:
                key = _key_bytes(keys.pop(0), output)
                base = _bytes_read(watched)
                os.write(master, key)
                expected_read = base + len(key)
        _, status, _ = os.wait4(pid, 0)
        finished = time.perf_counter()
        return Run(finished - started, ready_at, bytes(output), status)
    finally:
        os.close(master)
        if slave >= 0:
            os.close(slave)


def _unescape(text):
    if text in CURSOR_KEYS:
        return text
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keys", action="append", default=[],
                        help="one key, \\x escapes; repeat for more")
    parser.add_argument("--typing", choices=[AHEAD, READY, PACED],
                        default=AHEAD)
    parser.add_argument("--stderr", help="file for the program's stderr")
    parser.add_argument("--dump", help="file for the bytes written")
    parser.add_argument("argv", nargs="+")
    args = parser.parse_args()
    result = run(args.argv, [_unescape(k) for k in args.keys], args.typing,
                 stderr_path=args.stderr)
    if args.dump:
        with open(args.dump, "wb") as f:
            f.write(result.output)
    ready = "-" if result.ready_seconds is None else \
        "%.2f ms" % (result.ready_seconds * 1000)
    print("exit %d  %.2f ms  ready %s  %d bytes" % (
        result.exit_code, result.seconds * 1000, ready, len(result.output)))


if __name__ == "__main__":
    sys.exit(main())
