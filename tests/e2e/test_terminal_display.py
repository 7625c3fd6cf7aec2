"""What the terminal shows of video memory: the CP437 glyphs, and the PC
attribute bytes as colours with 16 colours, with 8 (bold for intensity),
and as the monochrome looks when there is no colour; the same screen whether
the terminal erases in colour or not; and a terminal that shrinks below
80 x 25 and grows again."""

import os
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
                    if glyph == " ":
                        # A blank shows its background only: erasing may
                        # leave it the terminal's own foreground.
                        for k in ("fg", "bold"):
                            got.pop(k)
                            want = {k2: v for k2, v in want.items() if k2 != k}
                    self.assertEqual(got, want)
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_sixteen_colours(self):
        self.check("tmux-256color", {}, "sixteen")

    def test_eight_colours_use_bold_for_intensity(self):
        self.check("xterm", {}, "eight")

    def test_no_color_gives_the_monochrome_looks(self):
        self.check("tmux-256color", {"NO_COLOR": "1"}, "mono")


class ErasedScreen(unittest.TestCase):
    """The benchmark form where blanks are erased (bce, ECH, EL) and where
    they are written, seen through a tmux client attached inside a second
    tmux: what the terminal really draws, erased cells included (a pane's
    own capture leaves erased cells out)."""

    def render(self, term):
        form = os.path.join(os.environ["PANEL_SOURCE"], "bench", "form8")
        with harness.Pane([harness.build_path("viewer", "vistrel"), form], term=term) as inner:
            inner.wait_text("Customer")
            with harness.Pane(["tmux", "-L", inner.name, "-f", inner.conf, "attach"],
                              prelude="unset TMUX; ") as outer:
                outer.wait_text("Customer")
                inner.literal("abc")
                outer.wait_text("abc")
                rows = harness.parse_cells(
                    outer.tmux("capture-pane", "-p", "-e", "-N").rstrip("\n"))
            inner.keys("Escape")
            self.assertEqual(inner.wait_exit(), 27)
        # What shows: glyph, background, and a non-blank's foreground.
        self.assertEqual([len(r) for r in rows], [80] * 25, term)
        return [[(c.ch, c.bg, c.reverse, c.underline, None if c.ch == " " else c.fg)
                 for c in row] for row in rows]

    def test_same_screen_on_every_terminal(self):
        shown = {t: self.render(t) for t in ("tmux-256color", "xterm-256color",
                                              "screen-256color")}
        want = shown["screen-256color"]  # no bce: every blank written
        for row in (0, 5, 18, 24):
            self.assertEqual({c[1] for c in want[row]}, {40}, f"row {row} black")
        self.assertEqual({c[1] for c in want[7][18:62]}, {44}, "the box blue")
        self.assertEqual(want[9][31:34], [(ch, 47, False, False, 34) for ch in "abc"])
        self.assertEqual({c[1] for c in want[9][34:51]}, {47}, "the field grey")
        for term in ("tmux-256color", "xterm-256color"):
            for r in range(25):
                self.assertEqual(shown[term][r], want[r], f"{term}, row {r}")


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
    def test_small_terminal_shows_the_panel_whole_then_redraws(self):
        with harness.Pane([harness.build_path("tests", "keyecho")]) as p:
            p.wait_text("KEY n=0 ")
            p.keys("F1")
            p.wait_text("KEY n=1 code=3B00")
            p.tmux("resize-window", "-x", "60", "-y", "20")
            # The panel fits: the screen from its corner, the key row (20) beyond it.
            p.wait_for(lambda: not any("KEY" in l for l in p.lines()), "the key row gone")
            self.assertEqual(len(p.lines()), 20)
            self.assertEqual([l.rstrip() for l in p.lines()[1:5]],
                             [l[:60].rstrip() for l in PANEL_TEXT])
            self.assertEqual([l.strip() for l in p.lines()[5:]], [""] * 15)
            # Keys still work while small.
            p.keys("F2")
            p.tmux("resize-window", "-x", "80", "-y", "25")
            p.wait_text("KEY n=2 code=3C00")
            self.assertEqual([l.rstrip() for l in p.lines()[1:5]], PANEL_TEXT)
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
