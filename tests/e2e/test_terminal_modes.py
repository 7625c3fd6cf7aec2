"""Today's terminals: Ctrl+Enter through modified-key reporting, bracketed
paste and the mouse, each asked for while a panel is shown and undone on
every way out, under tmux with its extended-keys option on and off."""

import os
import shlex
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TERMS = ("tmux-256color", "screen-256color", "xterm-256color")
EXTENDED = {"on": "set -s extended-keys on\n", "off": "set -s extended-keys off\n"}

# Two 10-cell input fields, Name on row 2 and Mail on row 3, columns 12-21.
PANEL = ("size 2 5 6 40\n"
         "tag $ p\n"
         "tag # r name\n"
         "tag % r mail\n"
         "$Name:#          $\n"
         " Mail:%          $\n")
FIELD_COL = 12

MODES_ON = (b"\x1b[>4;1m", b"\x1b[?2004h", b"\x1b[?1000h\x1b[?1006h")
MODES_OFF = (b"\x1b[>4m", b"\x1b[?2004l", b"\x1b[?1006l\x1b[?1000l")


def click(row, col, button=0):
    """An SGR mouse press and release at a 0-based cell."""
    return f"\x1b[<{button};{col + 1};{row + 1}M\x1b[<{button};{col + 1};{row + 1}m"


class Modes(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "modes-e2e-", {"form.pan": PANEL})

    def form(self, term="tmux-256color", conf="", env=None):
        return harness.start_in(self, self.dir, [self.vistrel, "form"], "Mail:",
                                term=term, conf=conf, env=env)

    def field(self, pane, row):
        return pane.line(row).ljust(80)[FIELD_COL:FIELD_COL + 10]

    def running(self, pane):
        return not os.path.exists(pane.status_path)

    # Ctrl+Enter.

    def test_ctrl_enter_in_each_form_ends_vistrel_with_10(self):
        for term in TERMS:
            for ext, conf in EXTENDED.items():
                for sent in ("\x1b[13;5u", "\x1b[27;5;13~", None):
                    with self.subTest(term=term, extended_keys=ext, sent=repr(sent or "C-Enter")):
                        pane = self.form(term, conf)
                        if sent is None:
                            # tmux sends it only after the program asked for
                            # modifyOtherKeys, and nothing at all before.
                            pane.keys("C-Enter")
                        else:
                            pane.literal(sent)
                        self.assertEqual(pane.wait_exit(), 10)
                        pane.close()

    def test_enter_and_other_keys_keep_their_codes_with_reporting_on(self):
        pane = self.form(conf=EXTENDED["on"])
        pane.literal("ab")
        pane.keys("Enter")  # the next row's field
        pane.literal("c")
        pane.keys("C-a")  # typed as character 1
        pane.wait_for(lambda: self.field(pane, 3).startswith("c\u263a"), "c and Ctrl+A in Mail")
        self.assertEqual(self.field(pane, 2), "ab        ")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    # Pasted text.

    def paste(self, pane, text):
        pane.tmux("set-buffer", "--", text)
        pane.tmux("paste-buffer", "-p")  # bracketed, as the program asked

    def test_pasted_lines_land_in_fields_without_ending_the_panel(self):
        for term in TERMS:
            with self.subTest(term=term):
                pane = self.form(term)
                # tmux turns the line feed into a CR, which alone is Enter.
                self.paste(pane, "Ada\nada@x.org")
                pane.wait_for(lambda: self.field(pane, 3) == "ada@x.org ", "the second line in Mail")
                self.assertEqual(self.field(pane, 2), "Ada       ")
                self.assertTrue(self.running(pane))
                pane.keys("Escape")
                self.assertEqual(pane.wait_exit(), 27)
                pane.close()

    def test_a_pasted_left_arrow_glyph_does_not_end_it(self):
        pane = self.form()
        # ← is code page 437 byte 1Bh, the code of Esc; vistrel takes text
        # in UTF-8, where it is a character like any other.
        self.paste(pane, "x\u2190y")
        pane.wait_for(lambda: self.field(pane, 2) == "x\u2190y       ", "x←y typed")
        self.assertTrue(self.running(pane))
        pane.literal("\u2190")  # typed, not pasted: a character too
        pane.literal("z")
        pane.wait_for(lambda: self.field(pane, 2) == "x\u2190y\u2190z     ", "z after the arrow")
        self.assertTrue(self.running(pane))
        pane.keys("C-j")
        self.assertEqual(pane.wait_exit(), 10)

    # The mouse.

    def test_a_click_moves_the_cursor_into_a_field(self):
        for term in TERMS:
            with self.subTest(term=term):
                pane = self.form(term)
                self.assertEqual(pane.fmt("mouse_sgr_flag"), "1")
                self.assertEqual(pane.fmt("mouse_standard_flag"), "1")
                pane.literal(click(3, FIELD_COL + 3))
                pane.literal("Z")
                pane.wait_for(lambda: self.field(pane, 3) == "   Z      ", "Z where the click was")
                # A click on a protected label leaves the cursor where it is.
                pane.literal(click(2, 7))
                pane.literal("Y")
                pane.wait_for(lambda: self.field(pane, 3) == "   ZY     ", "Y after Z")
                pane.keys("Escape")
                self.assertEqual(pane.wait_exit(), 27)
                pane.close()

    def test_panel_mouse_0_leaves_the_mouse_alone(self):
        pane = self.form(env={"PANEL_MOUSE": "0"})
        self.assertEqual(pane.fmt("mouse_sgr_flag"), "0")
        self.assertEqual(pane.fmt("mouse_standard_flag"), "0")
        self.paste(pane, "p")  # bracketed paste stays on
        pane.wait_for(lambda: self.field(pane, 2) == "p         ", "the paste")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_programs_reading_keys_never_see_mouse_reports(self):
        pane = harness.Pane([harness.build_path("tests", "keyecho")])
        self.addCleanup(pane.close)
        pane.wait_text("KEY n=0 ")
        pane.literal(click(5, 5) + "\x1b[<64;1;1M\x1b[M !!" + "x")
        pane.wait_text("KEY n=1 code=0078")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)


