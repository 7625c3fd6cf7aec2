"""The terminal is always left clean: main screen back, cursor shown, keypad
mode off and the tty modes as found, whether the program ends normally,
through a fatal error, or by a signal from another process; a terminal too
small is refused before it is touched; standard output stays the program's.
A stop from outside and a continue give the program its modes back."""

import os
import signal
import struct
import subprocess
import unittest

import harness

FATAL_REPORT = b"PAN016 Application abort Line #42\nkeyecho was told to stop\n"
SMALL_REPORT = (b"PAN001 Video must be in 80 column text mode\n"
                b"the terminal is %d x %d; at least 20 x 5 is needed\n")


def keyecho(*args):
    return [harness.build_path("tests", "keyecho"), *args]


def compiled_entry(names, flags, strings):
    """A compiled terminfo entry (the 16-bit format): flags as the places
    set, strings as place to text."""
    table, offsets = b"", []
    for i in range(max(strings) + 1 if strings else 0):
        if i in strings:
            offsets.append(len(table))
            table += strings[i] + b"\0"
        else:
            offsets.append(-1)
    flag_bytes = bytes(1 if i in flags else 0 for i in range(max(flags) + 1 if flags else 0))
    body = names + b"\0" + flag_bytes
    if len(body) % 2:
        body += b"\0"
    return (struct.pack("<6h", 0o432, len(names) + 1, len(flag_bytes), 0, len(offsets), len(table))
            + body + struct.pack("<%dh" % len(offsets), *offsets) + table)


