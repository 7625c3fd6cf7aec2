"""vistrel --render on every example panel, each render checked against what
the terminal display shows for the same panel in tmux: the text against the
screen, the ANSI render shown by tmux against the screen's colours, the HTML
parsed and its cells against the screen, then opened in headless Chromium
and its pixels checked. Every render runs with no controlling terminal, TERM
unset and pipes for all three standard streams."""

import glob
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import render_check  # noqa: E402

SOURCE = os.environ.get("PANEL_SOURCE", "")
EXAMPLES = os.path.join(SOURCE, "examples")
NAMES = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(EXAMPLES, "*.pan")))
LOOKS = {"colour": {}, "monochrome": {"NO_COLOR": "1"}}
BLANK = harness.Cell(" ", dict(fg=None, bg=None, bold=False, underline=False, blink=False,
                               reverse=False))


def rectangle(name):
    """top, left, bottom, right from the panel's size line."""
    with open(os.path.join(EXAMPLES, name + ".pan"), "rb") as f:
        first = f.readline().decode("ascii", "replace").split()
    if first and first[0].lower() == "size":
        return tuple(int(v) for v in first[1:5])
    return 0, 0, 24, 79


def render(fmt, name, *extra, env=None, cwd=EXAMPLES):
    """vistrel --render in a session of its own (no controlling terminal),
    standard input, output and error pipes, TERM unset: (status, out, err)."""
    base = {k: v for k, v in os.environ.items() if k not in ("TERM", "NO_COLOR")}
    base.update(env or {})
    p = subprocess.run([harness.build_path("viewer", "vistrel"), f"--render={fmt}", *extra, name],
                       cwd=cwd, env=base, start_new_session=True, stdin=subprocess.PIPE,
                       capture_output=True, timeout=30)
    return p.returncode, p.stdout, p.stderr


def cell_at(rows, r, c):
    """A cell of a capture, blank where tmux left the row short."""
    return rows[r][c] if r < len(rows) and c < len(rows[r]) else BLANK


def colour_cells(pane):
    """The pane's cells with colours, trailing blanks kept: tmux drops them
    even where they have a background."""
    return harness.parse_cells(pane.tmux("capture-pane", "-p", "-e", "-N").rstrip("\n"))


def look(cell):
    return harness.visible(cell)


