#!/usr/bin/env python3
"""Side by side: vistrel, `dialog --form` and a program on ncurses' form
library showing the same eight fields, run interleaved in a private tmux
server (80 x 25, TERM=tmux-256color, LC_ALL=C.UTF-8); prints a Markdown table
of medians and of each figure as a ratio to vistrel's.

  compare.py [--build DIR] [--runs N] [--warmup N] [--keep]

Per run: launch to complete first paint (launch: the launcher's clock just
before fork; paint complete: the last byte of output tmux passed on before
the program went quiet, timestamped by the pipe-pane recorder), the bytes of
that paint, the bytes per typed character (40 characters into the first two
fields, each typed after the last one showed), the time from sending Esc to
the program's exit (as its parent, the launcher, saw it), and the program's
peak resident memory (ru_maxrss of the launcher's direct child, which execs
nothing else). Once per program, after the runs: the CPU time it used over
three seconds of waiting for a key. Screens are polled every 20 ms."""

import argparse
import os
import platform
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

POLL = 0.02
DEADLINE = 10.0
TERM = "tmux-256color"
HERE = os.path.dirname(os.path.abspath(__file__))
LABELS = ["Name:", "Company:", "Street:", "City:", "Postcode:", "Country:", "Phone:", "Mail:"]
TYPED = ["abcdefghijklmnopqrst", "uvwxyzABCDEFGHIJKLMN"]
IDLE_SECONDS = 3.0


def record(prefix):
    """The pipe-pane end: raw bytes to PREFIX.bin, "time_ns total" per chunk
    to PREFIX.times, PREFIX.ready once listening."""
    with open(prefix + ".bin", "wb") as raw, open(prefix + ".times", "w") as times:
        open(prefix + ".ready", "w").close()
        total = 0
        while True:
            chunk = os.read(0, 65536)
            if not chunk:
                return
            t = time.monotonic_ns()
            total += len(chunk)
            raw.write(chunk)
            raw.flush()
            times.write(f"{t} {total}\n")
            times.flush()


def dialog_argv():
    argv = ["dialog", "--title", "Customer", "--form", "", "14", "48", "8"]
    for i, label in enumerate(LABELS, 1):
        argv += [label, str(i), "2", "", str(i), "12", "20", "20"]
    return argv


def programs(build):
    return [
        # name, argv, key that moves to the second field (None: the program
        # moves on by itself when a field is full)
        ("vistrel", [os.path.join(build, "viewer", "vistrel"), "form8"], None),
        ("dialog", dialog_argv(), "Down"),
        ("formlib", [os.path.join(build, "bench", "formlib_form")], None),
    ]


class Server:
    """A private tmux server; each run gets a session of its own."""

    def __init__(self, workdir):
        self.name = f"panel-bench-{os.getpid()}"
        self.conf = os.path.join(workdir, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write(f"set -g default-terminal {TERM}\n"
                    "set -g status off\n"
                    "set -g history-limit 0\n"
                    "set -g remain-on-exit off\n")

    def tmux(self, *args, check=True):
        env = dict(os.environ)
        env.pop("TMUX", None)
        r = subprocess.run(["tmux", "-L", self.name, "-f", self.conf, *args],
                           capture_output=True, text=True, env=env)
        if check and r.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def close(self):
        self.tmux("kill-server", check=False)


def wait_for(check, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(POLL)


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def cpu_ticks(pid):
    fields = read_text(f"/proc/{pid}/stat").rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12]), fields[0]


class Run:
    def __init__(self, server, workdir, n, argv, launch):
        self.server = server
        self.session = f"run{n}"
        self.prefix = os.path.join(workdir, f"run{n}")
        self.report = self.prefix + ".report"
        go = self.prefix + ".go"
        os.mkfifo(go)
        cmd = (f"unset ESCDELAY NO_COLOR LANG LC_CTYPE; export LC_ALL=C.UTF-8 TERM={TERM}; "
               f"read _ <{shlex.quote(go)}; exec " +
               " ".join(shlex.quote(a) for a in [launch, self.report, *argv]) + " 2>/dev/null")
        server.tmux("new-session", "-d", "-s", self.session, "-x", "80", "-y", "25", "-c", HERE,
                    "sh", "-c", cmd)
        recorder = f"exec {shlex.quote(sys.executable)} {shlex.quote(os.path.abspath(__file__))} " \
                   f"--record {shlex.quote(self.prefix)}"
        server.tmux("pipe-pane", "-O", "-t", self.session, recorder)
        wait_for(lambda: os.path.exists(self.prefix + ".ready"), "the recorder")
        with open(go, "w") as f:
            f.write("\n")
        pid_line = wait_for(lambda: read_text(self.report + ".pid"), "the program to start")
        pid, start = pid_line.split()
        self.pid, self.start_ns = int(pid), int(start)

    def screen(self):
        return self.server.tmux("capture-pane", "-p", "-t", self.session)

    def size(self):
        try:
            return os.path.getsize(self.prefix + ".bin")
        except FileNotFoundError:
            return 0

    def quiet(self):
        """Waits until no output has come for three polls while the program
        sleeps; gives the byte count then."""
        last, still = -1, 0
        end = time.monotonic() + DEADLINE
        while still < 3:
            if time.monotonic() > end:
                raise RuntimeError("the program never went quiet")
            n = self.size()
            state = cpu_ticks(self.pid)[1]
            still = still + 1 if n == last and state == "S" else 0
            last = n
            time.sleep(POLL)
        return last

    def time_of_byte(self, total):
        """When the recorder received the chunk that brought it to total."""
        for line in read_text(self.prefix + ".times").splitlines():
            t, n = map(int, line.split())
            if n >= total:
                return t
        raise RuntimeError("byte count not in the recorder's log")

    def keys(self, *names):
        self.server.tmux("send-keys", "-t", self.session, *names)

    def finish(self):
        text = wait_for(lambda: read_text(self.report), "the program to end")
        self.server.tmux("kill-session", "-t", self.session, check=False)
        start, end, status, maxrss, _, _ = map(int, text.split())
        return end, status, maxrss


