# SPDX-License-Identifier: MIT
"""Measures Velmora side by side with dialog and whiptail and prints one table.

Every figure is measured in this run, on this machine; every ratio compares
two figures taken in the same run, with runs of the programs interleaved so
that a machine that speeds up or slows down affects both sides alike.

    python3 bench/measure.py --bin build/bin [--quick] [--markdown FILE]
"""

import argparse
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# No compiled copy of the driver is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402

MENU_ENTRIES = 20
MOVES = 10          # highlight moves in the runs that measure bytes per move
TITLE = "Pick one"
MEGABYTE = 1 << 20
FILE_SIZES_MB = (1, 10, 100)
# The heap is a limit on what may be reserved, not a reservation: a large
# one costs nothing, and no file below is refused for want of it.
LARGE_HEAP = {"VELMORA_HEAP": str(64 * MEGABYTE)}
TIME = "/usr/bin/time"
STRACE = "/usr/bin/strace"

# What start-up must come to, as a ratio to the other program measured in
# the same run: (what, Velmora's figure, the other's, the most it may be).
STARTUP_TARGETS = (
    ("start to first key wait / whiptail's", "ready", "whiptail", 0.6),
    ("no-argument run / /bin/true's", "noarg", "/bin/true", 2.0),
    ("pick, down + RETURN / whiptail's", "pick", "whiptail", 0.7),
)


def median(values):
    return statistics.median(values)


# ---------------------------------------------------------------- menus

def letters(n):
    return [chr(ord("a") + i) for i in range(n)]


def write_pick_menu(path):
    lines = ["#" + TITLE]
    for i, key in enumerate(letters(MENU_ENTRIES)):
        lines.append("*%s Entry %02d" % (key, i + 1))
        lines.append("echo picked %02d" % (i + 1))
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def peer_arguments():
    args = []
    for i, key in enumerate(letters(MENU_ENTRIES)):
        args += [key, "Entry %02d" % (i + 1)]
    return args


def comment_block():
    # Lines of many lengths, as notes in a real file are; one block of them
    # is repeated to fill the file.
    lines = []
    for i in range(1000):
        text = "; note %04d: " % i + "keep the tools in order " * (i % 9)
        lines.append(text[:20 + (i * 37) % 180])
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def write_large_menu(path, size):
    """Comment lines with a few menus of command lines spread through."""
    menus = 6
    block = comment_block()
    with open(path, "wb") as f:
        f.write(b"; a large menu file\r\n#" + TITLE.encode() + b"\r\n")
        for m in range(menus):
            f.write(("*%s Menu %d\r\n" % (letters(menus)[m], m + 1)).encode())
            for c in range(40):
                f.write(("cd \\work\\project%d && run step %02d %%1\r\n"
                         % (m, c)).encode())
            target = size * (m + 1) // menus
            while f.tell() + len(block) <= target:
                f.write(block)
            rest = target - f.tell()
            if rest > 0:
                f.write(b";" + b"x" * (rest - 3) + b"\r\n" if rest >= 3
                        else b"\r\n"[:rest])


def write_full_menu(path, menus=80, commands=60):
    """The most a pick can hold: 80 menus of 60 command lines of 128 bytes."""
    with open(path, "wb") as f:
        f.write(b"#" + TITLE.encode() + b"\r\n")
        for m in range(menus):
            f.write(("*%c Menu %02d\r\n" % (33 + m, m + 1)).encode())
            for c in range(commands):
                line = "echo menu %02d line %02d " % (m + 1, c + 1)
                f.write((line + "x" * (128 - len(line)) + "\r\n").encode())


# ---------------------------------------------------------------- runs

