"""The end-to-end harness cleans up after itself: a pane's tmux server
leaves neither its socket file nor its directory behind, however it ended,
and a scratch directory goes with the test that made it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class HarnessHygiene(unittest.TestCase):
    def test_closed_pane_leaves_no_socket_or_directory(self):
        for kill_first in (False, True):
            with self.subTest(kill_first=kill_first):
                p = harness.Pane(["sh", "-c", "echo ready; sleep 30"], stdout_to_file=False)
                self.addCleanup(p.close)
                p.wait_text("ready")
                socket, directory = p.socket, p.dir
                self.assertTrue(os.path.exists(socket))
                if kill_first:
                    p.tmux("kill-server")  # as the fault tests do
                p.close()
                self.assertFalse(os.path.exists(socket), "tmux socket left behind")
                self.assertFalse(os.path.exists(directory), "pane directory left behind")

    def test_scratch_dir_holds_its_files_and_goes_with_its_test(self):
        case = unittest.TestCase()
        d = harness.scratch_dir(case, "panel-scratch-", {"a.pan": "tag $\n", "b": b"\x00\xff"})
        with open(os.path.join(d, "a.pan")) as f:
            self.assertEqual(f.read(), "tag $\n")
        with open(os.path.join(d, "b"), "rb") as f:
            self.assertEqual(f.read(), b"\x00\xff")
        os.mkdir(os.path.join(d, "sub"))  # what a program left, too
        case.doCleanups()
        self.assertFalse(os.path.exists(d), "scratch directory left behind")


if __name__ == "__main__":
    unittest.main()
