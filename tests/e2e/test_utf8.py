"""UTF-8 panel files in a real terminal: vistrel shows a marked UTF-8 panel
exactly as its code page 437 original, box drawing as box drawing, and stops
with the numbered report on text that code page 437 cannot hold."""

import os
import shlex
import shutil
import sys
import tempfile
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
        self.dir = tempfile.mkdtemp(prefix="utf8-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def run_in_dir(self, argv, wait):
        cmd = f"cd {shlex.quote(self.dir)} && exec " + " ".join(shlex.quote(a) for a in argv)
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        if wait:
            pane.wait_text(wait)
        return pane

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

    def test_vistrel_reports_a_character_cp437_lacks(self):
        self.write("euro.pan", MARK + "tag $ p\n$┌──┐\n │€ │\n".encode("utf-8"))
        pane = self.run_in_dir([self.vistrel, "euro"], None)
        self.assertEqual(pane.wait_exit(), 1)
        err = pane.stderr()
        self.assertIn(b"PAN030 Invalid or unmappable UTF-8 in a definition", err)
        self.assertIn("line 3, character 3: U+20AC \"€\" has no code page 437 form".encode(), err)


if __name__ == "__main__":
    unittest.main()