class Bench:
    def __init__(self, bin_dir, work):
        self.work = work
        # vlm.bat is written beside the program, so it runs from a copy.
        self.velmora = os.path.join(work, "velmora")
        shutil.copy2(os.path.join(bin_dir, "velmora"), self.velmora)
        self.batch = os.path.join(work, "vlm.bat")
        self.menu = os.path.join(work, "pick20.mnu")
        write_pick_menu(self.menu)
        self.err = os.path.join(work, "stderr.txt")
        self.peer_args = peer_arguments()

    # One pick. `downs` cursor-down keys then RETURN; checks what was picked.
    def pick(self, program, downs, typing, wrap=(), env=None):
        keys = ["DOWN"] * downs + [b"\r"]
        if program == "velmora":
            # A stale pick in vlm.bat must not pass for this one; the file
            # stays, so that it is rewritten as in every real run.
            with open(self.batch, "wb") as f:
                f.write(b"rem stale\r\n")
            argv = [self.velmora, self.menu]
            r = ptyrun.run(list(wrap) + argv, keys, typing, env=env)
            with open(self.batch, "rb") as f:
                got = f.read().splitlines()[-1].decode()
            want = "echo picked %02d" % (downs + 1)
        else:
            argv = ["/usr/bin/" + program, "--menu", TITLE, "25", "80",
                    str(MENU_ENTRIES)] + self.peer_args
            r = ptyrun.run(list(wrap) + argv, keys, typing,
                           stderr_path=self.err, env=env)
            with open(self.err) as f:
                got = f.read().strip()
            want = letters(MENU_ENTRIES)[downs]
        if r.exit_code != 0 or got != want:
            raise SystemExit("%s: picked %r, exit %d; wanted %r" %
                             (program, got, r.exit_code, want))
        return r

    def cancel(self, program):
        if program == "velmora":
            r = ptyrun.run([self.velmora, self.menu], [b"\x1b"], ptyrun.READY)
            want = 0
        else:
            r = ptyrun.run(["/usr/bin/" + program, "--menu", TITLE, "25", "80",
                            str(MENU_ENTRIES)] + self.peer_args, [b"\x1b"],
                           ptyrun.READY, stderr_path=self.err)
            want = 255  # their exit code for ESC
        if r.exit_code != want:
            raise SystemExit("%s: ESC gave exit %d" % (program, r.exit_code))
        return r

    def read_file(self, path):
        r = ptyrun.run([self.velmora, path], [b"\r"], ptyrun.AHEAD,
                       env=LARGE_HEAP)
        if r.exit_code != 0:
            raise SystemExit("velmora %s: exit %d" % (path, r.exit_code))
        return r

    def count_lines(self, path):
        r = ptyrun.run(["/usr/bin/wc", "-l", path])
        if r.exit_code != 0:
            raise SystemExit("wc -l %s: exit %d" % (path, r.exit_code))
        return r

    # How many write calls reach the terminal in one run: over a remote
    # link each is apt to travel as a packet of its own.
    def terminal_writes(self, run_it):
        return self.terminal_write_counts(run_it)[0]

    # The write calls to the terminal in one run, and those of them made
    # before the first key was read: the first picture, when keys are typed
    # only once the program waits for one.
    def terminal_write_counts(self, run_it):
        writes, first, _ = self.first_picture(run_it)
        return writes, first

    # The same, and the bytes of the first picture.
    def first_picture(self, run_it):
        out = os.path.join(self.work, "strace.txt")
        run_it([STRACE, "-f", "-y", "-s", "0", "-e", "trace=read,write", "-o", out])
        tty = r"\(\d+</dev/(pts/\d+|tty)>"
        writes = 0
        written = 0
        first = None
        with open(out, errors="replace") as f:
            for line in f:
                if re.search(r"write" + tty, line):
                    writes += 1
                    if first is None:
                        sent = re.search(r"= (\d+)$", line.strip())
                        written += int(sent.group(1)) if sent else 0
                elif first is None and re.search(r"read" + tty + r".*\)\s+= [1-9]",
                                                  line):
                    first = (writes, written)
        if first is None:
            first = (writes, written)
        return writes, first[0], first[1]

    # Peak memory of one run, as /usr/bin/time reports it, in KiB.
    def max_rss(self, run_it):
        out = os.path.join(self.work, "time.txt")
        run_it([TIME, "-f", "%M", "-o", out])
        with open(out) as f:
            return int(f.read().split()[-1])


def interleaved(rounds, cases):
    """Runs each case once per round, in turn; gives each case's results."""
    results = {name: [] for name in cases}
    for _ in range(rounds):
        for name, case in cases.items():
            results[name].append(case())
    return results


def hyperfine_in_pty(work, commands, runs):
    """hyperfine, itself on a pty, so that the programs have a terminal."""
    export = os.path.join(work, "hyperfine.json")
    argv = [shutil.which("hyperfine"), "-N", "--warmup", "20", "--runs",
            str(runs), "--export-json", export] + commands
    r = ptyrun.run(argv, timeout=600)
    if r.exit_code != 0:
        raise SystemExit("hyperfine failed:\n" +
                         r.output.decode("utf-8", "replace")[-2000:])
    with open(export) as f:
        data = json.load(f)
    return [result["median"] for result in data["results"]]


# ---------------------------------------------------------------- table

