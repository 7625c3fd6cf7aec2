"""The designer's field commands in a real terminal: F6 adds a field, F7 sets
its protection, colour and name through the attribute dialog, F8 takes it
away again, each seen on the screen tmux shows."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# 3 rows x 20 columns at row 5, column 10: a protected label, an input
# field over rows 5 and 6, and a last field on row 7.
FORM = ("size 5 10 7 29\n"
        "tag $ p\n"
        "tag # u\n"
        "$Name:#\n"
        " ...................\n"
        "$...................\n")

RED = 31  # PC colour 4 on a 16-colour terminal


class TarvexFieldsTest(unittest.TestCase):
    def setUp(self):
        self.program = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "tarvex-fields-", {"form.pan": FORM})

    def start(self):
        return harness.start_in(self, self.dir, [self.program, "form"], "♦Name:♦")

    def cell(self, pane, row, col):
        return harness.cells(pane)[row][col]

    def wait_cursor(self, pane, row, col):
        pane.wait_for(lambda: (pane.fmt("cursor_y"), pane.fmt("cursor_x")) == (str(row), str(col)),
                      f"the cursor at {row},{col}")

    def open_dialog(self, pane, *shown):
        """F7, then the dialog with the values put into it after it shows."""
        pane.keys("F7")
        pane.wait_for(lambda: all(any(t in l for l in pane.lines()) for t in ("Field Name:",) + shown),
                      "the field dialog showing " + ", ".join(shown))

    def close_dialog(self, pane):
        pane.wait_for(lambda: not any("Field Name:" in l for l in pane.lines()),
                      "the dialog to close")

    def test_add_set_attributes_and_name_then_delete(self):
        pane = self.start()
        plain = self.cell(pane, 6, 20)

        pane.keys("Down", "Right", "Right", "Right", "Right")
        self.wait_cursor(pane, 6, 14)
        pane.keys("F6")
        pane.wait_for(lambda: pane.line(6)[10:30] == " ...♦...............",
                      "the marker at the new start cell")

        # Into the new field; its letters are still those of the field it
        # was cut from: unprotected, colour 7.
        pane.keys("Right")
        self.wait_cursor(pane, 6, 15)
        self.open_dialog(pane, "Protected     : N", "Color Code: 7")
        # prot under high dark blink color rev, then the name.
        pane.literal("YNNNN4N")
        pane.literal("qty")
        pane.keys("Enter")
        self.close_dialog(pane)

        # Repainted in red from the cell after the marker to the next one.
        pane.wait_for(lambda: self.cell(pane, 6, 15).fg == RED, "the new field in red")
        rows = harness.cells(pane)
        for col in range(15, 30):
            self.assertEqual(rows[6][col].fg, RED, f"column {col}")
        self.assertEqual(rows[6][14].ch, "♦")
        self.assertNotEqual(rows[6][13].fg, RED)
        self.assertEqual(rows[7][10].ch, "♦")
        self.assertNotEqual(rows[7][11].fg, RED)
        self.assertEqual(pane.line(6)[10:30], " ...♦...............")

        # The dialog shows back what was set, the name as typed.
        self.open_dialog(pane, "Protected     : Y", "Color Code: 4", "Field Name: qty")
        pane.keys("Escape")
        self.close_dialog(pane)

        # F8 on the marker: the cells go back to the field before, in its
        # colours, and the marker's cell is a blank.
        pane.keys("Left")
        self.wait_cursor(pane, 6, 14)
        pane.keys("F8")
        pane.wait_for(lambda: pane.line(6)[10:30] == " ... ...............",
                      "the marker gone")
        rows = harness.cells(pane)
        for col in range(14, 30):
            self.assertEqual((rows[6][col].fg, rows[6][col].bg), (plain.fg, plain.bg),
                             f"column {col}")
        self.assertEqual(pane.line(5)[10:17], "♦Name:♦")
        self.assertEqual(rows[7][10].ch, "♦")


if __name__ == "__main__":
    unittest.main()
