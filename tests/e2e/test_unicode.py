"""Text beyond code page 437 in a real terminal: Polish, Greek, Cyrillic,
East Asian and the euro sign typed into vistrel and printed back exactly
(-p, -j), put in with --set, picked with --pick, a wide character refused at
a field's last cell, tarvex saving and reloading such a panel in UTF-8, and
the same under LANG=C: '?' on the screen, the exact text printed."""

import json
import os
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import render_check  # noqa: E402

WORDS = ["Łódź", "Ωμέγα", "Привет", "東京", "€"]

# One field of 12 cells per word, named W1 ... W5; no byte-order mark, and
# no character beyond ASCII in the file but the box corners, so it is read
# as UTF-8 for those alone.
FORM = ("size 2 2 8 30\n"
        "tag $ p\n"
        "tag # r w1 w2 w3 w4 w5\n"
        "$┌────────────────┐\n"
        " │ #            $ │\n"
        " │ #            $ │\n"
        " │ #            $ │\n"
        " │ #            $ │\n"
        " │ #            $ │\n"
        " └────────────────┘\n")

C_LOCALE = {"LANG": "C", "LC_ALL": "C"}


class UnicodeTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "unicode-e2e-", {"form.pan": FORM})

    def start(self, args, wait="┌", env=None):
        cmd = f"cd {shlex.quote(self.dir)} && exec " + " ".join(
            shlex.quote(a) for a in [self.vistrel, *args])
        pane = harness.Pane(["sh", "-c", cmd], env=env)
        self.addCleanup(pane.close)
        if wait:
            pane.wait_text(wait)
        return pane

    def type_words(self, pane):
        for w in WORDS:
            pane.literal(w)
            pane.keys("Tab")

    def test_typed_words_come_back_exactly_with_p_and_j(self):
        for option in ("-p", "-j"):
            with self.subTest(option=option):
                pane = self.start([option, "form"])
                self.type_words(pane)
                pane.wait_text("│  €")
                screen = "\n".join(pane.lines())
                for w in WORDS:
                    self.assertIn("│  " + w + " ", screen)
                pane.keys("F10")
                self.assertEqual(pane.wait_exit(), 0)
                out = pane.stdout().decode("utf-8")
                if option == "-j":
                    values = json.loads(out)["values"]
                    self.assertEqual([values[f"W{i}"] for i in range(1, 6)], WORDS)
                else:
                    for i, w in enumerate(WORDS, 1):
                        self.assertIn(f"W{i}='{w}'\n", out)

    def test_set_values_are_shown_and_printed_exactly(self):
        sets = []
        for i, w in enumerate(WORDS, 1):
            sets += ["-s", f"w{i}={w}"]
        pane = self.start(["-j", *sets, "form"], wait="東京")
        screen = "\n".join(pane.lines())
        for w in WORDS:
            self.assertIn("│  " + w + " ", screen)
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)
        values = json.loads(pane.stdout().decode("utf-8"))["values"]
        self.assertEqual([values[f"W{i}"] for i in range(1, 6)], WORDS)

    def test_a_wide_character_at_the_fields_last_cell_is_refused(self):
        # Eleven cells typed, one left: 東 needs two, so it is refused and
        # the field keeps what it had; a narrow x still fits.
        pane = self.start(["-p", "-s", "w1=abcdefghijk", "form"], wait="abcdefghijk")
        pane.keys("End")
        pane.literal("東")
        pane.literal("x")
        pane.wait_text("│  abcdefghijkx  │")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertIn("W1='abcdefghijkx'\n", pane.stdout().decode("utf-8"))

    def test_pick_returns_the_item_exactly(self):
        items = WORDS + ["plain"]
        cmd = shlex.join([self.vistrel, "--pick", *items])
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_text(" 東京")
        screen = "\n".join(pane.lines())
        for w in items:
            self.assertIn(" " + w + " ", screen)
        for _ in range(3):
            pane.keys("Down")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), "東京\n".encode("utf-8"))

    def test_under_the_c_locale_the_screen_shows_question_marks_and_the_text_stays(self):
        sets = []
        for i, w in enumerate(WORDS, 1):
            sets += ["-s", f"w{i}={w}"]
        pane = self.start(["-p", *sets, "form"], wait="??", env=C_LOCALE)
        screen = "\n".join(pane.lines())
        self.assertIn("│  ?ód?          │", screen)  # ó is in code page 437
        self.assertIn("│  Ω???α         │", screen)  # so are Ω and α
        self.assertIn("│  ??????        │", screen)
        self.assertIn("│  ????          │", screen)  # two wide characters, four cells
        self.assertIn("│  ?             │", screen)
        self.assertIn("┌────", screen)        # code page 437 glyphs still drawn
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        out = pane.stdout().decode("utf-8")
        for i, w in enumerate(WORDS, 1):
            self.assertIn(f"W{i}='{w}'\n", out)

    def test_the_locale_the_environment_names_decides_what_the_screen_shows(self):
        # The first of LC_ALL, LC_CTYPE and LANG that is set names it; its
        # character set says UTF-8 or not, installed on this machine or not.
        cases = [
            ({"LANG": "en_US.UTF-8"}, True),
            ({"LANG": "xx_YY.utf8"}, True),
            ({"LC_CTYPE": "de_DE.UTF-8@euro", "LANG": "C"}, True),
            ({"LC_ALL": "C", "LANG": "en_US.UTF-8"}, False),
            ({"LANG": "en_US"}, False),
            ({"LANG": "ja_JP.eucJP"}, False),
        ]
        for named, utf8 in cases:
            with self.subTest(env=named):
                env = {"LC_ALL": "", "LC_CTYPE": "", "LANG": "", **named}
                pane = self.start(["-p", "-s", "w1=東京", "form"], wait="│  ", env=env)
                pane.wait_text("│  東京" if utf8 else "│  ????")
                pane.keys("F10")
                self.assertEqual(pane.wait_exit(), 0)
                self.assertIn("W1='東京'\n", pane.stdout().decode("utf-8"))

    def test_tarvex_saves_and_reloads_a_panel_holding_them(self):
        tarvex = harness.build_path("designer", "tarvex")
        with open(os.path.join(self.dir, "old.pan"), "wb") as f:
            f.write("tag $ p\n$┌──────────────┐\n │              │\n └──────────────┘\n"
                    .encode("cp437"))
        pane = harness.start_in(self, self.dir, [tarvex, "old"], "♦")
        pane.keys("Down", "Right", "Right")
        pane.literal("Łódź 東京 €")
        pane.wait_text(" │Łódź 東京 €   │")
        harness.save_and_quit_tarvex(self, pane)
        with open(os.path.join(self.dir, "old.pan"), "rb") as f:
            saved = f.read()
        self.assertTrue(saved.startswith(b"\xef\xbb\xbf"), saved[:8])
        self.assertIn("\n │Łódź 東京 €   │ ", saved[3:].decode("utf-8"))
        again = harness.start_in(self, self.dir, [tarvex, "old"], "♦")
        again.wait_text(" │Łódź 東京 €   │")
        again.keys("Escape")
        again.wait_text("Quit tarvex? (Y/N)")
        again.keys("y")
        self.assertEqual(again.wait_exit(), 0)
        view = self.start(["old"], wait="Łódź")
        view.wait_text(" │Łódź 東京 €   │")
        view.keys("Escape")
        self.assertEqual(view.wait_exit(), 27)


    def test_html_render_keeps_wide_characters_two_cells_wide_in_chromium(self):
        # Two rows whose red fields start at the same column, after four
        # wide characters and after eight narrow ones.
        with open(os.path.join(self.dir, "wide.pan"), "w", encoding="utf-8") as f:
            f.write("size 0 0 1 19\nbackground 1\ntag $ p\ntag # 4r\n"
                    "$東京東京#         \n$abcdefgh#         \n")
        p = subprocess.run([self.vistrel, "--render=html", "wide"], cwd=self.dir,
                           capture_output=True, timeout=30)
        self.assertEqual(p.returncode, 0, p.stderr)
        html = os.path.join(self.dir, "wide.html")
        with open(html, "wb") as f:
            f.write(p.stdout)
        png = os.path.join(self.dir, "wide.png")
        render_check.screenshot(html, png, self.dir)
        pixels = render_check.read_png(png)
        white, blue, red = (255, 255, 255), (0, 0, 170), (170, 0, 0)
        box = render_check.bounding_box(pixels, white)
        self.assertIsNotNone(box, "a blank page")
        x0, y0, x1, y1 = box
        row_height = (y1 - y0 + 1) / 2
        starts = []
        for r in range(2):
            line = pixels[int(y0 + (r + 0.5) * row_height)]
            starts.append(next(x for x in range(x0, x1 + 1) if line[x] == red))
            # Something is drawn before the field: the characters.
            self.assertTrue(any(line[x] not in (blue, white) for x in range(x0, starts[-1])))
        self.assertLessEqual(abs(starts[0] - starts[1]), 1, starts)
        self.assertGreater(starts[0] - x0, 0)


if __name__ == "__main__":
    unittest.main()