class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, velmora, against, value, ratio=True):
        self.rows.append((figure, velmora, against, value, ratio))

    @staticmethod
    def _cell(x):
        if isinstance(x, str):
            return x
        if isinstance(x, int):
            return str(x)
        return "%.2f" % x if x < 100 else "%.1f" % x if x < 1000 else \
            "%.0f" % x

    def lines(self):
        head = ("figure", "Velmora", "against", "value", "Velmora/it")
        body = []
        last = None
        for figure, v, against, value, ratio in self.rows:
            r = "%.2f" % (v / value) if ratio and value else "-"
            shown = "" if figure == last else figure
            vv = "" if figure == last else self._cell(v)
            body.append((shown, vv, against, self._cell(value), r))
            last = figure
        widths = [max(len(row[i]) for row in [head] + body)
                  for i in range(5)]
        out = []
        for row in [head] + body:
            out.append("| " + " | ".join(
                c.ljust(widths[i]) if i in (0, 2) else c.rjust(widths[i])
                for i, c in enumerate(row)) + " |")
            if row is head:
                out.append("|" + "|".join(
                    "-" * (w + 2) if i in (0, 2) else "-" * (w + 1) + ":"
                    for i, w in enumerate(widths)) + "|")
        return out


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def machine_lines(bin_dir):
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break

    def version(argv):
        try:
            p = subprocess.run(argv, capture_output=True, text=True,
                               timeout=10)
            return (p.stdout + p.stderr).strip().splitlines()[0]
        except (OSError, IndexError, subprocess.SubprocessError):
            return "?"

    return [
        "machine: %d cores (nproc), %s, Linux %s" % (
            os.cpu_count(), cpu, platform.release()),
        "peers: %s; %s; %s" % (version(["dialog", "--version"]),
                               version(["whiptail", "--version"]),
                               version(["hyperfine", "--version"])),
        "velmora: %s" % os.path.realpath(os.path.join(bin_dir, "velmora")),
    ]


# ---------------------------------------------------------------- main

def measure_picks(bench, rounds, progs):
    """A full pick: cursor down and RETURN typed the moment the program
    waits for its first key (dialog and whiptail throw away keys typed
    before they start, so this is the earliest that works for all three).
    Gives the runs, and the medians of the whole pick and of its start to
    the first key wait, in ms."""
    for p in progs:
        bench.pick(p, 1, ptyrun.READY)  # warm the page cache
    runs = interleaved(rounds, {
        p: (lambda p=p: bench.pick(p, 1, ptyrun.READY)) for p in progs})
    pick_ms = {p: median([r.seconds for r in runs[p]]) * 1000.0 for p in progs}
    ready_ms = {p: median([r.ready_seconds for r in runs[p]]) * 1000.0
                for p in progs}
    return runs, pick_ms, ready_ms


