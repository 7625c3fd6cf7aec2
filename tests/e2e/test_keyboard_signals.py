"""Ways out from the keyboard, as in any Linux program: Ctrl+C and Ctrl+\\
end the program by SIGINT and SIGQUIT after the terminal is restored, Ctrl+Z
suspends it with the terminal given back and repaints after fg, and the
designer asks its quit question for Ctrl+C and Ctrl+\\. A FIFO named like a panel file
never hangs a program."""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PANEL = ("size 2 5 6 40\n"
         "tag $ p\n"
         "tag # r name\n"
         "$Field:#ABCD      $\n")


class KeyboardSignals(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.tarvex = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "signals-e2e-", {"form.pan": PANEL})

    def start(self, program, name, wait="Field:", **kw):
        return harness.start_in(self, self.dir, [program, name], wait,
                                job_control=True, prelude="ulimit -c 0; ", **kw)

    def assert_given_back(self, p):
        self.assertEqual(p.fmt("alternate_on"), "0", "alternate screen left on")
        self.assertEqual(p.fmt("keypad_flag"), "0", "keypad mode left on")

    def test_ctrl_c_and_ctrl_backslash_end_by_their_signal(self):
        for key, sig in (("C-c", signal.SIGINT), ("C-\\", signal.SIGQUIT)):
            with self.subTest(key=key):
                p = self.start(self.vistrel, "form", hold=True)
                p.keys(key)
                p.wait_held()
                self.assert_given_back(p)
                before, after = p.stty_modes()
                self.assertEqual(before, after, "tty modes changed")
                self.assertEqual(p.release(), 128 + sig)
                # Only the shell's own word for the job's end, no report.
                self.assertIn(p.stderr(), (b"", b"Quit\n"))

    def test_reported_ctrl_c_and_ctrl_backslash_end_by_their_signal(self):
        # Terminals speaking the kitty protocol send these as reports, which
        # the tty does not turn into signals.
        for sent, sig in (("\x1b[99;5u", signal.SIGINT), ("\x1b[92;5u", signal.SIGQUIT)):
            with self.subTest(sent=repr(sent)):
                p = self.start(self.vistrel, "form", hold=True)
                p.literal(sent)
                p.wait_held()
                self.assert_given_back(p)
                self.assertEqual(p.release(), 128 + sig)

    def test_reported_ctrl_z_suspends(self):
        p = self.start(self.vistrel, "form")
        p.literal("\x1b[122;5u")
        p.wait_stopped()
        self.assert_given_back(p)
        p.fg()
        p.wait_text("Field:")
        p.keys("y")
        p.wait_text("yBCD")
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 27)

    def test_ctrl_z_suspends_and_fg_repaints(self):
        p = self.start(self.vistrel, "form")
        p.keys("x")
        p.wait_text("xBCD")
        panel = p.lines()
        p.keys("C-z")
        p.wait_stopped()
        self.assert_given_back(p)
        # The shell has its terminal back in the modes it had before.
        now = subprocess.run(["stty", "-F", p.fmt("pane_tty"), "-g"],
                             capture_output=True, text=True, check=True).stdout
        self.assertEqual(now, p.read(p.stty_before))
        p.fg()
        p.wait_for(lambda: p.lines() == panel, "the panel to be painted again")
        self.assertEqual(p.fmt("alternate_on"), "1")
        # Raw again: the field still takes keys one by one, Esc ends it.
        p.keys("y")
        p.wait_text("xyCD")
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 27)

    def test_ctrl_s_and_ctrl_q_are_typed(self):
        p = self.start(self.vistrel, "form")
        p.keys("C-s", "C-q", "z")
        p.wait_text("‼◄zD")
        p.keys("Escape")
        self.assertEqual(p.wait_exit(), 27)

    def test_ctrl_c_and_ctrl_backslash_in_the_designer_ask_the_quit_question(self):
        # A save puts the designer's own signal handlers in front of the
        # library's; Ctrl+C is still a key then. Ctrl+\\ ended the designer
        # at once, unsaved work lost.
        for key in ("C-c", "C-\\"):
            for saved in (False, True):
                with self.subTest(key=key, saved=saved):
                    self.quit_question_by(key, saved)

    def quit_question_by(self, key, saved):
        p = self.start(self.tarvex, "form")
        if saved:
            p.keys("F3")
            p.wait_text("Save as:")
            p.keys("Enter")
            p.wait_for(lambda: not any("Save as:" in l for l in p.lines()),
                       "the save to end")
        p.keys(key)
        p.wait_text("Quit tarvex?")
        # The key again answers as Esc does: no, the work stays.
        p.keys(key)
        p.wait_for(lambda: not any("Quit tarvex?" in l for l in p.lines()),
                   "the question to go")
        self.assertTrue(any("Field:" in l for l in p.lines()))
        p.keys(key)
        p.wait_text("Quit tarvex?")
        p.keys("y")
        self.assertEqual(p.wait_exit(), 0)
        p.close()

    def test_fifo_named_like_a_panel_file_is_not_one(self):
        os.mkfifo(os.path.join(self.dir, "pipe.pan"))
        for program in (self.vistrel, self.tarvex):
            with self.subTest(program=os.path.basename(program)):
                p = self.start(program, "pipe", wait=None)
                self.assertEqual(p.wait_exit(), 1)
                self.assertEqual(p.stderr(), b"PAN006 Panel file not found\npipe\n")


if __name__ == "__main__":
    unittest.main()
