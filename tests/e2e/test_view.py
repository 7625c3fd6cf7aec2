"""The 80 x 25 screen on terminals of other sizes: a panel that fits shows
whole and exactly, a larger one follows the cursor, a larger terminal shows
the screen centred (or in its corner with PANEL_PLACE=top-left), a resize
places the view afresh, and mouse clicks land through the view."""

import os
import subprocess
import unittest

import harness

# A full-screen panel with a field on its first row and one on its last.
TALL = ("tag $ p\n"
        "tag # u first last\n"
        "$Top:#          $\n" +
        "".join(f"row {r:02d}\n" for r in range(1, 24)) +
        "Last:#          $\n")


def click(row, col, button=0):
    """An SGR mouse press and release at a 0-based terminal cell."""
    return f"\x1b[<{button};{col + 1};{row + 1}M\x1b[<{button};{col + 1};{row + 1}m"


class View(unittest.TestCase):
    def setUp(self):
        self.examples = os.path.join(os.environ["PANEL_SOURCE"], "examples")
        self.vistrel = harness.build_path("viewer", "vistrel")

    def start(self, argv, wait, width, height, env=None, directory=None):
        return harness.start_in(self, directory or self.examples, argv, wait,
                                width=width, height=height, env=env)

    def cursor(self, pane):
        return int(pane.fmt("cursor_y")), int(pane.fmt("cursor_x"))

    def render(self, name):
        return subprocess.run([self.vistrel, "--render", name], cwd=self.examples,
                              capture_output=True, text=True, check=True).stdout.split("\n")

    def test_hello_shows_its_rectangle_exactly_where_it_fits(self):
        showpanel = harness.build_path("examples", "showpanel")
        for name, argv, status in (("vistrel", [self.vistrel, "hello"], 27),
                                   ("library", [showpanel, "hello"], 0)):
            screen = self.start(argv, "Your name:", 80, 25)
            whole = [[harness.visible(c) for c in row] for row in harness.drawn_cells(screen)]
            whole_cursor = self.cursor(screen)
            # The rectangle is rows 5-9, columns 20-59: (width, height) and the
            # first screen row and column the terminal shows.
            for width, height, first in ((80, 24, (0, 0)), (60, 20, (0, 0)), (40, 12, (0, 20))):
                with self.subTest(program=name, size=(width, height)):
                    pane = self.start(argv, "Your name:", width, height)
                    rows = harness.drawn_cells(pane)
                    self.assertEqual(len(rows), height)
                    for r in range(height):
                        self.assertEqual(len(rows[r]), width, r)
                        for c in range(width):
                            self.assertEqual(harness.visible(rows[r][c]),
                                             whole[r + first[0]][c + first[1]], (r, c))
                    self.assertIn("Your name:", pane.line(6))
                    if name == "vistrel":
                        self.assertEqual(self.cursor(pane), (whole_cursor[0] - first[0],
                                                             whole_cursor[1] - first[1]))
                    pane.keys("Escape")
                    self.assertEqual(pane.wait_exit(), status)

    def test_a_full_screen_panel_in_80_by_24_scrolls_with_the_cursor(self):
        directory = harness.scratch_dir(self, "view-e2e-", {"tall.pan": TALL})
        pane = self.start([self.vistrel, "tall"], "Top:", 80, 24, directory=directory)
        self.assertEqual(pane.line(0).rstrip(), " Top:")
        self.assertEqual(pane.line(23).rstrip(), "row 23")
        self.assertEqual(self.cursor(pane), (0, 6))
        pane.keys("Tab")  # to the field on row 24
        pane.wait_for(lambda: pane.line(23).startswith("Last:"), "the last row shown")
        self.assertEqual([l.rstrip() for l in pane.lines()[:23]],
                         [f"row {r:02d}" for r in range(1, 24)])
        pane.literal("xy")
        pane.wait_for(lambda: pane.line(23).rstrip() == "Last: xy", "typing on row 24")
        self.assertEqual(self.cursor(pane), (23, 8))
        pane.keys("BTab")
        pane.wait_for(lambda: pane.line(0).rstrip() == " Top:", "the first row again")
        self.assertEqual(pane.line(23).rstrip(), "row 23")
        self.assertEqual(self.cursor(pane), (0, 6))
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_tarvex_in_80_by_24_edits_row_24_and_shows_its_dialogs_whole(self):
        tarvex = harness.build_path("designer", "tarvex")
        directory = harness.scratch_dir(self, "view-e2e-")
        pane = self.start([tarvex], None, 80, 24, directory=directory)
        pane.wait_for(lambda: self.cursor(pane) == (0, 0) and pane.line(0).strip(),
                      "the blank panel")
        for _ in range(24):
            pane.keys("Down")
        pane.wait_for(lambda: self.cursor(pane) == (23, 0), "the cursor on the last row")
        pane.literal("xyz")
        pane.wait_for(lambda: pane.line(23).startswith("xyz"), "xyz on the last row")
        # The quit question sits on rows 22-24 of the screen.
        pane.keys("Escape")
        pane.wait_text("Quit tarvex? (Y/N)")
        lines = pane.lines()
        self.assertIn("╔", lines[21])
        self.assertIn("Quit tarvex? (Y/N)", lines[22])
        self.assertIn("╚", lines[23])
        self.assertTrue(lines[23].startswith("xyz"))
        pane.literal("n")
        pane.wait_for(lambda: "Quit tarvex?" not in "".join(pane.lines()), "the question gone")
        # The help window (rows 1-17) shows whole too.
        pane.keys("F1")
        pane.wait_for(lambda: "╔" in pane.line(1) and "╚" in pane.line(17), "the help window")
        pane.keys("Escape")
        pane.wait_for(lambda: "╚" not in pane.line(17), "the help window gone")
        pane.keys("Escape")
        pane.wait_text("Quit tarvex? (Y/N)")
        pane.literal("y")
        self.assertEqual(pane.wait_exit(), 0)

    def welcome(self, width, height, env=None):
        return self.start([self.vistrel, "welcome"], "Welcome to the panel toolkit",
                          width, height, env=env)

    def test_a_larger_terminal_shows_the_screen_centred_or_in_its_corner(self):
        plain = self.welcome(80, 25)
        want = [[harness.visible(c) for c in row] for row in harness.drawn_cells(plain)]
        want_cursor = self.cursor(plain)
        blank = harness.visible(harness.Cell(" ", dict(fg=None, bg=None, bold=False,
                                                        underline=False, blink=False,
                                                        reverse=False)))
        for env, shift in ((None, (7, 20)), ({"PANEL_PLACE": "top-left"}, (0, 0))):
            with self.subTest(env=env):
                pane = self.welcome(120, 40, env)
                rows = [[harness.visible(c) for c in row] for row in harness.drawn_cells(pane)]
                self.assertLessEqual(len(rows), 40)
                rows += [[]] * (40 - len(rows))
                for r in range(40):
                    row = rows[r] + [blank] * (120 - len(rows[r]))
                    for c in range(120):
                        sr, sc = r - shift[0], c - shift[1]
                        inside = 0 <= sr < 25 and 0 <= sc < 80
                        expected = want[sr][sc] if inside and sc < len(want[sr]) else blank
                        self.assertEqual(row[c], expected, (r, c))
                self.assertEqual(self.cursor(pane),
                                 (want_cursor[0] + shift[0], want_cursor[1] + shift[1]))
                pane.keys("Escape")
                self.assertEqual(pane.wait_exit(), 27)

    def test_resizing_places_the_view_afresh_each_time(self):
        pane = self.welcome(80, 25)
        whole = [l.rstrip() for l in pane.lines()]
        # The panel (rows 3-20, columns 10-69) is too tall for 15 rows: the
        # view keeps its top rows with the cursor's row 7, and its columns.
        pane.tmux("resize-window", "-x", "60", "-y", "15")
        small = [l[10:70].rstrip() for l in whole[3:18]]
        pane.wait_for(lambda: [l.rstrip() for l in pane.lines()] == small, "the 60 x 15 view")
        self.assertEqual(self.cursor(pane), (7 - 3, 25 - 10))
        pane.tmux("resize-window", "-x", "120", "-y", "40")
        large = [""] * 7 + [(" " * 20 + l).rstrip() if l else "" for l in whole] + [""] * 8
        pane.wait_for(lambda: [l.rstrip() for l in pane.lines()] == large, "the centred view")
        self.assertEqual(self.cursor(pane), (7 + 7, 25 + 20))
        pane.tmux("resize-window", "-x", "80", "-y", "25")
        pane.wait_for(lambda: [l.rstrip() for l in pane.lines()] == whole, "the whole screen")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_a_click_on_a_field_in_a_centred_view_moves_the_cursor_there(self):
        pane = self.welcome(120, 40)
        # The City field's first cell is screen (8, 25): terminal (15, 45).
        pane.literal(click(15, 48))
        pane.literal("Z")
        pane.wait_for(lambda: pane.line(15)[45:55] == "   Z      ", "Z where the click was")
        # A click beside the screen is nothing.
        pane.literal(click(15, 5))
        pane.literal("Y")
        pane.wait_for(lambda: pane.line(15)[45:55] == "   ZY     ", "Y after Z")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_pick_list_sized_and_centred_on_the_terminal(self):
        items = [f"item {i}" for i in range(1, 41)]
        # (width, height): the frame's rows and its columns on the terminal.
        for width, height, top, bottom, left in ((80, 24, 0, 23, 32), (120, 40, 7, 31, 52)):
            with self.subTest(size=(width, height)):
                pane = self.start([self.vistrel, "--pick", *items], " item 1 ", width, height)
                lines = pane.lines()
                # The box's blank first column, then the frame.
                self.assertEqual(lines[top][left:left + 2], " ┌")
                self.assertEqual(lines[bottom][left:left + 2], " └")
                self.assertEqual(lines[bottom][left + 14], "┘")
                shown = [l[left + 3:left + 13].strip() for l in lines[top + 1:bottom]]
                self.assertEqual(shown, items[:bottom - top - 1])
                # The hidden cursor stands on the bar's first cell.
                self.assertEqual(self.cursor(pane), (top + 1, left + 3))
                pane.keys("Down")
                pane.wait_for(lambda: self.cursor(pane) == (top + 2, left + 3), "the bar moved")
                pane.keys("Enter")
                self.assertEqual(pane.wait_exit(), 0)
                self.assertEqual(pane.stdout(), b"item 2\n")


if __name__ == "__main__":
    unittest.main()