class RenderTest(unittest.TestCase):
    def setUp(self):
        if not NAMES:
            self.fail(f"no example panels in {EXAMPLES}")
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.scratch = tempfile.mkdtemp(prefix="panel-render-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.scratch]))

    def ok_render(self, fmt, name, *extra, env=None):
        status, out, err = render(fmt, name, *extra, env=env)
        self.assertEqual((status, err), (0, b""), f"--render={fmt} {name}")
        return out

    def expected_screen(self, name, text_lines):
        top, left, _, _ = rectangle(name)
        screen = [""] * 25
        for i, line in enumerate(text_lines):
            screen[top + i] = (" " * left + line).rstrip()
        return screen

    def live(self, name, env, keys=(), typed=None, expect=None):
        """vistrel showing the panel in tmux, waited on until its screen is
        expect (rows without trailing blanks), then its cells with colours."""
        cmd = f"cd {shlex.quote(EXAMPLES)} && exec {shlex.quote(self.vistrel)} {shlex.quote(name)}"
        pane = harness.Pane(["sh", "-c", cmd], env=env)
        self.addCleanup(pane.close)
        top, left, bottom, right = rectangle(name)
        pane.wait_for(lambda: any(l.strip() for l in pane.lines()), "the panel")
        for k in keys:
            if k.startswith("="):
                pane.literal(k[1:])
            else:
                pane.keys(k)
        got = lambda: [l.rstrip() for l in pane.lines()] + [""] * (25 - len(pane.lines()))  # noqa
        pane.wait_for(lambda: got() == expect, f"the screen of {name}:\n" + "\n".join(expect))
        # As drawn: the display erases blanks where the terminal paints them.
        return pane, harness.drawn_cells(pane)

    def test_text_render_is_the_screen_vistrel_shows(self):
        for name in NAMES:
            for looks, env in LOOKS.items():
                with self.subTest(name=name, looks=looks):
                    lines = self.ok_render("text", name, env=env).decode().split("\n")
                    self.assertEqual(lines[-1], "", "ends with a line end")
                    lines = lines[:-1]
                    top, left, bottom, right = rectangle(name)
                    self.assertEqual(len(lines), bottom - top + 1)
                    for line in lines:
                        self.assertEqual(len(line), right - left + 1, repr(line))
                    self.live(name, env, expect=self.expected_screen(name, lines))

    def test_set_values_render_as_typed_ones_show(self):
        # The first field is the name; Tab goes to the city.
        out = self.ok_render("text", "welcome", "--set", "name=Ada Lovelace", "--set",
                             "CITY=Zürich")
        lines = out.decode().split("\n")[:-1]
        self.assertTrue(any("Name .... Ada Lovelace" in l for l in lines), lines)
        self.live("welcome", {}, keys=("=Ada Lovelace", "Tab", "=Zürich"),
                  expect=self.expected_screen("welcome", lines))

    def test_ansi_render_shown_by_tmux_has_the_screens_colours(self):
        for name in NAMES:
            for looks, env in LOOKS.items():
                with self.subTest(name=name, looks=looks):
                    text = self.ok_render("text", name, env=env).decode().split("\n")[:-1]
                    ansi = self.ok_render("ansi", name, env=env)
                    for line in ansi.split(b"\n")[:-1]:
                        self.assertTrue(line.endswith(b"\033[m"), line)
                    _, screen = self.live(name, env, expect=self.expected_screen(name, text))
                    path = os.path.join(self.scratch, f"{name}.ansi")
                    with open(path, "wb") as f:
                        f.write(ansi)
                    # Without the last line end, a full-height panel does not scroll.
                    # Read while the pane lives: tmux may scroll a pane whose
                    # program ended at once.
                    shown = harness.Pane(["head", "-c", "-1", path], stdout_to_file=False,
                                         hold=True)
                    self.addCleanup(shown.close)
                    shown.wait_held()
                    rows = colour_cells(shown)
                    self.assertEqual(shown.release(), 0)
                    top, left, bottom, right = rectangle(name)
                    for r in range(bottom - top + 1):
                        want = [look(cell_at(screen, top + r, left + c))
                                for c in range(right - left + 1)]
                        have = [look(cell_at(rows, r, c)) for c in range(right - left + 1)]
                        self.assertEqual(have, want, f"row {r}")
                    # Nothing beyond the rectangle: every line was as wide as it.
                    for r in range(bottom - top + 1):
                        self.assertTrue(all(look(cell_at(rows, r, c)) == look(BLANK)
                                            for c in range(right - left + 1, 80)), f"row {r}")

    def html_page(self, name, env):
        page = render_check.Page(self.ok_render("html", name, env=env).decode())
        self.assertEqual(page.problems, [])
        self.assertEqual(page.title, name)
        return page

    def test_html_render_holds_the_screens_cells(self):
        for name in NAMES:
            for looks, env in LOOKS.items():
                with self.subTest(name=name, looks=looks):
                    page = self.html_page(name, env)
                    text = self.ok_render("text", name, env=env).decode().split("\n")[:-1]
                    self.assertEqual(page.text_lines(), text)
                    _, screen = self.live(name, env, expect=self.expected_screen(name, text))
                    top, left, _, _ = rectangle(name)
                    for r, row in enumerate(page.rows):
                        for c, (ch, style) in enumerate(row):
                            cell = cell_at(screen, top + r, left + c)
                            got = render_check.shown_style(style)
                            want = render_check.expected_style(cell)
                            if harness.plain_blank(cell):
                                # Only its background shows.
                                for k in ("color", "bold"):
                                    got.pop(k)
                                    want.pop(k)
                            self.assertEqual(got, want, f"cell {r},{c} {ch!r}")

    def test_html_render_in_chromium_shows_the_panel(self):
        white = (255, 255, 255)
        for name in NAMES:
            for looks, env in LOOKS.items():
                with self.subTest(name=name, looks=looks):
                    page = self.html_page(name, env)
                    path = os.path.join(self.scratch, f"{name}-{looks}.html")
                    with open(path, "wb") as f:
                        f.write(self.ok_render("html", name, env=env))
                    png = path[:-5] + ".png"
                    render_check.screenshot(path, png, self.scratch)
                    pixels = render_check.read_png(png)
                    box = render_check.bounding_box(pixels, white)
                    self.assertIsNotNone(box, "a blank page")
                    x0, y0, x1, y1 = box
                    rows, cols = len(page.rows), len(page.rows[0])
                    cw, ch = (x1 - x0 + 1) / cols, (y1 - y0 + 1) / rows
                    self.assertTrue(6 <= cw <= 14 and 12 <= ch <= 24, (cw, ch))
                    # The centre of every blank cell shows its background.
                    seen = set()
                    for r, row in enumerate(page.rows):
                        for c, (glyph, style) in enumerate(row):
                            if glyph != " ":
                                continue
                            want = render_check.rgb(style["background-color"])
                            got = pixels[int(y0 + (r + 0.5) * ch)][int(x0 + (c + 0.5) * cw)]
                            self.assertEqual(got, want, f"cell {r},{c}")
                            seen.add(want)
                    self.assertTrue(seen)
                    if name == "welcome":
                        # Its name field, reversed, as well as the panel.
                        self.assertEqual(seen, {(0, 0, 170) if looks == "colour" else
                                                (0, 0, 0), (170, 170, 170)}, seen)


class DocumentationTest(unittest.TestCase):
    def test_readme_panels_are_the_renders(self):
        p = subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "readme_renders.py"),
                            "--check", "--vistrel", harness.build_path("viewer", "vistrel"),
                            os.path.join(SOURCE, "README.md")], capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("renders up to date: hello confirm signup", p.stdout)

    def test_docs_hold_the_html_render_of_every_example(self):
        for name in NAMES:
            with self.subTest(name=name):
                with open(harness.build_path("docs", "examples", name + ".html"), "rb") as f:
                    self.assertEqual(f.read(), render("html", name)[1])


