"""vistrel in a real terminal: the exit status of each kind of response key,
the usage message, the error report for a missing panel or a mistaken one,
PATH search, and editing seen on the screen."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# A panel with one 10-cell input field holding ABCD, in a protected frame.
PANEL = ("size 2 5 6 40\n"
         "tag $ p\n"
         "tag # r name\n"
         "$Field:#ABCD      $\n"
         " second row\n")


class VistrelTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "vistrel-e2e-", {"form.pan": PANEL})

    def start(self, args, cwd=None, env=None, hold=False, wait="Field:"):
        return harness.start_in(self, cwd or self.dir, [self.vistrel, *args], wait,
                                env=env, hold=hold)

    def field(self, pane):
        row = pane.line(2).ljust(80)  # capture-pane drops trailing blanks
        start = row.index("Field:") + 7
        return row[start:start + 10]

    def test_exit_status_is_the_low_byte_of_the_key(self):
        for key, status in (("Escape", 27), ("F1", 0), ("NPage", 0), ("C-j", 10), ("S-F12", 0)):
            with self.subTest(key=key):
                pane = self.start(["form"])
                pane.keys(key)
                self.assertEqual(pane.wait_exit(), status)
                # The panel is gone from the screen.
                self.assertFalse(any("Field" in l for l in pane.lines()))

    def test_editing_keys_do_not_end_it(self):
        pane = self.start(["form"])
        pane.keys("Enter")
        pane.keys("Tab")
        pane.keys("Home")
        pane.literal("x")
        pane.wait_for(lambda: self.field(pane) == "xBCD      ", "typing")
        self.assertEqual(pane.fmt("pane_dead"), "0")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_typing_insert_delete_and_ctrl_end_on_the_screen(self):
        pane = self.start(["form"])
        steps = [
            (("Right",), None, "ABCD      "),
            (None, "X", "AXCD      "),
            (("IC",), "Y", "AXYCD     "),
            (("IC", "Left", "DC"), None, "AXCD      "),
            (("Home", "Right", "C-End"), None, "A         "),
        ]
        for keys, text, expected in steps:
            for k in keys or ():
                pane.keys(k)
            if text:
                pane.literal(text)
            pane.wait_for(lambda: self.field(pane) == expected, repr(expected))
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_usage_message_without_argument(self):
        pane = self.start([], wait=None)
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stdout(), b"Usage:  VISTREL <panel name>\a\n")
        before, after = pane.stty_modes()
        self.assertEqual(before, after)

    def test_missing_panel_reports_error_6_and_leaves_terminal_clean(self):
        pane = self.start(["nowhere"], env={"PATH": "/usr/bin:/bin"}, hold=True, wait=None)
        pane.wait_held()
        self.assertEqual(pane.stderr(), b"PAN006 Panel file not found\nnowhere\n")
        self.assertEqual(pane.fmt("alternate_on"), "0")
        self.assertEqual(pane.fmt("cursor_flag"), "1")
        before, after = pane.stty_modes()
        self.assertEqual(before, after)
        self.assertEqual(pane.release(), 1)

    def test_a_mistake_in_the_panel_is_reported_before_the_screen_is_touched(self):
        # On a terminal that can be used, with and without values to put in
        # first: nothing reaches the screen but the report (its line ends
        # LF CR, LF made CR LF by the terminal's modes, given back first).
        bad = "size 2 5 6 40\ntag $ zz\n$Field\n"
        with open(os.path.join(self.dir, "bad.pan"), "w") as f:
            f.write(bad)
        bad_report = (b"\aPAN005 Invalid attribute character\r\n\rZZ\r\n\r"
                      b"bad.pan:2: tag $ zz\r\n\r")
        cases = [
            (["nowhere"], "tmux-256color", b"\aPAN006 Panel file not found\r\n\rnowhere\r\n\r"),
            (["bad"], "tmux-256color", bad_report),
            (["-s", "name=x", "bad"], "tmux-256color", bad_report),
            # A terminal type no entry names: the panel's mistake still comes first.
            (["bad"], "nosuch", bad_report),
        ]
        for args, term, report in cases:
            with self.subTest(args=args, term=term):
                env = {"PATH": "/usr/bin:/bin", "TERM": term, "LC_ALL": "C.UTF-8",
                       "HOME": self.dir}
                out, status = harness.run_on_pty([self.vistrel, *args], self.dir, env,
                                                 size=(25, 80))
                self.assertEqual(out, report)
                self.assertEqual(status, 1)

    def test_panel_found_along_path(self):
        elsewhere = tempfile.mkdtemp(prefix="vistrel-cwd-")
        self.addCleanup(os.rmdir, elsewhere)
        pane = self.start(["form"], cwd=elsewhere,
                          env={"PATH": f"/nonexistent:{self.dir}:/usr/bin:/bin"})
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)


if __name__ == "__main__":
    unittest.main()