class Restore(unittest.TestCase):
    def assert_clean(self, p):
        """Checks the terminal while the wrapper waits after the program."""
        p.wait_held()
        self.assertEqual(p.fmt("alternate_on"), "0", "alternate screen left on")
        self.assertEqual(p.fmt("cursor_flag"), "1", "cursor left hidden")
        self.assertEqual(p.fmt("keypad_flag"), "0", "keypad mode left on")
        before, after = p.stty_modes()
        self.assertEqual(before, after, "tty modes changed")

    def test_normal_exit(self):
        for term in ("tmux-256color", "screen-256color", "xterm-256color"):
            with self.subTest(term=term), harness.Pane(keyecho(), term=term, hold=True) as p:
                p.wait_text("KEY n=0 ")
                self.assertEqual(p.fmt("alternate_on"), "1")
                p.keys("IC", "F10")
                self.assert_clean(p)
                self.assertEqual(p.release(), 0)
                self.assertEqual(p.stderr(), b"")

    def test_fatal_error_restores_then_reports(self):
        with harness.Pane(keyecho("--fatal", "0061"), hold=True) as p:
            p.wait_text("KEY n=0 ")
            p.keys("a")
            self.assert_clean(p)
            self.assertEqual(p.release(), 1)
            self.assertEqual(p.stderr(), FATAL_REPORT)

    def test_sigterm_from_another_process(self):
        with harness.Pane(keyecho("--pidfile", "{dir}/pid"), hold=True) as p:
            p.wait_text("KEY n=0 ")
            pid = int(p.read(os.path.join(p.dir, "pid")))
            os.kill(pid, signal.SIGTERM)
            self.assert_clean(p)
            self.assertEqual(p.release(), 128 + signal.SIGTERM)

    def test_every_signal_that_ends_the_program_restores_first(self):
        # Each ends the program by the same signal, after the restore; no
        # core file is written into the test's directory.
        for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGPIPE,
                    signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGXFSZ,
                    signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGRTMIN):
            with self.subTest(signal=sig.name if hasattr(sig, "name") else sig), \
                    harness.Pane(keyecho("--pidfile", "{dir}/pid"), hold=True,
                                 prelude="ulimit -c 0; trap : HUP INT QUIT; ") as p:
                p.wait_text("KEY n=0 ")
                os.kill(int(p.read(os.path.join(p.dir, "pid"))), sig)
                self.assert_clean(p)
                self.assertEqual(p.release(), 128 + sig)

    def test_without_an_alternate_screen_every_way_out_clears_the_panel(self):
        # TERM=linux has no smcup: the panel was drawn on the one screen, so
        # a signal's restore must blank it as the normal end does.
        ways = (("F10", None, 0), ("C-c", None, 128 + signal.SIGINT),
                ("C-\\", None, 128 + signal.SIGQUIT), (None, signal.SIGTERM, 128 + signal.SIGTERM))
        for key, sig, status in ways:
            with self.subTest(key=key, signal=sig), \
                    harness.Pane(keyecho("--pidfile", "{dir}/pid"), term="linux", hold=True,
                                 prelude="ulimit -c 0; trap : INT QUIT; ") as p:
                p.wait_text("KEY n=0 ")
                if key:
                    p.keys(key)
                else:
                    os.kill(int(p.read(os.path.join(p.dir, "pid"))), sig)
                p.wait_held()
                self.assertEqual([l for l in p.lines() if l.strip()], [], "panel left on the screen")
                self.assertEqual(p.fmt("cursor_flag"), "1", "cursor left hidden")
                before, after = p.stty_modes()
                self.assertEqual(before, after, "tty modes changed")
                self.assertEqual(p.release(), status)

    def test_signal_the_program_handles_itself_is_left_alone(self):
        with harness.Pane(keyecho("--pidfile", "{dir}/pid", "--own", str(int(signal.SIGUSR1))),
                          hold=True) as p:
            p.wait_text("KEY n=0 ")
            os.kill(int(p.read(os.path.join(p.dir, "pid"))), signal.SIGUSR1)
            p.keys("a")
            p.wait_text("OWN HANDLER RAN")
            self.assertEqual(p.fmt("alternate_on"), "1")
            p.keys("F10")
            self.assert_clean(p)
            self.assertEqual(p.release(), 0)

    def test_stop_and_continue_from_outside_takes_the_modes_again(self):
        # While stopped, a shell puts the terminal back in cooked mode; on
        # continuing the program must be raw again: Esc arrives at once.
        with harness.Pane(keyecho("--pidfile", "{dir}/pid")) as p:
            p.wait_text("KEY n=0 ")
            pid = int(p.read(os.path.join(p.dir, "pid")))
            os.kill(pid, signal.SIGSTOP)
            subprocess.run(["stty", "-F", p.fmt("pane_tty"), "sane"], check=True)
            os.kill(pid, signal.SIGCONT)
            p.keys("Escape")
            p.wait_text("KEY n=1 code=001B")
            self.assertEqual(p.fmt("alternate_on"), "1")
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_lost_terminal_ends_the_program(self):
        # With hang-ups ignored, only the dead terminal itself tells.
        with harness.Pane(keyecho("--pidfile", "{dir}/pid"), prelude="trap '' HUP; ") as p:
            p.wait_text("KEY n=0 ")
            pid = int(p.read(os.path.join(p.dir, "pid")))
            p.tmux("kill-server")

            def ended():
                try:
                    with open(f"/proc/{pid}/stat") as f:
                        return f.read().rsplit(")", 1)[1].split()[0] == "Z"
                except (FileNotFoundError, ProcessLookupError):
                    # Reaped between the open and the read, the process is gone too.
                    return True

            p.wait_for(ended, "the program to notice its terminal is gone")

    def test_too_small_terminal_is_error_1(self):
        for width, height in ((19, 25), (80, 4)):
            with self.subTest(size=(width, height)), \
                    harness.Pane(keyecho(), width=width, height=height, hold=True) as p:
                p.wait_held()
                before, after = p.stty_modes()
                self.assertEqual(before, after)
                self.assertEqual(p.release(), 1)
                self.assertEqual(p.stderr(), SMALL_REPORT % (width, height))

    def test_smallest_terminal_served_shows_part_of_the_panel(self):
        with harness.Pane(keyecho(), width=20, height=5) as p:
            # The panel (columns 10-49) is wider: the view starts at its edge.
            p.wait_for(lambda: p.line(1).startswith(" ╔═════"), "the panel's corner")
            self.assertEqual(p.line(2).rstrip(), " ║ Key echo colours")
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_unusable_terminal_type_is_error_1_with_its_cause(self):
        # Exactly the report: under LeakSanitizer nothing the failed set-up
        # allocated may be left behind either.
        head = b"PAN001 Video must be in 80 column text mode\n"
        # Places: gn 6, hc 7; clear 5, cup 10.
        cup = b"\033[%i%p1%d;%p2%dH"
        entries = harness.scratch_dir(self, "panel-terminfo-")
        os.mkdir(os.path.join(entries, "z"))
        for name, flag in ((b"zz-generic", 6), (b"zz-printer", 7)):
            with open(os.path.join(entries, "z", name.decode()), "wb") as f:
                f.write(compiled_entry(name + b"|a test entry", {flag},
                                       {5: b"\033[H\033[2J", 10: cup}))
        for prelude, env, cause in (
                ("", {"TERM": "nosuch"}, b"TERM=nosuch is not a known terminal type"),
                ("", {"TERM": ""}, b"TERM is not set"),
                ("unset TERM; ", {}, b"TERM is not set"),
                ("", {"TERM": "dumb"}, b"TERM=dumb cannot move the cursor"),
                # A generic type names no terminal, though it can move the
                # cursor; a printing terminal cannot.
                ("", {"TERM": "zz-generic", "TERMINFO": entries},
                 b"TERM=zz-generic is not a known terminal type"),
                ("", {"TERM": "zz-printer", "TERMINFO": entries},
                 b"TERM=zz-printer cannot move the cursor")):
            with self.subTest(env=env, prelude=prelude), \
                    harness.Pane(keyecho(), env=env, prelude=prelude, hold=True) as p:
                p.wait_held()
                before, after = p.stty_modes()
                self.assertEqual(before, after)
                self.assertEqual(p.release(), 1)
                self.assertEqual(p.stderr(), head + cause + b"\n")

    def test_no_controlling_terminal_is_error_1_with_its_cause(self):
        r = subprocess.run(keyecho(), start_new_session=True, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=10)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"PAN001 Video must be in 80 column text mode\n"
                                   b"no terminal: /dev/tty cannot be opened\n")

    def test_redirected_stdout_gets_only_the_programs_output(self):
        with harness.Pane(keyecho("--stdout")) as p:
            p.wait_text("KEY n=0 ")
            p.keys("a")
            p.wait_text("KEY n=1 code=0061")
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.stdout(), b"keyecho start\nkey 0061\nkey 4400\nkeyecho end\n")


if __name__ == "__main__":
    unittest.main()
