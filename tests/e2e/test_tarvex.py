"""The designer tarvex in a real terminal: start-up with and without a panel,
the quit question, the help window and its drawing sets, and the ways the
program ends with status 1; its options, which need no terminal."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# 3 rows x 12 columns at row 5, column 10.
SMALL = harness.test_panel("small")

RULER = "┬┬┬┼┬┬┬┬1┬┬┬┬┼┬┬┬┬2"


class TarvexTest(unittest.TestCase):
    def setUp(self):
        self.program = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "tarvex-e2e-", {"small.pan": SMALL})

    def start(self, *args, **kw):
        """tarvex in the directory of small.pan; the wrapper stays after it
        so the terminal it left can be looked at."""
        return harness.start_in(self, self.dir, [self.program, *args], hold=True, **kw)

    def assert_ended_clean(self, pane, status):
        pane.wait_held()
        self.assertEqual(pane.fmt("alternate_on"), "0", "alternate screen left on")
        self.assertEqual(pane.fmt("cursor_flag"), "1", "cursor left hidden")
        self.assertEqual(pane.fmt("keypad_flag"), "0", "keypad mode left on")
        before, after = pane.stty_modes()
        self.assertEqual(before, after, "tty modes changed")
        self.assertEqual(pane.release(), status)

    def start_small(self):
        pane = self.start("small")
        pane.wait_text("♦Name:♦")
        return pane

    def cursor(self, pane):
        return int(pane.fmt("cursor_y")), int(pane.fmt("cursor_x"))

    def escape(self, pane):
        """Esc, then the quit question it opens."""
        pane.keys("Escape")
        pane.wait_text("Quit tarvex? (Y/N)")

    def test_without_a_name_the_default_panel_fills_the_screen(self):
        pane = self.start()
        pane.wait_for(lambda: pane.line(0) == "♦", "the marker alone on the top row")
        self.assertEqual([l for l in pane.lines()[1:25] if l], [])
        self.assertEqual(self.cursor(pane), (0, 0))
        # Typing on the marker is refused; the next cell takes the text.
        pane.keys("x", "Right", "h", "i")
        pane.wait_for(lambda: pane.line(0) == "♦hi", "typed text after the marker")
        self.assertEqual(self.cursor(pane), (0, 3))

    def test_with_a_name_the_desktop_surrounds_the_panel(self):
        pane = self.start_small()
        lines = pane.lines()
        self.assertTrue(lines[0].startswith(" " + RULER), lines[0])
        self.assertEqual(lines[5][10:22], "♦Name:♦")
        self.assertEqual(lines[6][10:22], " ..........")
        self.assertEqual(lines[7][10:22], "♦..........")
        self.assertIn("Tarvex", lines[10])
        self.assertIn("[Esc]-Quit", lines[22])
        self.assertIn("[F9]-Size Panel", lines[24])
        self.assertEqual(self.cursor(pane), (5, 10))

    def test_esc_then_n_returns_and_esc_then_y_exits_cleanly(self):
        pane = self.start_small()
        before = pane.lines()
        self.escape(pane)
        pane.keys("n")
        pane.wait_for(lambda: pane.lines() == before, "the screen as before the question")
        self.assertEqual(self.cursor(pane), (5, 10))
        self.escape(pane)
        pane.keys("y")
        self.assert_ended_clean(pane, 0)
        self.assertEqual(pane.stderr(), b"")
        self.assertEqual(pane.stdout(), b"")
        screen = "\n".join(pane.lines())
        for trace in ("♦", "┬", "Tarvex", "Quit tarvex"):
            self.assertNotIn(trace, screen)

    def test_help_shows_the_set_and_f10_changes_what_shift_f1_types(self):
        pane = self.start_small()
        pane.keys("Down")  # onto row 6, where typing is free
        pane.keys("F1")
        # The window shows first, then each sample cell as it is filled:
        # SF1, SF2, then the box corners, tees and cross of the double set.
        expected = {4: " ═    ║ ", 7: "╔     ╦     ╗", 10: "╠     ╬     ╣", 13: "╚     ╩     ╝"}
        pane.wait_for(lambda: all(text in pane.line(row) for row, text in expected.items()),
                      "the help window with the double set")
        self.assertIn("Help Window", "\n".join(pane.lines()))
        pane.keys("F10")
        pane.wait_for(lambda: "┌     ┬     ┐" in pane.line(7), "the single-line set")
        pane.keys("Escape")
        pane.wait_for(lambda: "Help Window" not in "\n".join(pane.lines()), "help to close")
        pane.keys("S-F1")
        pane.wait_for(lambda: pane.line(6)[10:12] == "─.", "a single horizontal line")
        # The Esc closed the help window only.
        self.assertNotIn("Quit tarvex", "\n".join(pane.lines()))

    def test_a_name_of_81_characters_is_refused(self):
        pane = self.start("a" * 81)
        self.assert_ended_clean(pane, 1)
        self.assertEqual(pane.stdout(), b"Argument is longer than 80 characters.\n")
        self.assertEqual(pane.stderr(), b"")

    def test_a_too_long_name_is_refused_before_the_screen_is_taken(self):
        # On the terminal itself: written on the panel screen, the message
        # went when the screen was given back.
        pane = self.start("a" * 81, stdout_to_file=False)
        pane.wait_held()
        self.assertIn("Argument is longer than 80 characters.", pane.lines())
        self.assertEqual(pane.release(), 1)

    def test_a_name_without_a_file_is_a_new_panel_saved_under_it(self):
        # It was error 6; "--" lets the name start with '-'.
        for args, file in ((("fresh",), "fresh.pan"), (("new.pan",), "new.pan"),
                           (("--", "-dash"), "-dash.pan")):
            with self.subTest(args=args):
                pane = self.start(*args)
                pane.wait_for(lambda: pane.line(0) == "♦", "the blank panel")
                pane.keys("Right", "h", "i", "F3")
                # The dialog shows, then the name put into it.
                pane.wait_for(lambda: "Save as:" in pane.line(22) and file[:-4] in pane.line(22),
                              "the save dialog with the name")
                pane.keys("Enter")
                pane.wait_for(lambda: os.path.exists(os.path.join(self.dir, file)), file)
                self.escape(pane)
                pane.keys("y")
                self.assert_ended_clean(pane, 0)
                with open(os.path.join(self.dir, file), encoding="cp437") as f:
                    # The base field protected: labels cannot be typed over.
                    self.assertEqual(f.read().split("\n")[2:4], ["tag ~ P ", "~hi" + " " * 77])


class TarvexOptionsTest(unittest.TestCase):
    """Options answer before the terminal is taken: run here without one,
    tarvex would otherwise end with error 1 (no terminal)."""

    def setUp(self):
        self.program = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "tarvex-options-")

    def run_tarvex(self, *args, stdout=subprocess.PIPE):
        return subprocess.run([self.program, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                              stdout=stdout, stderr=subprocess.PIPE, timeout=10,
                              start_new_session=True)

    def test_help_version_and_unknown_options(self):
        # A panel file of each name: an option is never taken for a panel.
        for name in ("-x", "-", "--helpme"):
            with open(os.path.join(self.dir, name + ".pan"), "w") as f:
                f.write(SMALL)
        help_text = self.run_tarvex("--help").stdout
        self.assertTrue(help_text.startswith(b"Usage:  tarvex [--utf8] [--] [panel name]\n"),
                        help_text)
        self.assertIn(b"--version", help_text)
        cases = [
            (("--version",), 0, b"", None),
            (("-V", "small"), 0, b"", None),
            (("-h",), 0, b"", help_text),
            (("-x",), 1, help_text, b""),
            (("-",), 1, help_text, b""),
            (("--helpme",), 1, help_text, b""),
        ]
        for args, status, err, out in cases:
            with self.subTest(args=args):
                r = self.run_tarvex(*args)
                self.assertEqual(r.returncode, status)
                self.assertEqual(r.stderr, err)
                if out is None:
                    self.assertRegex(r.stdout, rb"^tarvex [0-9]+\.[0-9]+\.[0-9]+\n$")
                else:
                    self.assertEqual(r.stdout, out)
        self.assertEqual(sorted(os.listdir(self.dir)), ["--helpme.pan", "-.pan", "-x.pan"])

    def test_a_too_long_name_is_the_mistake_reported_without_a_terminal(self):
        r = self.run_tarvex("a" * 81)
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (1, b"Argument is longer than 80 characters.\n", b""))

    def test_an_answer_that_cannot_be_written_is_status_1(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for option in ("--version", "--help"):
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                self.assertEqual(self.run_tarvex(option, stdout=full).returncode, 1)


if __name__ == "__main__":
    unittest.main()
