"""UTF-8 in a real terminal: vistrel shows a marked UTF-8 panel exactly as
its code page 437 original and stops with the numbered report on text code
page 437 cannot hold; examples/contact puts UTF-8 arguments into its fields
and prints what was typed as UTF-8."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MARK = b"\xef\xbb\xbf"


def to_utf8(cp437):
    """A code page 437 panel as a UTF-8 editor holds it, with the mark."""
    return MARK + cp437.decode("cp437").encode("utf-8")


class Utf8Test(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.examples = os.path.join(os.environ["PANEL_SOURCE"], "examples")
        self.dir = harness.scratch_dir(self, "utf8-e2e-")

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def run_in_dir(self, argv, wait):
        return harness.start_in(self, self.dir, argv, wait)

    def test_vistrel_shows_a_utf8_panel_as_its_cp437_original(self):
        with open(os.path.join(self.examples, "welcome.pan"), "rb") as f:
            cp437 = f.read()
        self.write("old.pan", cp437)
        self.write("new.pan", to_utf8(cp437))
        old = self.run_in_dir([self.vistrel, "old"], "Welcome")
        new = self.run_in_dir([self.vistrel, "new"], "Welcome")
        self.assertEqual(new.lines(escapes=True), old.lines(escapes=True))
        screen = "\n".join(new.lines())
        self.assertIn("╔═════", screen)
        self.assertIn("┌─┬─┐  ╔═╦═╗  ░▒▓█", screen)
        new.keys("Escape")
        self.assertEqual(new.wait_exit(), 27)

    def test_vistrel_shows_characters_cp437_lacks(self):
        # With the mark and without it.
        body = "tag $ p\n$┌──────┐\n │€ 東京│\n └──────┘\n".encode("utf-8")
        for name, data in (("marked", MARK + body), ("plain", body)):
            self.write(name + ".pan", data)
            pane = self.run_in_dir([self.vistrel, name], "€")
            pane.wait_text(" │€ 東京│")
            pane.wait_text(" └──────┘")
            pane.keys("Escape")
            self.assertEqual(pane.wait_exit(), 27)

    def test_vistrel_reports_a_character_without_a_cell(self):
        self.write("mark.pan", MARK + "tag $ p\n$┌──┐\n │\u200b │\n".encode("utf-8"))
        pane = self.run_in_dir([self.vistrel, "mark"], None)
        self.assertEqual(pane.wait_exit(), 1)
        err = pane.stderr()
        self.assertIn(b"PAN020 Invalid or unmappable UTF-8 in a definition", err)
        self.assertIn("line 3, character 3: U+200B \"\u200b\" has no cell of its own".encode(), err)
        self.assertIn("mark.pan:3:  │\u200b │\n".encode(), err)

    # A program converting field text with the library's calls.

    def contact(self, *args):
        pane = harness.Pane([harness.build_path("examples", "contact"), *args])
        self.addCleanup(pane.close)
        pane.wait_text("Contact")
        return pane

    def test_contact_round_trips_utf8_arguments(self):
        pane = self.contact("José", "ë@example.org")
        pane.wait_text("Name:  José ")
        pane.wait_text("Mail:  ë@example.org ")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), "name: José\nmail: ë@example.org\n".encode("utf-8"))

    def test_contact_prints_typed_letters_as_utf8(self):
        pane = self.contact()
        pane.literal("Zoë")
        pane.wait_text("Name:  Zoë ")
        pane.keys("Tab")
        pane.literal("ë€")  # the euro sign has no code page 437 form: not typed
        pane.wait_text("Mail:  ë ")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), "name: Zoë\nmail: ë\n".encode("utf-8"))


if __name__ == "__main__":
    unittest.main()