def measure_no_argument_run(bench, runs, rounds=5):
    """The run without an argument (banner and vlm.bat) against a process
    that does nothing, in ms. hyperfine runs one command's runs, then the
    other's: on a shared machine whose load shifts meanwhile that alone
    moves the ratio, so the runs are split into rounds that take the two
    in turn, each round starting with the other, and the medians of the
    rounds' medians are given."""
    velmora, floor = [], []
    for i in range(rounds):
        commands = [bench.velmora, "/bin/true"]
        if i % 2:
            commands.reverse()
        medians = dict(zip(commands, hyperfine_in_pty(
            bench.work, commands, max(10, runs // rounds))))
        velmora.append(medians[bench.velmora])
        floor.append(medians["/bin/true"])
    return median(velmora) * 1000.0, median(floor) * 1000.0


def startup_lines(pick_ms, ready_ms, noarg_ms):
    figures = {"ready": ready_ms, "noarg": {"velmora": noarg_ms[0],
                                            "/bin/true": noarg_ms[1]},
               "pick": pick_ms}
    lines = ["start-up against its targets (Velmora's time / the other's, "
             "measured side by side in this run):"]
    for what, key, other, most in STARTUP_TARGETS:
        ratio = figures[key]["velmora"] / figures[key][other]
        lines.append("  %-40s %6.3f  at most %.2f  %s" % (
            what, ratio, most, "met" if ratio <= most else "NOT MET"))
    return lines


def measure_startup(bench, rounds, quick):
    """The three start-up ratios alone."""
    _, pick_ms, ready_ms = measure_picks(bench, rounds, ("velmora", "whiptail"))
    noarg = measure_no_argument_run(bench, 100 if quick else 300)
    return startup_lines(pick_ms, ready_ms, noarg)


def measure(bench, rounds, file_rounds, quick):
    t = Table()
    ms = 1000.0
    peers = ("dialog", "whiptail")
    progs = ("velmora",) + peers

    runs, pick_ms, ready_ms = measure_picks(bench, rounds, progs)
    ahead = interleaved(rounds, {
        "velmora": lambda: bench.pick("velmora", 1, ptyrun.AHEAD)})["velmora"]
    for p in peers:
        t.add("pick: down + RETURN, median ms", pick_ms["velmora"], p,
              pick_ms[p])
    t.add("pick, keys typed before start, ms", median(
        [r.seconds for r in ahead]) * ms, "(peers drop them)", "-", False)
    for p in peers:
        t.add("  of it: start to first key wait, ms", ready_ms["velmora"], p,
              ready_ms[p])

    pick_bytes = {p: median([len(r.output) for r in runs[p]]) for p in progs}
    for p in peers:
        t.add("bytes to the terminal for that pick", int(
            pick_bytes["velmora"]), p, int(pick_bytes[p]))

    # Bytes per highlight move: k moves against none, typed as one burst
    # and typed one key per wait, as a person types.
    reps = 1 if quick else 3
    per_move = {}
    for typing in (ptyrun.READY, ptyrun.PACED):
        for p in progs:
            none = median([len(bench.pick(p, 0, typing).output)
                           for _ in range(reps)])
            some = median([len(bench.pick(p, MOVES, typing).output)
                           for _ in range(reps)])
            per_move[typing, p] = (some - none) / MOVES
    for typing, label in ((ptyrun.PACED, "one key per wait"),
                          (ptyrun.READY, "typed as one burst")):
        for p in peers:
            t.add("bytes per highlight move, %s" % label,
                  per_move[typing, "velmora"], p, per_move[typing, p])

    writes = {}
    first_picture = {}
    for p in progs:
        none, first_picture[p] = bench.terminal_write_counts(
            lambda w, p=p: bench.pick(p, 0, ptyrun.PACED, wrap=w))
        some = bench.terminal_writes(
            lambda w, p=p: bench.pick(p, MOVES, ptyrun.PACED, wrap=w))
        one = bench.terminal_writes(
            lambda w, p=p: bench.pick(p, 1, ptyrun.READY, wrap=w))
        writes[p] = (one, (some - none) / MOVES)
    for p in peers:
        t.add("write calls to the terminal for that pick", writes["velmora"][0],
              p, writes[p][0])
    for p in peers:
        t.add("write calls for the first picture", first_picture["velmora"],
              p, first_picture[p])
    for p in peers:
        t.add("write calls per highlight move, one key per wait",
              writes["velmora"][1], p, writes[p][1])

    # The first picture on a terminal whose clearing does not fill with
    # the background colour (tmux's own entry has no bce): each blank must
    # be drawn in its colour.
    pictures = {}
    for term in ("xterm-256color", "tmux-256color"):
        for p in progs:
            counts = [bench.first_picture(
                lambda w, p=p: bench.pick(p, 0, ptyrun.PACED, wrap=w,
                                          env={"TERM": term}))
                for _ in range(reps)]
            pictures[term, p] = (median([c[2] for c in counts]),
                                 median([c[1] for c in counts]))
    for term in ("xterm-256color", "tmux-256color"):
        for p in peers:
            t.add("bytes of the first picture, TERM=%s" % term,
                  int(pictures[term, "velmora"][0]), p, int(pictures[term, p][0]))
    for p in peers:
        t.add("write calls for the first picture, TERM=tmux-256color",
              pictures["tmux-256color", "velmora"][1], p,
              pictures["tmux-256color", p][1])

    # Cancelling: from ESC typed to the end of the process. A lone ESC may
    # be the start of a key's escape sequence, so each program waits a
    # while for more before it takes it as ESC.
    esc = interleaved(3 if quick else 5, {
        p: (lambda p=p: bench.cancel(p)) for p in progs})
    esc_ms = {p: median([r.seconds - r.ready_seconds for r in esc[p]]) * ms
              for p in progs}
    for p in peers:
        t.add("cancel: ESC to exit, ms", esc_ms["velmora"], p, esc_ms[p])

    rss_reps = 1 if quick else 3
    rss = {p: median([bench.max_rss(
        lambda w, p=p: bench.pick(p, 1, ptyrun.READY, wrap=w))
        for _ in range(rss_reps)]) for p in progs}
    for p in peers:
        t.add("max RSS of that pick, KiB", rss["velmora"], p, rss[p])

    # Start-up: the run without an argument (banner and vlm.bat) against
    # a process that does nothing.
    noarg = measure_no_argument_run(bench, 100 if quick else 300)
    t.add("no-argument run (hyperfine median), ms", noarg[0], "/bin/true",
          noarg[1])
    rss_v = median([bench.max_rss(lambda w: ptyrun.run(w + [bench.velmora]))
                    for _ in range(rss_reps)])
    rss_t = median([bench.max_rss(lambda w: ptyrun.run(w + ["/bin/true"]))
                    for _ in range(rss_reps)])
    t.add("max RSS of the no-argument run, KiB", rss_v, "/bin/true", rss_t)

    # Reading menu files: Velmora with RETURN typed ahead (the box is drawn
    # and the first menu picked at once) against wc -l on the same file.
    sizes = FILE_SIZES_MB[:2] if quick else FILE_SIZES_MB
    for mb in sizes:
        path = os.path.join(bench.work, "large%d.mnu" % mb)
        write_large_menu(path, mb * MEGABYTE)
        bench.read_file(path)
        bench.count_lines(path)
        n = max(5, file_rounds // mb)
        res = interleaved(n, {
            "velmora": lambda: bench.read_file(path),
            "wc": lambda: bench.count_lines(path)})
        v = median([r.seconds for r in res["velmora"]]) * ms
        w = median([r.seconds for r in res["wc"]]) * ms
        t.add("read %d MB menu file, ms" % mb, v, "wc -l", w)
        t.add("  per MB at %d MB, ms" % mb, v / mb, "wc -l", w / mb)
        rv = median([bench.max_rss(lambda w_: ptyrun.run(
            w_ + [bench.velmora, path], [b"\r"], env=LARGE_HEAP))
            for _ in range(rss_reps)])
        rw = median([bench.max_rss(lambda w_: ptyrun.run(
            w_ + ["/usr/bin/wc", "-l", path])) for _ in range(rss_reps)])
        t.add("  max RSS at %d MB, KiB" % mb, rv, "wc -l", rw)
        os.remove(path)

    full = os.path.join(bench.work, "full.mnu")
    write_full_menu(full)
    bench.read_file(full)
    rv = median([bench.max_rss(lambda w: ptyrun.run(
        w + [bench.velmora, full], [b"\r"], env=LARGE_HEAP))
        for _ in range(rss_reps)])
    t.add("max RSS, 80 menus of 60 command lines, KiB", rv,
          "20-entry pick", rss["velmora"])
    res = interleaved(rounds, {
        "full": lambda: bench.read_file(full),
        "small": lambda: bench.read_file(bench.menu)})
    t.add("time, 80 menus of 60 command lines, ms",
          median([r.seconds for r in res["full"]]) * ms, "20-entry pick",
          median([r.seconds for r in res["small"]]) * ms)
    return t, startup_lines(pick_ms, ready_ms, noarg)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True,
                        help="directory holding the velmora program")
    parser.add_argument("--rounds", type=int, default=51)
    parser.add_argument("--file-rounds", type=int, default=21)
    parser.add_argument("--quick", action="store_true",
                        help="fewer runs and no 100 MB file, for a try")
    parser.add_argument("--startup", action="store_true",
                        help="only the three start-up ratios and their targets")
    parser.add_argument("--markdown", help="also write the table here")
    parser.add_argument("--keep", action="store_true",
                        help="keep the temporary directory")
    args = parser.parse_args()
    if args.quick:
        args.rounds = min(args.rounds, 7)
        args.file_rounds = min(args.file_rounds, 3)
    for tool in ("dialog", "whiptail", "hyperfine", TIME, STRACE):
        if shutil.which(tool) is None:
            raise SystemExit("%s is missing (bench/run installs it)" % tool)

    # Short, so that the menu file paths stay within DOS's 79 bytes.
    work = tempfile.mkdtemp(prefix="vlmb.", dir="/tmp")
    load_before = load_average()
    try:
        bench = Bench(args.bin, work)
        if args.startup:
            table, startup = None, measure_startup(bench, args.rounds, args.quick)
        else:
            table, startup = measure(bench, args.rounds, args.file_rounds,
                                     args.quick)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    lines = machine_lines(args.bin)
    lines.append("load average (1, 5, 15 min) at the start: %s; at the end: %s"
                 % (load_before, load_average()))
    lines.append("")
    if table is not None:
        lines += table.lines() + [""]
    lines += startup
    print("\n".join(lines))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