class NoTerminalTest(unittest.TestCase):
    def test_without_a_controlling_terminal_and_without_term(self):
        # The setting itself: no terminal to be had.
        probe = subprocess.run(
            [sys.executable, "-c", "import os\ntry:\n os.open('/dev/tty', os.O_RDWR)\n"
             "except OSError:\n raise SystemExit(3)"],
            start_new_session=True, stdin=subprocess.PIPE, capture_output=True)
        self.assertEqual(probe.returncode, 3, "/dev/tty opens in a session of its own")
        for fmt in ("text", "ansi", "html"):
            with self.subTest(fmt=fmt):
                status, out, err = render(fmt, "confirm")
                self.assertEqual((status, err), (0, b""))
                self.assertIn("Save the changes?", out.decode())
                # TERM=dumb changes nothing: the render knows no terminal type.
                self.assertEqual(render(fmt, "confirm", env={"TERM": "dumb"}), (0, out, b""))

    def test_errors_as_the_library_reports_them(self):
        cases = [
            (("text", "nowhere"), b"PAN006 Panel file not found\nnowhere\n"),
            (("text", "welcome", "--set", "street=x"),
             b"PAN011 Undefined field name\nstreet\n"),
        ]
        for args, report in cases:
            with self.subTest(args=args):
                status, out, err = render(args[0], args[1], *args[2:])
                self.assertEqual((status, out, err), (1, b"", report))

    def test_command_line_errors_go_to_standard_error(self):
        for args in (["--render=svg", "confirm"], ["--render", "--set", "confirm"],
                     ["--render"], ["--render", "--bogus", "confirm"]):
            with self.subTest(args=args):
                p = subprocess.run([harness.build_path("viewer", "vistrel"), *args], cwd=EXAMPLES,
                                   start_new_session=True, stdin=subprocess.PIPE,
                                   capture_output=True, timeout=30)
                self.assertEqual((p.returncode, p.stdout), (1, b""))
                self.assertIn(b"Usage:", p.stderr)

    def test_showing_a_panel_still_needs_a_terminal(self):
        p = subprocess.run([harness.build_path("viewer", "vistrel"), "confirm"], cwd=EXAMPLES,
                           start_new_session=True, stdin=subprocess.PIPE, capture_output=True,
                           timeout=30)
        self.assertEqual(p.returncode, 1)
        self.assertTrue(p.stderr.startswith(b"PAN001 Video must be in 80 column text mode"),
                        p.stderr)


if __name__ == "__main__":
    unittest.main()
