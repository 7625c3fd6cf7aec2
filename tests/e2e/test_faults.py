"""Terminal faults under the real programs: the terminal closed under them
(SIGHUP) ends them promptly with nothing left running, and a terminal
resized below 80 x 25 and back shows the panel whole again."""

import os
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


class FaultTest(unittest.TestCase):
    def setUp(self):
        self.examples = os.path.join(os.environ["PANEL_SOURCE"], "examples")
        self.programs = {
            "vistrel": harness.build_path("viewer", "vistrel"),
            "tarvex": harness.build_path("designer", "tarvex"),
        }

    def start(self, program):
        cmd = (f"cd {shlex.quote(self.examples)} && echo $$ >{{dir}}/pid && "
               f"exec {shlex.quote(self.programs[program])} welcome")
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_text("Welcome to the panel toolkit")
        return pane, int(pane.read(os.path.join(pane.dir, "pid")))

    def test_closed_terminal_ends_the_program(self):
        for program in self.programs:
            with self.subTest(program=program):
                pane, pid = self.start(program)
                pane.tmux("kill-server")
                harness.Pane.wait_for(pane, lambda: gone(pid), f"{program} to end")
                left = subprocess.run(["ps", "-o", "pid=", "--ppid", str(pid)],
                                      capture_output=True, text=True).stdout.split()
                self.assertEqual(left, [])

    def test_resized_below_80_by_25_and_back_shows_the_panel_whole(self):
        for program in self.programs:
            with self.subTest(program=program):
                pane, _ = self.start(program)
                whole = pane.lines()
                pane.tmux("resize-window", "-x", "70", "-y", "20")
                # The panel (rows 3-20) moved up a row to show whole, no notice.
                small = [l[:70].rstrip() for l in whole[1:21]]
                pane.wait_for(lambda: [l.rstrip() for l in pane.lines()] == small,
                              "the panel whole in 70 x 20")
                pane.tmux("resize-window", "-x", "80", "-y", "25")
                pane.wait_for(lambda: pane.lines() == whole, "the panel to be whole again")


class FullDiskTest(unittest.TestCase):
    """The designer saving into a full file system: a small tmpfs, filled."""

    def setUp(self):
        self.tarvex = harness.build_path("designer", "tarvex")
        self.mount = harness.small_tmpfs(self, "16k")

    def test_save_reports_in_the_dialog_and_keeps_the_old_file(self):
        old = os.path.join(self.mount, "old.pan")
        with open(old, "w") as f:
            f.write("size 2 2 6 40\ntag $ p\ntag # r\n$Text:#          $\n")
        with open(old, "rb") as f:
            before = f.read()
        harness.fill_file_system(self.mount)
        pane = harness.start_in(self, self.mount, [self.tarvex, "old"], wait="Text:")
        pane.keys("F3")
        pane.wait_text("Save as:")
        pane.keys("Enter")
        pane.wait_text("Unable to write old.pan.")
        self.assertTrue(any("Save as:" in l for l in pane.lines()))
        with open(old, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(sorted(os.listdir(self.mount)), ["filler", "old.pan"])
        pane.keys("Escape")
        pane.wait_for(lambda: not any("Save as:" in l for l in pane.lines()), "the dialog to close")
        harness.quit_tarvex(self, pane)


if __name__ == "__main__":
    unittest.main()
