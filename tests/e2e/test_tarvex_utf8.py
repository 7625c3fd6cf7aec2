"""The designer tarvex and UTF-8 panel files in a real terminal: a UTF-8
panel edited and saved as UTF-8 with the mark, a code page 437 one saved so
with --utf8, and kept in code page 437 without it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MARK = b"\xef\xbb\xbf"


class TarvexUtf8Test(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "tarvex-utf8-")

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def run_in_dir(self, argv, wait):
        return harness.start_in(self, self.dir, argv, wait)

    FORM = ("size 5 10 8 33\n"
            "background 1\n"
            "tag - p\n"
            "tag = r7 name\n"
            "-┌─────────────────────┐\n"
            " │ Name: =        -    │\n"
            " └─────────────────────┘\n")

    def tarvex(self, *args):
        tarvex = harness.build_path("designer", "tarvex")
        pane = self.run_in_dir([tarvex, *args], "♦")
        return pane

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_tarvex_edits_a_utf8_panel_and_saves_it_as_utf8(self):
        self.write("form.pan", MARK + self.FORM.encode("utf-8"))
        pane = self.tarvex("form")
        pane.wait_for(lambda: pane.line(6)[10:34] == " │ Name: ♦        ♦    │", "the panel")
        # Into the name field: the cursor starts top-left, the field's first
        # cell is at row 6, column 20.
        pane.keys("Down")
        for _ in range(10):
            pane.keys("Right")
        pane.literal("Zoë ♥")
        pane.wait_for(lambda: "♦Zoë ♥   ♦" in pane.line(6), "the typed name")
        harness.save_and_quit_tarvex(self, pane)
        saved = self.read("form.pan")
        self.assertTrue(saved.startswith(MARK), saved[:8])
        text = saved[3:].decode("utf-8")  # valid UTF-8 throughout
        self.assertIn("┌─────────────────────┐", text)
        self.assertIn("Zoë ♥", text)
        # vistrel shows what the designer saved.
        view = self.run_in_dir([self.vistrel, "form"], "Name:")
        view.wait_for(lambda: view.line(6)[10:34] == " │ Name:  Zoë ♥        │", "the saved name")

    def test_tarvex_utf8_option_saves_a_cp437_panel_as_utf8(self):
        self.write("old.pan", self.FORM.encode("cp437"))
        pane = self.tarvex("--utf8", "old")
        harness.save_and_quit_tarvex(self, pane)
        saved = self.read("old.pan")
        self.assertTrue(saved.startswith(MARK), saved[:8])
        self.assertIn("└─────────────────────┘", saved[3:].decode("utf-8"))

    def test_tarvex_saves_a_cp437_panel_as_cp437(self):
        self.write("old.pan", self.FORM.encode("cp437"))
        pane = self.tarvex("old")
        harness.save_and_quit_tarvex(self, pane)
        saved = self.read("old.pan")
        self.assertFalse(saved.startswith(MARK))
        self.assertIn("└─────────────────────┘".encode("cp437"), saved)

    def test_file_names_are_utf8_in_the_save_dialog(self):
        # `tarvex café` showed caf├⌐ there and a typed é named the file with
        # the byte 82h; the dialog read keys as code page 437, so Ł and 東
        # were refused with a click.
        names = []
        for given, typed in (("café", "thé"), ("łódź", "東京")):
            with self.subTest(given=given, typed=typed):
                self.write(given + ".pan", self.FORM.encode("cp437"))
                pane = self.tarvex(given)
                pane.keys("F3")
                pane.wait_for(lambda: f"Save as: {given} " in pane.line(22), "the name as given")
                pane.keys("C-End")
                pane.literal(typed)
                pane.wait_for(lambda: f"Save as: {typed} " in pane.line(22), "the name typed")
                pane.keys("Enter")
                pane.wait_for(lambda: os.path.exists(os.path.join(self.dir, typed + ".pan")),
                              typed + ".pan")
                names += [given + ".pan", typed + ".pan"]
                self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))
                pane.close()

    def test_a_long_name_scrolls_and_is_saved_whole(self):
        # A name past the field's 39 cells was cut there and saved to
        # another file.
        sub = os.path.join(self.dir, "projects", "application", "form-panels")
        os.makedirs(sub)
        with open(os.path.join(sub, "customer.pan"), "wb") as f:
            f.write(self.FORM.encode("cp437"))
        pane = self.tarvex("projects/application/form-panels/customer")
        pane.keys("F3")
        pane.wait_for(lambda: "Save as: jects/application/form-panels/customer " in pane.line(22),
                      "the end of the name in view")
        pane.keys("Home")
        pane.wait_for(lambda: "Save as: projects/application/form-panels/custom" in pane.line(22),
                      "its start")
        # The dialog is gone from the screen before the file is written: the
        # save is over when the new file has been renamed over the old one.
        target = os.path.join(sub, "customer.pan")
        old_inode = os.stat(target).st_ino
        pane.keys("Enter")
        pane.wait_for(lambda: os.stat(target).st_ino != old_inode, "the save")
        self.assertEqual(os.listdir(sub), ["customer.pan"])


if __name__ == "__main__":
    unittest.main()
