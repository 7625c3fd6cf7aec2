"""The example that carries its panel inside (strafo at build time): it shows
the same screen as vistrel shows for the panel file, fills its fields from its
arguments and prints what the user typed."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class ContactTest(unittest.TestCase):
    def setUp(self):
        self.contact = harness.build_path("examples", "contact")
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.examples = os.path.join(os.environ["PANEL_SOURCE"], "examples")

    def start(self, argv):
        pane = harness.Pane(argv)
        self.addCleanup(pane.close)
        pane.wait_text("Contact")
        return pane

    def test_same_screen_as_vistrel_on_the_panel_file(self):
        viewer = self.start(["sh", "-c", f"cd {shlex.quote(self.examples)} && "
                             f"exec {shlex.quote(self.vistrel)} contact"])
        program = self.start([self.contact])
        self.assertEqual(program.lines(escapes=True), viewer.lines(escapes=True))
        self.assertEqual(program.fmt("cursor_x") + "," + program.fmt("cursor_y"),
                         viewer.fmt("cursor_x") + "," + viewer.fmt("cursor_y"))

    def test_fills_fields_and_prints_what_was_typed(self):
        pane = self.start([self.contact, "Ada", "ada@example.org"])
        row = next(l for l in pane.lines() if "Name:" in l)
        self.assertIn("Name:  Ada ", row)
        pane.literal("E")
        pane.wait_text("Name:  Eda ")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"name: Eda\nmail: ada@example.org\n")

    def test_output_after_the_last_panel_lands_on_the_normal_screen(self):
        pane = harness.Pane([self.contact, "Ada", "ada@example.org"], stdout_to_file=False)
        self.addCleanup(pane.close)
        pane.wait_text("Contact")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        pane.wait_text("mail: ada@example.org")
        self.assertFalse(any("Contact" in l for l in pane.lines()))

    def test_esc_prints_nothing(self):
        pane = self.start([self.contact, "Ada"])
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stdout(), b"")


if __name__ == "__main__":
    unittest.main()
