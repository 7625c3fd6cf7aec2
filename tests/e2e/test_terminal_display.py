"""What the terminal shows of video memory: the CP437 glyphs, and the PC
attribute bytes as colours with 16 colours, with 8 (bold for intensity),
and as the monochrome looks when there is no colour; and a terminal that
shrinks below 80 x 25 and grows again."""

import unittest

import harness

# Cells of keyecho's panel: (row, column, glyph) and, per display, the look
# expected from the cell's attribute byte. Attributes on colour displays:
# 17h frame blank, 1Fh frame, 1Eh title, 21h reversed green, 14h red, 92h
# blinking green, 07h the key row. The monochrome display skips the
# background line: 07h, 0Fh, 0Fh, 70h, 01h, 87h, 07h.
CELLS = [(2, 12, " "), (1, 11, "╔"), (2, 13, "K"), (2, 22, "c"), (3, 28, "u"), (3, 34, "b"),
         (20, 0, "K")]

N = dict(bold=False, underline=False, blink=False, reverse=False)
LOOKS = {
    "sixteen": [dict(N, fg=37, bg=44), dict(N, fg=97, bg=44), dict(N, fg=93, bg=44),
                dict(N, fg=34, bg=42), dict(N, fg=31, bg=44), dict(N, fg=32, bg=44, blink=True),
                dict(N, fg=37, bg=40)],
    "eight": [dict(N, fg=37, bg=44), dict(N, fg=37, bg=44, bold=True),
              dict(N, fg=33, bg=44, bold=True), dict(N, fg=34, bg=42), dict(N, fg=31, bg=44),
              dict(N, fg=32, bg=44, blink=True), dict(N, fg=37, bg=40)],
    "mono": [dict(N, fg=None, bg=None), dict(N, fg=None, bg=None, bold=True),
             dict(N, fg=None, bg=None, bold=True), dict(N, fg=None, bg=None, reverse=True),
             dict(N, fg=None, bg=None, underline=True), dict(N, fg=None, bg=None, blink=True),
             dict(N, fg=None, bg=None)],
}

PANEL_TEXT = [
    "           ╔═════════════════════════════════════╗",
    "           ║ Key echo colours                    ║",
    "           ║ ─│┼ ░▒▓ █ é ß  under blink          ║",
    "           ╚═════════════════════════════════════╝",
]


class Looks(unittest.TestCase):
    def check(self, term, env, looks):
        with harness.Pane([harness.build_path("tests", "keyecho")], term=term, env=env) as p:
            p.wait_text("KEY n=0 ")
            self.assertEqual([l.rstrip() for l in p.lines()[1:5]], PANEL_TEXT)
            rows = harness.cells(p)
            for (row, col, glyph), want in zip(CELLS, LOOKS[looks]):
                with self.subTest(term=term, cell=(row, col)):
                    cell = rows[row][col]
                    self.assertEqual(cell.ch, glyph)
                    got = {k: getattr(cell, k) for k in want}
                    if looks == "eight":
                        # Light grey on black is pair 0 there, which curses
                        # may also reach with the terminal's default colours.
                        got["fg"] = 37 if got["fg"] is None else got["fg"]
                        got["bg"] = 40 if got["bg"] is None else got["bg"]
                    self.assertEqual(got, want)
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_sixteen_colours(self):
        self.check("tmux-256color", {}, "sixteen")

    def test_eight_colours_use_bold_for_intensity(self):
        self.check("xterm", {}, "eight")

    def test_no_color_gives_the_monochrome_looks(self):
        self.check("tmux-256color", {"NO_COLOR": "1"}, "mono")


class Cursor(unittest.TestCase):
    def test_hidden_until_placed_then_where_the_program_put_it(self):
        with harness.Pane([harness.build_path("tests", "keyecho")]) as p:
            p.wait_text("KEY n=0 ")
            self.assertEqual(p.fmt("cursor_flag"), "0")
            p.keys("IC")
            p.wait_text("KEY n=1 code=5200")
            p.wait_for(lambda: p.fmt("cursor_flag") == "1", "the cursor to show")
            self.assertEqual((p.fmt("cursor_y"), p.fmt("cursor_x")), ("20", "30"))
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)


class Resize(unittest.TestCase):
    def test_small_terminal_shows_what_fits_and_a_notice_then_redraws(self):
        with harness.Pane([harness.build_path("tests", "keyecho")]) as p:
            p.wait_text("KEY n=0 ")
            p.keys("F1")
            p.wait_text("KEY n=1 code=3B00")
            p.tmux("resize-window", "-x", "60", "-y", "20")
            p.wait_for(lambda: "80 x 25" in p.line(19), "the size notice on the last row")
            self.assertEqual([l.rstrip() for l in p.lines()[1:5]],
                             [l[:60].rstrip() for l in PANEL_TEXT])
            # Keys still work while small.
            p.keys("F2")
            p.wait_for(lambda: "80 x 25" in p.line(19) and len(p.lines()) == 20,
                       "the notice to stay")
            p.tmux("resize-window", "-x", "80", "-y", "25")
            p.wait_text("KEY n=2 code=3C00")
            self.assertEqual([l.rstrip() for l in p.lines()[1:5]], PANEL_TEXT)
            self.assertFalse(any("80 x 25" in l for l in p.lines()))
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
