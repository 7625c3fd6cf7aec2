"""Saving in the designer tarvex in a real terminal: a form built through
the keys and saved, then shown by vistrel; move through the save dialog;
Esc in the dialog; a target that cannot be written."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# 3 rows x 12 columns at row 5, column 10.
SMALL = harness.test_panel("small")

# A blank panel of 3 rows x 24 columns with one field, to build a form on.
BLANK = harness.test_panel("blank")

CYAN, BLUE_BG = 36, 44  # PC colours 3 and 1 on a 16-colour terminal


class TarvexSaveTest(unittest.TestCase):
    def setUp(self):
        self.program = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "tarvex-save-",
                                       {"small.pan": SMALL, "blank.pan": BLANK})

    def run_in_dir(self, program, *args):
        return harness.start_in(self, self.dir, [program, *args])

    def start(self, name):
        pane = self.run_in_dir(self.program, name)
        pane.wait_text("♦")
        return pane

    def file(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def wait_cursor(self, pane, row, col):
        pane.wait_for(lambda: (pane.fmt("cursor_y"), pane.fmt("cursor_x")) == (str(row), str(col)),
                      f"the cursor at {row},{col}")

    def save_dialog(self, pane, key="F3"):
        pane.keys(key)
        pane.wait_text("Save as:")

    def dialog_closed(self, pane):
        pane.wait_for(lambda: not any("Save as:" in l for l in pane.lines()),
                      "the save dialog to close")

    def quit(self, pane):
        harness.quit_tarvex(self, pane)

    def test_f2_then_enter_moves_the_panel_to_the_top_left_corner(self):
        pane = self.start("small")
        pane.wait_for(lambda: pane.line(5)[10:22].rstrip() == "♦Name:♦", "the panel at row 5")
        pane.keys("F2")
        pane.wait_text("MOVE: Position cursor to new upper left corner of panel")
        self.wait_cursor(pane, 0, 0)
        pane.keys("Enter")
        # The dialog shows, then the name put into it.
        pane.wait_for(lambda: "Save as:" in pane.line(22) and "small" in pane.line(22),
                      "the save dialog with the name")
        pane.keys("Enter")
        pane.wait_for(lambda: pane.line(0)[0:12].rstrip() == "♦Name:♦",
                      "the panel at the corner")
        self.assertEqual(pane.line(1)[0:12], " ..........")
        self.assertEqual(pane.line(2)[0:12], "♦..........")
        self.wait_cursor(pane, 0, 0)
        # Its old place shows the desktop again.
        self.assertNotIn("Name:", pane.line(5))
        text = self.file("small.pan").decode("ascii")
        self.assertTrue(text.startswith("size 0 0 2 11\nbackground 0\n"), text)
        self.assertIn("\n~Name:!     \n .......... \n~.......... \n", text)
        self.quit(pane)

    def test_esc_in_the_save_dialog_writes_nothing(self):
        pane = self.start("small")
        before = sorted(os.listdir(self.dir))
        self.save_dialog(pane)
        pane.keys("C-End")
        pane.literal("other")
        pane.wait_for(lambda: "other" in pane.line(22), "the typed name")
        pane.keys("Escape")
        self.dialog_closed(pane)
        self.assertEqual(self.file("small.pan"), SMALL.encode())
        self.assertEqual(sorted(os.listdir(self.dir)), before)
        # Editing goes on: the Esc went to the dialog alone.
        pane.keys("Down", "x")
        pane.wait_for(lambda: pane.line(6)[10:12] == "x.", "typed text")
        self.quit(pane)

    def test_an_unwritable_target_keeps_the_dialog_with_the_message(self):
        pane = self.start("small")
        self.save_dialog(pane)
        pane.keys("C-End")
        pane.literal("nodir/x")
        pane.keys("Enter")
        pane.wait_text("Unable to open nodir/x.pan for output.")
        self.assertIn("Save as:", "\n".join(pane.lines()))
        # The name can be put right in the same dialog.
        pane.keys("C-End")
        pane.literal("fixed")
        pane.keys("Enter")
        self.dialog_closed(pane)
        pane.wait_for(lambda: os.path.exists(os.path.join(self.dir, "fixed.pan")), "fixed.pan")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "nodir")))
        self.assertTrue(self.file("fixed.pan").startswith(b"size 5 10 7 21\n"))
        self.quit(pane)

    def test_a_form_built_through_the_keys_is_saved_and_shown_by_vistrel(self):
        pane = self.start("blank")
        self.wait_cursor(pane, 5, 10)
        # A label, then a field after it and one more behind that.
        pane.keys("Right")
        pane.literal("Name:")
        self.wait_cursor(pane, 5, 16)
        pane.keys("F6")
        pane.wait_for(lambda: pane.line(5)[10:17] == "♦Name:♦", "the new marker")
        for _ in range(10):
            pane.keys("Right")
        self.wait_cursor(pane, 5, 26)
        pane.keys("F6")
        pane.wait_for(lambda: pane.line(5)[26:27] == "♦", "the second new marker")
        # Line drawing on the last row: Shift+F1 is the double horizontal.
        pane.keys("Down", "Down", "Home", "Right")
        self.wait_cursor(pane, 7, 11)
        pane.keys("S-F1", "S-F1", "S-F1")
        pane.wait_for(lambda: pane.line(7)[10:14] == " ═══", "the line drawn")

        # The first new field: unprotected, underlined, colour 3, named.
        pane.keys("Up", "Up", "Home")
        for _ in range(7):
            pane.keys("Right")
        self.wait_cursor(pane, 5, 17)
        pane.keys("F7")
        pane.wait_text("Field Name:")
        # prot under high dark blink color rev, then the name.
        pane.literal("NYNNN3N")
        pane.literal("name")
        pane.keys("Enter")
        pane.wait_for(lambda: not any("Field Name:" in l for l in pane.lines()),
                      "the attribute dialog to close")

        pane.keys("F4")
        pane.wait_text("Background color code:")
        pane.literal("1")
        pane.keys("Enter")
        pane.wait_for(lambda: not any("Background color code:" in l for l in pane.lines()),
                      "the background dialog to close")

        self.save_dialog(pane)
        pane.keys("C-End")
        pane.literal("form")
        pane.keys("Enter")
        self.dialog_closed(pane)
        path = os.path.join(self.dir, "form.pan")
        pane.wait_for(lambda: os.path.exists(path), "form.pan")

        # Derived by hand: field 0 and the second new field have no letters
        # and no name, and share the first free symbol; the named field gets
        # the next. Rows keep the full width; the line drawing is CP437.
        expected = (b"size 5 10 7 33\n"
                    b"background 1\n"
                    b"tag ~  \n"
                    b"tag ! U_3 name\n"
                    b"~Name:!" + b" " * 9 + b"~" + b" " * 7 + b"\n" +
                    b" " * 24 + b"\n" +
                    b" \xcd\xcd\xcd" + b" " * 20 + b"\n")
        self.assertEqual(self.file("form.pan"), expected)
        self.quit(pane)

        viewer = self.run_in_dir(harness.build_path("viewer", "vistrel"), "form")
        # Start cells show as blanks.
        viewer.wait_for(lambda: viewer.line(5)[10:34].rstrip() == " Name:", "the form in vistrel")
        self.assertEqual(viewer.line(7)[10:14], " ═══")
        viewer.wait_for(lambda: harness.cells(viewer)[5][17].fg == CYAN, "the field in cyan")
        rows = harness.cells(viewer)
        for col in range(17, 26):
            self.assertEqual(rows[5][col].fg, CYAN, f"column {col}")
            self.assertEqual(rows[5][col].bg, BLUE_BG, f"column {col}")
        self.assertEqual(rows[5][12].bg, BLUE_BG)
        # Every field is unprotected: the label's first, then the named one.
        self.wait_cursor(viewer, 5, 11)
        viewer.keys("Tab")
        self.wait_cursor(viewer, 5, 17)
        viewer.keys("Escape")
        self.assertEqual(viewer.wait_exit(), 27)


if __name__ == "__main__":
    unittest.main()
