#!/usr/bin/env python3
"""Side by side: vistrel, `dialog --form`, a program on ncurses' form library
showing the same eight fields, and the floor (sh printing the labels and
echoing keys through the tty), run interleaved in a private tmux server
(80 x 25, TERM=tmux-256color, LC_ALL=C.UTF-8); prints a Markdown table of
medians and of each figure as a ratio to vistrel's, the distances to the
targets, and the pick-list figures: `vistrel --pick` on a hundred and on a
million lines, and the list calls' own (Google Benchmark, in memory).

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
import json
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


# The floor: the shell's builtin printf shows the labels, the tty echoes the
# keys (a byte each), and the first ESC read ends it.
FLOOR = ("printf '%s\\n' '" + " ".join(LABELS) + "'; stty -icanon; "
         "while c=$(dd bs=1 count=1 2>/dev/null); [ \"$c\" != \"$(printf '\\033')\" ]; do :; done")


def programs(build):
    return [
        # name, argv, key that moves to the second field (None: the program
        # moves on by itself when a field is full, or has no fields)
        ("vistrel", [os.path.join(build, "viewer", "vistrel"), "form8"], None),
        ("dialog", dialog_argv(), "Down"),
        ("formlib", [os.path.join(build, "bench", "formlib_form")], None),
        ("floor", ["sh", "-c", FLOOR], None),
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
        # The server leaves its socket file behind, where tmux -L puts it.
        base = os.environ.get("TMUX_TMPDIR") or "/tmp"
        try:
            os.unlink(os.path.join(base, f"tmux-{os.getuid()}", self.name))
        except OSError:
            pass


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
    def __init__(self, server, workdir, n, argv, launch, stdin=None):
        self.server = server
        self.session = f"run{n}"
        self.prefix = os.path.join(workdir, f"run{n}")
        self.report = self.prefix + ".report"
        go = self.prefix + ".go"
        os.mkfifo(go)
        feed = f" <{shlex.quote(stdin)}" if stdin else ""
        cmd = (f"unset ESCDELAY NO_COLOR LANG LC_CTYPE; export LC_ALL=C.UTF-8 TERM={TERM}; "
               f"read _ <{shlex.quote(go)}; exec " +
               " ".join(shlex.quote(a) for a in [launch, self.report, *argv]) + feed +
               " 2>/dev/null")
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


def pick_run(server, workdir, n, build, launch, lines):
    """vistrel --pick on LINES.txt: launch to complete first screen (the
    input read from a file, so its last byte is read within that time) and
    peak memory."""
    vistrel = os.path.join(build, "viewer", "vistrel")
    run = Run(server, workdir, n, [vistrel, "--pick"], launch, stdin=lines)
    try:
        wait_for(lambda: "item number 1 " in run.screen(), "the first items")
        paint_bytes = run.quiet()
        paint_ms = (run.time_of_byte(paint_bytes) - run.start_ns) / 1e6
        run.keys("Escape")
        _, _, maxrss = run.finish()
    except RuntimeError as e:
        raise RuntimeError(f"vistrel --pick: {e}; screen:\n{run.screen()}") from None
    return {"paint_ms": paint_ms, "maxrss_kb": maxrss}


def write_lines(path, count):
    with open(path, "w") as f:
        for i in range(1, count + 1):
            f.write(f"item number {i}\n")
    return os.path.getsize(path)


def list_library_figures(build):
    """The list calls' Google Benchmark figures, by benchmark name."""
    exe = os.path.join(build, "bench", "panel_library_bench")
    r = subprocess.run([exe, "--benchmark_filter=BM_List", "--benchmark_format=json",
                        "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                       capture_output=True, text=True)
    try:
        benchmarks = json.loads(r.stdout)["benchmarks"]
    except (ValueError, KeyError):
        return {}  # a build without them: their rows show nan
    return {b["run_name"]: b for b in benchmarks if b.get("aggregate_name") == "median"}


def pick_table(small, large, sizes, library):
    """The pick-list figures as Markdown."""
    med = lambda rs, k: statistics.median(r[k] for r in rs)  # noqa: E731
    (n_small, bytes_small), (n_large, bytes_large) = sizes
    text_per_item = (bytes_large - bytes_small) / (n_large - n_small)
    per_item = ((med(large, "maxrss_kb") - med(small, "maxrss_kb")) * 1024 /
                (n_large - n_small) - text_per_item)
    out = ["| Pick lists | 100 items | 1,000,000 items | ratio |", "|---|---|---|---|"]
    s_ms, l_ms = med(small, "paint_ms"), med(large, "paint_ms")
    out.append(f"| `vistrel --pick` launch to first screen, input from a file (ms) | "
               f"{s_ms:.1f} | {l_ms:.1f} | {l_ms / s_ms:.1f} |")
    out.append(f"| `vistrel --pick` peak resident memory (KB) | {med(small, 'maxrss_kb'):.0f} | "
               f"{med(large, 'maxrss_kb'):.0f} | |")
    out.append(f"| `vistrel --pick` bytes per item beyond its {text_per_item:.0f}-byte line | | "
               f"{per_item:.0f} | |")

    def fig(name, key, scale=1.0):
        b = library.get(name)
        return b[key] * scale if b and key in b else float("nan")
    a_s, a_l = fig("BM_ListAdd/100", "items_per_second"), fig("BM_ListAdd/1000000", "items_per_second")
    out.append(f"| `pan_ladd` (M items/s) | {a_s / 1e6:.1f} | {a_l / 1e6:.1f} | {a_l / a_s:.2f} |")
    b_s, b_l = fig("BM_ListAdd/100", "bytes_per_item"), fig("BM_ListAdd/1000000", "bytes_per_item")
    out.append(f"| the list's own bytes per item | {b_s:.1f} | {b_l:.1f} | |")
    f_s = fig("BM_ListFirstScreen/100", "real_time")
    f_l = fig("BM_ListFirstScreen/1000000", "real_time")
    out.append(f"| `pan_lact` + first pass of `pan_lexec` (µs) | {f_s:.1f} | {f_l:.1f} | "
               f"{f_l / f_s:.2f} |")
    k_s, k_l = fig("BM_ListKeys/100", "items_per_second"), fig("BM_ListKeys/1000000", "items_per_second")
    out.append(f"| End, PgUp, Home, PgDn, Down through `pan_lexec` (µs per key) | {1e6 / k_s:.2f} | "
               f"{1e6 / k_l:.2f} | {k_s / k_l:.2f} |")
    return "\n".join(out), per_item, l_ms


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


def targets(results):
    """vistrel's distance to its targets, from the same medians."""
    med = lambda n, k: statistics.median(r[k] for r in results[n])  # noqa: E731
    paint = med("vistrel", "paint_bytes") / med("formlib", "paint_bytes")
    start = med("vistrel", "paint_ms") / med("floor", "paint_ms")
    return [("first-paint bytes / formlib's", paint, "at most 0.60", paint <= 0.6),
            ("launch to first paint / the floor's", start, "at most 1.15", start <= 1.15)]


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
    picks = {100: [], 1000000: []}
    n = 0
    try:
        sizes = [(count, write_lines(os.path.join(workdir, f"lines{count}.txt"), count))
                 for count in picks]
        for rnd in range(args.warmup + args.runs):
            for prog in progs:
                r = one_run(server, workdir, n, prog, launch)
                n += 1
                if rnd >= args.warmup:
                    results[prog[0]].append(r)
            # The pick lists every fourth round: a million lines take a while.
            if rnd < args.warmup or (rnd - args.warmup) % 4 == 0:
                for count in picks:
                    r = pick_run(server, workdir, n, build, launch,
                                 os.path.join(workdir, f"lines{count}.txt"))
                    n += 1
                    if rnd >= args.warmup:
                        picks[count].append(r)
            print(f"round {rnd + 1} of {args.warmup + args.runs}", file=sys.stderr, flush=True)
        for prog in progs:
            if prog[0] == "floor":
                continue  # the tty echoes; there is nothing to wait in
            idle[prog[0]] = one_run(server, workdir, n, prog, launch, idle=True)["idle_ticks"]
            n += 1
        idle["floor"] = "-"
        library = list_library_figures(build)
    finally:
        server.close()
        if args.keep:
            print(f"recorded output kept in {workdir}", file=sys.stderr)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    print(f"{args.runs} interleaved runs each after {args.warmup} warm-up rounds; "
          f"{subprocess.run(['tmux', '-V'], capture_output=True, text=True).stdout.strip()}, "
          f"TERM={TERM}, LC_ALL=C.UTF-8; {machine()}\n")
    print(table(results, idle))
    print("\n| vistrel's target | now | target | met |\n|---|---|---|---|")
    for label, value, target, met in targets(results):
        print(f"| {label} | {value:.2f} | {target} | {'yes' if met else 'no'} |")
    text, per_item, first_ms = pick_table(picks[100], picks[1000000], sizes, library)
    print(f"| `vistrel --pick`: bytes per item beyond its text | {per_item:.0f} | at most 64 | "
          f"{'yes' if per_item <= 64 else 'no'} |")
    print(f"| `vistrel --pick`: a million lines, launch to first screen (ms) | {first_ms:.0f} | "
          f"at most 300 | {'yes' if first_ms <= 300 else 'no'} |")
    print(f"\n{len(picks[1000000])} interleaved runs of each pick list; the list calls: "
          "medians of 5 repetitions\n")
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
