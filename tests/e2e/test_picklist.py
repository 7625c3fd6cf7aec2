"""The pick-list example in a real terminal: moving the bar and choosing with
Enter prints the item, Esc prints nothing and fails."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ITEMS = ["alpha", "beta", "gamma", "delta"]


class PicklistTest(unittest.TestCase):
    def setUp(self):
        self.program = harness.build_path("examples", "picklist")

    def start(self, argv, **options):
        pane = harness.Pane(argv, **options)
        self.addCleanup(pane.close)
        pane.wait_text("│ alpha")
        return pane

    def test_down_twice_and_enter_prints_the_third_item(self):
        pane = self.start([self.program, *ITEMS])
        lines = pane.lines()
        top = next(i for i, l in enumerate(lines) if "┌" in l)
        # Centred: 6 rows of 25, 16 columns of 80.
        self.assertEqual(top, 9)
        self.assertEqual(lines[top].index("┌"), 33)
        pane.keys("Down")
        pane.keys("Down")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"gamma\n")
        self.assertEqual(pane.stderr(), b"")

    def test_esc_prints_nothing_and_fails(self):
        pane = self.start([self.program, *ITEMS])
        pane.keys("Down")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stdout(), b"")

    def test_items_from_standard_input_keys_from_the_terminal(self):
        cmd = "printf 'alpha\\nbeta\\ngamma\\n' | " + self.program
        pane = self.start(["sh", "-c", cmd])
        pane.keys("End")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"gamma\n")

    def test_lines_of_standard_input_as_given(self):
        # CR LF endings, an empty line, UTF-8 shown in code page 437 but
        # printed as given, a last line without its line feed.
        feed = "printf 'alpha\\r\\n\\r\\ncaf\\303\\251\\r\\nlast' | " + self.program
        for keys, printed in ((["Down", "Down"], "café\n"), (["Down"], "\n"), (["End"], "last\n")):
            with self.subTest(printed=printed):
                pane = self.start(["sh", "-c", feed])
                pane.wait_text("│ café")
                for k in keys:
                    pane.keys(k)
                pane.keys("Enter")
                self.assertEqual(pane.wait_exit(), 0)
                self.assertEqual(pane.stdout().decode(), printed)

    def test_choice_printed_on_the_terminal_lands_on_the_normal_screen(self):
        # tmux scrolls the screen by a line when it marks the pane dead, so
        # the program starts below a line of its own.
        cmd = "echo started; exec " + " ".join(shlex.quote(a) for a in [self.program, *ITEMS])
        pane = self.start(["sh", "-c", cmd], stdout_to_file=False)
        pane.keys("Down")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        pane.wait_text("beta")
        self.assertFalse(any("┌" in l or "alpha" in l for l in pane.lines()))

if __name__ == "__main__":
    unittest.main()