def one_run(server, workdir, n, prog, launch, idle=False):
    name, argv, advance = prog
    run = Run(server, workdir, n, argv, launch)
    try:
        return measure(run, advance, idle)
    except RuntimeError as e:
        raise RuntimeError(f"{name}: {e}; screen:\n{run.screen()}") from None


def measure(run, advance, idle):
    wait_for(lambda: all(l in run.screen() for l in LABELS), "the form")
    paint_bytes = run.quiet()
    paint_ms = (run.time_of_byte(paint_bytes) - run.start_ns) / 1e6
    result = {"paint_ms": paint_ms, "paint_bytes": paint_bytes}
    if idle:
        before = cpu_ticks(run.pid)[0]
        time.sleep(IDLE_SECONDS)  # the measuring window itself
        result["idle_ticks"] = cpu_ticks(run.pid)[0] - before
    typed_bytes = 0
    for i, text in enumerate(TYPED):
        if i > 0 and advance is not None:
            y = run.server.tmux("display-message", "-p", "-t", run.session, "#{cursor_y}")
            run.keys(advance)
            wait_for(lambda: run.server.tmux("display-message", "-p", "-t", run.session,
                                             "#{cursor_y}") != y, "the next field")
        before = run.quiet()
        for k in range(1, len(text) + 1):
            run.keys("-l", text[k - 1])
            # dialog keeps the last cell of a field for the cursor and
            # scrolls instead: what has to show is the end of the text.
            wait_for(lambda: text[max(0, k - 19):k] in run.screen(),
                     f"{text[:k]!r} on the screen")
        typed_bytes += run.quiet() - before
    result["key_bytes"] = typed_bytes / sum(len(t) for t in TYPED)
    sent = time.monotonic_ns()
    run.keys("Escape")
    end, status, maxrss = run.finish()
    result["esc_ms"] = (end - sent) / 1e6
    result["maxrss_kb"] = maxrss
    return result


def machine():
    model = ""
    for line in read_text("/proc/cpuinfo").splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    return f"{os.cpu_count()} CPUs ({model}), Linux {platform.release()}"


def table(results, idle):
    names = list(results)
    rows = [
        ("Launch to complete first paint (ms)", "paint_ms", "{:.1f}"),
        ("Bytes of the first paint", "paint_bytes", "{:.0f}"),
        ("Bytes per typed character", "key_bytes", "{:.2f}"),
        ("Esc to exit (ms)", "esc_ms", "{:.1f}"),
        ("Peak resident memory (KB)", "maxrss_kb", "{:.0f}"),
    ]
    head = "| Median of each | " + " | ".join(
        n if i == 0 else f"{n} | {n} / {names[0]}" for i, n in enumerate(names)) + " |"
    out = [head, "|---" * (1 + 2 * len(names) - 1) + "|"]
    for label, key, fmt in rows:
        med = [statistics.median(r[key] for r in results[n]) for n in names]
        cells = [fmt.format(med[0])]
        for m in med[1:]:
            cells += [fmt.format(m), f"{m / med[0]:.2f}" if med[0] else "-"]
        out.append(f"| {label} | " + " | ".join(cells) + " |")
    cells = [str(idle[names[0]])]
    for n in names[1:]:
        cells += [str(idle[n]), ""]
    out.append(f"| CPU while waiting {IDLE_SECONDS:.0f} s for a key (ticks of 10 ms) | " +
               " | ".join(cells) + " |")
    return "\n".join(out)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--record":
        record(sys.argv[2])
        return 0
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build-bench"))
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--warmup", type=int, default=2)
    ap.add_argument("--keep", action="store_true",
                    help="keep the recorded output (run*.bin) and say where")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    launch = os.path.join(build, "bench", "launch")
    for tool in ("tmux", "dialog"):
        if shutil.which(tool) is None:
            print(f"compare.py: {tool} is not installed", file=sys.stderr)
            return 1
    progs = programs(build)
    workdir = tempfile.mkdtemp(prefix="panel-bench-")
    server = Server(workdir)
    results = {p[0]: [] for p in progs}
    idle = {}
    n = 0
    try:
        for rnd in range(args.warmup + args.runs):
            for prog in progs:
                r = one_run(server, workdir, n, prog, launch)
                n += 1
                if rnd >= args.warmup:
                    results[prog[0]].append(r)
            print(f"round {rnd + 1} of {args.warmup + args.runs}", file=sys.stderr, flush=True)
        for prog in progs:
            idle[prog[0]] = one_run(server, workdir, n, prog, launch, idle=True)["idle_ticks"]
            n += 1
    finally:
        server.close()
        if args.keep:
            print(f"recorded output kept in {workdir}", file=sys.stderr)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    print(f"{args.runs} interleaved runs each after {args.warmup} warm-up rounds; "
          f"tmux {subprocess.run(['tmux', '-V'], capture_output=True, text=True).stdout.strip()}, "
          f"TERM={TERM}, LC_ALL=C.UTF-8; {machine()}\n")
    print(table(results, idle))
    return 0


if __name__ == "__main__":
    sys.exit(main())
