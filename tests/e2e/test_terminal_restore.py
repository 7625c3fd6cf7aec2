"""The terminal is always left clean: main screen back, cursor shown, keypad
mode off and the tty modes as found, whether the program ends normally,
through a fatal error, or by a signal from another process; a terminal too
small is refused before it is touched; standard output stays the program's."""

import os
import signal
import unittest

import harness

FATAL_REPORT = b"\aPAN016 Application abort Line #42\n\rkeyecho was told to stop\n\r"
SMALL_REPORT = b"\aPAN001 Video must be in 80 column text mode\n\r"


def keyecho(*args):
    return [harness.build_path("tests", "keyecho"), *args]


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
                except FileNotFoundError:
                    return True

            p.wait_for(ended, "the program to notice its terminal is gone")

    def test_too_small_terminal_is_error_1(self):
        for width, height in ((79, 25), (80, 24)):
            with self.subTest(size=(width, height)), \
                    harness.Pane(keyecho(), width=width, height=height, hold=True) as p:
                p.wait_held()
                before, after = p.stty_modes()
                self.assertEqual(before, after)
                self.assertEqual(p.release(), 1)
                self.assertEqual(p.stderr(), SMALL_REPORT)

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