class PickList(unittest.TestCase):
    ITEMS = ["alpha", "beta", "gamma", "delta"]
    # The framed list stands centred: item n on row 9 + n, text from column 35.

    @staticmethod
    def barred(pane, row):
        return harness.cells(pane)[row][36].bg == 47  # black on light grey

    def start(self):
        pane = harness.Pane([harness.build_path("examples", "picklist"), *self.ITEMS])
        self.addCleanup(pane.close)
        pane.wait_text("│ alpha")
        return pane

    def test_a_click_moves_the_bar_and_a_second_click_chooses(self):
        pane = self.start()
        pane.literal(click(11, 36))  # beta
        pane.wait_for(lambda: self.barred(pane, 11), "the bar on beta")
        self.assertFalse(self.barred(pane, 10))
        pane.literal(click(11, 40))
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"beta\n")

    def test_a_double_click_chooses(self):
        pane = self.start()
        pane.literal(click(12, 37) + click(12, 37))  # gamma
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"gamma\n")

    def test_the_wheel_moves_the_bar(self):
        pane = self.start()
        pane.literal("\x1b[<65;40;12M" * 3 + "\x1b[<64;40;12M")
        pane.wait_for(lambda: self.barred(pane, 12), "the bar on gamma")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"gamma\n")


class Undone(unittest.TestCase):
    """The bytes the program writes on each way out switch every mode off
    again, after the last time it switched them on and before it leaves the
    alternate screen."""

    def recorded(self, *args, **options):
        pane = harness.Pane([harness.build_path("tests", "keyecho"), *args], hold=True,
                            prelude="read _; ", **options)
        self.addCleanup(pane.close)
        self.out = os.path.join(pane.dir, "output")
        pane.tmux("pipe-pane", "-O", f"cat >{shlex.quote(self.out)}")
        pane.keys("Enter")
        pane.wait_text("KEY n=0 ")
        return pane

    RMCUP = b"\x1b[?1049l"

    def assert_switched_off(self, data):
        """Every mode was switched on, then off after the last time it was
        switched on and before the last rmcup."""
        last_on = max(data.rfind(m) for m in MODES_ON)
        for m in MODES_ON:
            self.assertIn(m, data)
        for m in MODES_OFF:
            at = data.rfind(m)
            self.assertGreater(at, last_on, f"{m!r} not sent after the modes were taken")
            self.assertLess(at, data.rfind(self.RMCUP), f"{m!r} only after leaving the screen")

    def check_undone(self, pane):
        pane.wait_held()
        self.assertEqual(pane.fmt("mouse_sgr_flag"), "0")
        self.assertEqual(pane.fmt("mouse_standard_flag"), "0")
        def written():
            data = pane.read(self.out, binary=True)
            return data if self.RMCUP in data else None

        data = pane.wait_for(written, "the way out to be recorded")
        self.assert_switched_off(data)
        # The wrapper's own line after the program gets no mouse reports
        # and no paste markers.
        pane.tmux("set-buffer", "q")
        pane.tmux("paste-buffer", "-p")
        pane.wait_for(lambda: any("q" in l for l in pane.lines()), "the pasted q")
        self.assertFalse(any("200~" in l for l in pane.lines()))

    def test_normal_exit(self):
        for term in TERMS:
            with self.subTest(term=term):
                pane = self.recorded(term=term)
                pane.keys("F10")
                self.check_undone(pane)
                self.assertEqual(pane.release(), 0)
                pane.close()

    def test_fatal_error(self):
        pane = self.recorded("--fatal", "0061")
        pane.keys("a")
        self.check_undone(pane)
        self.assertEqual(pane.release(), 1)
        self.assertIn(b"PAN016", pane.stderr())

    def test_ctrl_z_switches_them_off_and_fg_on_again(self):
        pane = self.recorded(job_control=True)
        pane.keys("C-z")
        pane.wait_stopped()

        def given_back():
            data = pane.read(self.out, binary=True)
            return data if self.RMCUP in data else None

        data = pane.wait_for(given_back, "the stop to be recorded")
        self.assert_switched_off(data)
        self.assertEqual(pane.fmt("mouse_sgr_flag"), "0")
        stopped_at = len(data)
        pane.fg()

        def taken_again():
            data = pane.read(self.out, binary=True)[stopped_at:]
            return all(m in data for m in MODES_ON)

        pane.wait_for(taken_again, "the modes to be switched on again after fg")
        self.assertEqual(pane.fmt("mouse_sgr_flag"), "1")
        pane.keys("F10")
        self.check_undone(pane)
        self.assertEqual(pane.release(), 0)

    def test_sigterm(self):
        pane = self.recorded("--pidfile", "{dir}/pid")
        pid = int(pane.read(os.path.join(pane.dir, "pid")))
        os.kill(pid, signal.SIGTERM)
        self.check_undone(pane)
        self.assertEqual(pane.release(), 128 + signal.SIGTERM)


if __name__ == "__main__":
    unittest.main()
