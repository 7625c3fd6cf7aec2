"""Shared harness of the end-to-end tests: a program of the build run in a
private tmux server, with the terminal type under test, keys sent with
send-keys and the screen read with capture-pane, polled, never slept on."""

import fcntl
import itertools
import os
import select
import shlex
import signal
import struct
import shutil
import subprocess
import tempfile
import termios
import time
import unittest

POLL = 0.02
DEADLINE = 5.0

_counter = itertools.count()


def build_path(*parts):
    """A file of the build tree, found through PANEL_BUILD."""
    build = os.environ.get("PANEL_BUILD")
    if not build:
        raise unittest.SkipTest("PANEL_BUILD is not set")
    path = os.path.join(build, *parts)
    if not os.path.exists(path):
        raise unittest.SkipTest(f"{path} is not built")
    return path


def test_panel(name):
    """The text of tests/panels/NAME.pan, where the panels that several
    tests share are kept once."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, os.pardir, "panels", name + ".pan"), encoding="ascii") as f:
        return f.read()


def scratch_dir(test, prefix, files=None):
    """A temporary directory that goes when test ends, holding files: name
    to its text (str) or bytes."""
    path = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, path, True)
    for name, data in (files or {}).items():
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(path, name), mode) as f:
            f.write(data)
    return path


def run_on_pty(argv, cwd, env, size=None, until=None, key=b"\x1b"):
    """argv on a fresh pseudo-terminal of its own, outside tmux (unsized, or
    sized rows x cols), with env alone as its environment: all it wrote and
    its exit status. key is typed once until has been written; without
    until, the program runs to its end."""
    master, slave = os.openpty()
    if size is not None:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    os.close(slave)
    out = b""
    sent = False
    status = None
    deadline = time.monotonic() + DEADLINE
    try:
        while time.monotonic() < deadline:
            if until is not None and not sent and until in out:
                os.write(master, key)
                sent = True
            ready, _, _ = select.select([master], [], [], POLL)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the program has gone: the pty is closed
                    chunk = b""
                if chunk:
                    out += chunk
                    continue
            done, st = os.waitpid(pid, os.WNOHANG)
            if done:
                status = os.waitstatus_to_exitcode(st)
                break
    finally:
        if status is None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)
    return out, status


def small_tmpfs(test, size):
    """A tmpfs of size (as mount's size= takes it) mounted on a fresh
    directory, unmounted and removed when test ends; skips test where no
    tmpfs can be mounted."""
    mount = tempfile.mkdtemp(prefix="panel-full-")
    test.addCleanup(os.rmdir, mount)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", mount],
                       capture_output=True)
    if r.returncode != 0:
        raise unittest.SkipTest("cannot mount a tmpfs here")
    test.addCleanup(subprocess.run, ["umount", mount])
    return mount


def fill_file_system(directory):
    """Writes directory/filler until the file system holding it is full."""
    fd = os.open(os.path.join(directory, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(fd, b"x" * 512) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(fd)


def in_dir(directory, argv):
    """The argv of a Pane running argv from directory."""
    return ["sh", "-c", f"cd {shlex.quote(directory)} && exec " +
            " ".join(shlex.quote(a) for a in argv)]


def start_in(test, directory, argv, wait=None, **kw):
    """A Pane running argv from directory, closed when test ends, after
    wait is on the screen if given."""
    pane = Pane(in_dir(directory, argv), **kw)
    test.addCleanup(pane.close)
    if wait:
        pane.wait_text(wait)
    return pane


def quit_tarvex(test, pane):
    """Answers tarvex's quit question with y; it must exit with status 0."""
    pane.keys("Escape")
    pane.wait_text("Quit tarvex? (Y/N)")
    pane.keys("y")
    test.assertEqual(pane.wait_exit(), 0)


def save_and_quit_tarvex(test, pane):
    """Saves under the name the dialog offers, then quits (quit_tarvex)."""
    pane.keys("F3")
    pane.wait_text("Save as:")
    pane.keys("Enter")
    pane.wait_for(lambda: not any("Save as:" in l for l in pane.lines()), "the dialog to close")
    quit_tarvex(test, pane)


def have_terminfo(term):
    return subprocess.run(["infocmp", term], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def require_tmux():
    if shutil.which("tmux") is None:
        raise unittest.SkipTest("tmux is not installed")


def _running(pid):
    """Whether pid is a live process (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


class Pane:
    """One program in its own tmux server, in a pane of width x height.

    "{dir}" in an argument stands for the pane's own temporary directory.
    The program runs inside a small shell wrapper that records the tty modes
    (stty -g) before and after it, and sends its standard output and error
    to files, so each can be checked on its own. With hold, the wrapper
    stays after the program until it reads a line: tmux reports the cursor
    of a dead pane as hidden, so the cursor is checked while it waits. conf
    holds further lines of the server's configuration. With job_control,
    the wrapper is a shell with job control, as a user's is: the program
    runs as its own foreground job, and when it stops the wrapper waits for
    a line, then continues it with fg."""

    def __init__(self, argv, term="tmux-256color", width=80, height=25, env=None,
                 stdout_to_file=True, hold=False, prelude="", conf="", job_control=False):
        require_tmux()
        if not have_terminfo(term):
            raise unittest.SkipTest(f"no terminfo entry for {term}")
        self.dir = tempfile.mkdtemp(prefix="panel-e2e-")
        self.name = f"panel-e2e-{os.getpid()}-{next(_counter)}"
        self.err_path = os.path.join(self.dir, "stderr")
        self.out_path = os.path.join(self.dir, "stdout")
        self.stty_before = os.path.join(self.dir, "stty.before")
        self.stty_after = os.path.join(self.dir, "stty.after")
        self.held = os.path.join(self.dir, "held")
        self.status_path = os.path.join(self.dir, "status")
        self.stopped = os.path.join(self.dir, "stopped")
        conf_path = os.path.join(self.dir, "tmux.conf")
        with open(conf_path, "w") as f:
            f.write(f"set -g default-terminal {term}\n"
                    "set -g remain-on-exit on\n"
                    "set -g status off\n"
                    "set -g history-limit 0\n" + conf)
        self.conf = conf_path
        exports = "".join(f"export {k}={shlex.quote(v)}; " for k, v in (env or {}).items())
        out = f" >{shlex.quote(self.out_path)}" if stdout_to_file else ""
        # A shell with job control raises SIGINT on itself when its job
        # died of it; the trap keeps the wrapper going to record the status.
        jobs = "set -m; trap : INT; " if job_control else ""
        stopped = shlex.quote(self.stopped)
        resume = (f"while [ $s -eq 148 ]; do : >{stopped}; read _; rm -f {stopped}; fg; s=$?; done; "
                  if job_control else "")
        script = (
            "unset NO_COLOR ESCDELAY; " + jobs + exports + prelude +
            f"stty -g >{shlex.quote(self.stty_before)}; " +
            " ".join(shlex.quote(a.replace("{dir}", self.dir)) for a in argv) +
            f"{out} 2>{shlex.quote(self.err_path)}; s=$?; " + resume +
            f"stty -g >{shlex.quote(self.stty_after)}; " +
            f"echo $s >{shlex.quote(self.status_path)}.tmp; " +
            f"mv {shlex.quote(self.status_path)}.tmp {shlex.quote(self.status_path)}; " +
            (f": >{shlex.quote(self.held)}; read _; " if hold else "") +
            "exit $s")
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height),
                  "sh", "-c", script)
        # The server leaves its socket file behind when it is killed.
        self.socket = self.fmt("socket_path")
        self.wrapper = int(self.fmt("pane_pid"))

    def tmux(self, *args):
        env = dict(os.environ)
        env.pop("TMUX", None)
        r = subprocess.run(["tmux", "-L", self.name, "-f", self.conf, *args],
                           capture_output=True, text=True, env=env)
        if r.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def close(self):
        try:
            self.tmux("kill-server")
        except RuntimeError:
            pass
        try:
            os.unlink(self.socket)
        except FileNotFoundError:
            pass
        # A wrapper that outlives its server (hang-ups ignored) still writes
        # its status: the directory goes once it has ended.
        end = time.monotonic() + DEADLINE
        while _running(self.wrapper) and time.monotonic() < end:
            time.sleep(POLL)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # Reading the pane.

    def lines(self, escapes=False):
        args = ["capture-pane", "-p"] + (["-e"] if escapes else [])
        out = self.tmux(*args)
        return (out[:-1] if out.endswith("\n") else out).split("\n")

    def line(self, row, escapes=False):
        rows = self.lines(escapes)
        return rows[row] if row < len(rows) else ""

    def fmt(self, name):
        return self.tmux("display-message", "-p", "#{" + name + "}").strip()

    def wait_for(self, check, what, deadline=DEADLINE):
        """Polls check() until it gives something true; fails with the screen."""
        end = time.monotonic() + deadline
        while True:
            result = check()
            if result:
                return result
            if time.monotonic() > end:
                screen = "\n".join(self.lines())
                raise AssertionError(f"timed out waiting for {what}; screen:\n{screen}")
            time.sleep(POLL)

    def wait_text(self, text, deadline=DEADLINE):
        return self.wait_for(lambda: any(text in l for l in self.lines()), repr(text), deadline)

    def wait_exit(self, deadline=DEADLINE):
        """The exit status of the program, as the wrapper recorded it."""
        # tmux may take its time to reap the pane (pane_dead stays 0 with a
        # zombie behind it), so the wrapper's own record is what counts.
        self.wait_for(lambda: os.path.exists(self.status_path), "the program to end", deadline)
        return int(self.read(self.status_path).strip())

    # Writing to it.

    def keys(self, *names):
        self.tmux("send-keys", *names)

    def literal(self, text):
        self.tmux("send-keys", "-l", text)

    # Files the wrapper wrote.

    def read(self, path, binary=False):
        with open(path, "rb" if binary else "r") as f:
            return f.read()

    def stderr(self):
        return self.read(self.err_path, binary=True)

    def stdout(self):
        return self.read(self.out_path, binary=True)

    def wait_stopped(self):
        """Waits until the program has stopped and the wrapper has the
        terminal again (job_control)."""
        self.wait_for(lambda: os.path.exists(self.stopped), "the program to stop")

    def fg(self):
        """Continues a stopped program as fg does (job_control)."""
        self.keys("Enter")
        self.wait_for(lambda: not os.path.exists(self.stopped), "the program to continue")

    def wait_held(self):
        """Waits until a held wrapper is waiting, the program having ended."""
        self.wait_for(lambda: os.path.exists(self.held), "the program to end (held)")

    def release(self):
        """Lets a held wrapper end, and gives the program's exit status."""
        self.keys("Enter")
        return self.wait_exit()

    def stty_modes(self):
        self.wait_for(lambda: os.path.exists(self.stty_after) and self.read(self.stty_after),
                      "the modes after the run")
        return self.read(self.stty_before), self.read(self.stty_after)


class Cell:
    """A cell as capture-pane -e shows it: SGR colour numbers (None for the
    terminal's default) and attributes."""

    __slots__ = ("ch", "fg", "bg", "bold", "underline", "blink", "reverse")

    def __init__(self, ch, state):
        self.ch = ch
        for k in Cell.__slots__[1:]:
            setattr(self, k, state[k])

    def __repr__(self):
        return f"Cell({self.ch!r}, " + ", ".join(
            f"{k}={getattr(self, k)}" for k in Cell.__slots__[1:]) + ")"


_RESET = dict(fg=None, bg=None, bold=False, underline=False, blink=False, reverse=False)


def _apply_sgr(state, params):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(_RESET)
        elif c in (1, 4, 5, 7):
            state[{1: "bold", 4: "underline", 5: "blink", 7: "reverse"}[c]] = True
        elif c in (22, 24, 25, 27):
            state[{22: "bold", 24: "underline", 25: "blink", 27: "reverse"}[c]] = False
        elif 30 <= c <= 37 or 90 <= c <= 97:
            state["fg"] = c
        elif 40 <= c <= 47 or 100 <= c <= 107:
            state["bg"] = c
        elif c == 39:
            state["fg"] = None
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = ("256", codes[i + 2])
            i += 2
        i += 1


def parse_cells(text):
    """The rows of a capture-pane -e dump as lists of Cells. Attributes carry
    over from one row to the next, as tmux writes them."""
    state = dict(_RESET)
    rows, row = [], []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\x1b" and text.startswith("[", i + 1):
            j = i + 2
            while j < len(text) and not ("\x40" <= text[j] <= "\x7e"):
                j += 1
            if j < len(text) and text[j] == "m":
                _apply_sgr(state, text[i + 2:j])
            i = j + 1
            continue
        if ch == "\n":
            rows.append(row)
            row = []
        else:
            row.append(Cell(ch, state))
        i += 1
    rows.append(row)
    return rows


def cells(pane):
    return parse_cells(pane.tmux("capture-pane", "-p", "-e").rstrip("\n"))


def drawn_cells(pane):
    """The pane's cells as a terminal draws them, trailing blanks kept: read
    through a tmux client attached to the pane's server from a second tmux.
    A pane's own capture leaves out cells erased in colour (bce, ECH, EL)."""
    want = [l.rstrip() for l in pane.lines()]
    # A client of the pane's own size, which attaching then leaves alone.
    with Pane(["tmux", "-L", pane.name, "-f", pane.conf, "attach"],
              width=int(pane.fmt("window_width")), height=int(pane.fmt("window_height")),
              prelude="unset TMUX; ") as outer:
        outer.wait_for(lambda: [l.rstrip() for l in outer.lines()][:len(want)] == want,
                       "the attached client to draw the pane")
        return parse_cells(outer.tmux("capture-pane", "-p", "-e", "-N").rstrip("\n"))


def plain_blank(cell):
    """A blank whose foreground and boldness do not show: only its background
    does (the foreground would under some cursors, and is kept where it is
    not light grey or white, the colours of field text)."""
    return (cell.ch == " " and not (cell.underline or cell.reverse or cell.blink)
            and cell.fg in (None, 37, 97))


def visible(cell):
    """What a terminal shows of a cell, as a tuple."""
    if plain_blank(cell):
        return (" ", None, cell.bg, False, False, False, False)
    return (cell.ch, cell.fg, cell.bg, cell.bold, cell.underline, cell.blink, cell.reverse)
