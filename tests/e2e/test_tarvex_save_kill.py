"""Saving in tarvex when things go wrong, in a real terminal: the designer
killed in the middle of a save leaves no temporary file and the old file
whole, with the terminal given back; a blank name is refused in the dialog."""

import os
import shlex
import shutil
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SMALL = harness.test_panel("small")


class TarvexSaveKillTest(unittest.TestCase):
    def setUp(self):
        self.program = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "tarvex-kill-", {"work.pan": SMALL})
        # Kept apart from the panel's directory, whose listing is checked.
        self.aside = harness.scratch_dir(self, "tarvex-kill-pid-")

    def start(self, wrapper=""):
        pid_file = os.path.join(self.aside, "pid")
        inner = f"echo $$ > {shlex.quote(pid_file)}; exec {shlex.quote(self.program)} work"
        cmd = f"cd {shlex.quote(self.dir)} && exec {wrapper} sh -c {shlex.quote(inner)}"
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_text("♦")
        with open(pid_file) as f:
            return pane, int(f.read())

    def test_a_save_killed_half_way_leaves_no_temporary_file(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        # fsync held up for two seconds: the kill lands while the new text
        # sits in the temporary file, before it is renamed over the old one.
        slow = "strace -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=2000000"
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                pane, pid = self.start(slow)
                pane.keys("F3")
                pane.wait_text("Save as:")
                pane.keys("Enter")
                pane.wait_for(lambda: any(n.startswith("work.pan.") for n in os.listdir(self.dir)),
                              "the temporary file")
                os.kill(pid, sig)
                self.assertEqual(pane.wait_exit(deadline=10), 128 + sig)
                self.assertEqual(sorted(os.listdir(self.dir)), ["work.pan"])
                with open(os.path.join(self.dir, "work.pan")) as f:
                    self.assertEqual(f.read(), SMALL)
                before, after = pane.stty_modes()
                self.assertEqual(before, after, "the terminal's modes given back")
                pane.close()

    def test_a_blank_name_is_refused_in_the_dialog(self):
        pane, _ = self.start()
        pane.keys("F3")
        pane.wait_text("Save as:")
        pane.keys("C-End", "Enter")
        pane.wait_text("A panel file needs a name.")
        self.assertIn("Save as:", "\n".join(pane.lines()))
        self.assertEqual(sorted(os.listdir(self.dir)), ["work.pan"])
        pane.keys("Escape")
        pane.wait_for(lambda: not any("Save as:" in l for l in pane.lines()),
                      "the save dialog to close")
        pane.keys("Escape")
        pane.wait_text("Quit tarvex? (Y/N)")
        pane.keys("y")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(self.dir)), ["work.pan"])


if __name__ == "__main__":
    unittest.main()
