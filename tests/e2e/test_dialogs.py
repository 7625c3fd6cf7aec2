"""vistrel's ready-made dialogs in a real terminal: the keys of each box,
the answers byte for byte on standard output, the statuses 0, 1, 130 and
255, the box's title, wrapping and place, the password never drawn."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def box_of(lines):
    """(top, left, bottom, right) of the box's frame on the screen."""
    top = next(i for i, l in enumerate(lines) if "┌" in l)
    bottom = next(i for i, l in enumerate(lines) if "┘" in l)
    return top, lines[top].index("┌"), bottom, lines[bottom].index("┘")


class DialogTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")

    def start(self, args, wait, stdin=None, **kw):
        """vistrel with args in a pane, once wait shows; stdin, when given,
        is a shell redirection or pipe source put before it."""
        cmd = shlex.join([self.vistrel, *args])
        if stdin is not None:
            cmd = f"{stdin} | {cmd}"
        pane = harness.Pane(["sh", "-c", cmd], **kw)
        self.addCleanup(pane.close)
        pane.wait_text(wait)
        return pane

    def answer(self, args, wait, keys, stdin=None):
        """The status and standard output after the keys (names for
        send-keys, or ("text", s) for literal text)."""
        pane = self.start(args, wait, stdin)
        for k in keys:
            if isinstance(k, tuple):
                pane.literal(k[1])
            else:
                pane.keys(k)
        status = pane.wait_exit()
        return status, pane.stdout()


class YesNoTest(DialogTest):
    def test_keys_and_statuses(self):
        cases = [
            (["Enter"], 0), (["Escape"], 1), (["y"], 0), (["Y"], 0), (["n"], 1), (["N"], 1),
            (["Tab", "Enter"], 1), (["Tab", "Tab", "Enter"], 0), (["Right", "Enter"], 1),
            (["Right", "Left", "Enter"], 0), (["BTab", "Enter"], 1), (["Space"], 0),
        ]
        for keys, status in cases:
            with self.subTest(keys=keys):
                got = self.answer(["--yesno", "Delete the old logs?"], "< Yes >", keys)
                self.assertEqual(got, (status, b""))

    def test_tab_moves_the_reversed_focus(self):
        pane = self.start(["--yesno", "Delete?"], "< Yes >")

        def reversed_label():
            row = next(r for r in harness.cells(pane) if "".join(c.ch for c in r).count("<") == 2)
            text = "".join(c.ch for c in row)
            yes, no = text.index("< Yes >"), text.index("< No >")
            return row[yes + 2].bg, row[no + 2].bg

        blue, grey = 44, 47
        self.assertEqual(pane.wait_for(lambda: reversed_label() == (grey, blue), "Yes focused"),
                         True)
        pane.keys("Tab")
        pane.wait_for(lambda: reversed_label() == (blue, grey), "No focused")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 1)

    def test_title_and_long_text_wrapped_at_line_feeds_and_words(self):
        text = ("Delete the old log files?\n\nThis removes every file under /var/log/old "
                "that is older than thirty days, and it cannot be undone.")
        pane = self.start(["--title", "Clean up", "--yesno", text], "< Yes >")
        lines = pane.lines()
        top, left, bottom, right = box_of(lines)
        box = [l[left:right + 1] for l in lines[top:bottom + 1]]
        self.assertEqual(box, [
            "┌────────────────────────── Clean up ───────────────────────────┐",
            "│ Delete the old log files?                                     │",
            "│                                                               │",
            "│ This removes every file under /var/log/old that is older than │",
            "│ thirty days, and it cannot be undone.                         │",
            "│                                                               │",
            "│                       < Yes >   < No >                        │",
            "└───────────────────────────────────────────────────────────────┘",
        ])
        # Centred on 80 x 25: as many rows above as below, columns alike
        # (within one, the margins are blank cells of the box's own).
        self.assertLessEqual(abs(top - (24 - bottom)), 1)
        self.assertLessEqual(abs(left - (79 - right)), 1)
        pane.keys("y")
        self.assertEqual(pane.wait_exit(), 0)

    def test_centred_on_the_terminal_and_as_wide_as_it_allows(self):
        # An input box takes the usual width: 10 columns less than the
        # terminal, at most 76.
        for width, height, box_width in ((80, 25, 70), (80, 24, 70), (120, 40, 76), (60, 20, 50)):
            with self.subTest(size=(width, height)):
                pane = self.start(["--title", "Name", "--input", "Your name:"], "< OK >",
                                  width=width, height=height)
                lines = pane.lines()
                self.assertEqual(len(lines), height)
                top, left, bottom, right = box_of(lines)
                self.assertEqual(right - left + 1, box_width)
                # The spare rows and columns split evenly, the odd one either side.
                self.assertLessEqual(abs(top - (height - 1 - bottom)), 1)
                self.assertLessEqual(abs(left - (width - 1 - right)), 1)
                pane.literal("Ada")
                pane.keys("Enter")
                self.assertEqual(pane.wait_exit(), 0)
                self.assertEqual(pane.stdout(), b"Ada\n")

    def test_any_text_wrapped_by_the_columns_it_takes(self):
        text = "Le prix : 10 € — Łódź " + "東京" * 20 + " fin"
        pane = self.start(["--title", "Prix €", "--yesno", text], "< Yes >")
        lines = pane.lines()
        top, left, bottom, right = box_of(lines)
        self.assertIn("─ Prix € ─", lines[top])
        # 66 columns a line: 33 wide characters, the frame straight after them.
        self.assertEqual(lines[top + 1], " " * left + "│ Le prix : 10 € — Łódź" + " " * 45 + " │")
        self.assertEqual(lines[top + 2], " " * left + "│ " + "東京" * 16 + "東 │")
        self.assertEqual(lines[top + 3], " " * left + "│ 京東京東京東京 fin" + " " * 48 + " │")
        pane.keys("y")
        self.assertEqual(pane.wait_exit(), 0)

    def test_ctrl_c_is_130(self):
        # As a job of a shell with job control, as in a user's terminal.
        pane = harness.Pane([self.vistrel, "--yesno", "Delete?"], job_control=True)
        self.addCleanup(pane.close)
        pane.wait_text("< Yes >")
        pane.keys("C-c")
        self.assertEqual(pane.wait_exit(), 130)
        self.assertEqual(pane.stdout(), b"")


class MessageTest(DialogTest):
    def test_enter_and_esc(self):
        self.assertEqual(self.answer(["--msgbox", "Saved."], "< OK >", ["Enter"]), (0, b""))
        self.assertEqual(self.answer(["--msgbox", "Saved."], "< OK >", ["Escape"]), (1, b""))
        # y answers only a question.
        self.assertEqual(self.answer(["--msgbox", "Saved."], "< OK >", ["y", "Enter"]), (0, b""))

    def test_text_longer_than_the_screen_scrolls(self):
        text = "\n".join(f"line {i}" for i in range(1, 61))
        pane = self.start(["--msgbox", text], "line 21")
        self.assertFalse(any("line 22" in l for l in pane.lines()))
        pane.keys("End")
        pane.wait_text("line 60")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)


class InputTest(DialogTest):
    def test_typed_text_printed_byte_for_byte(self):
        got = self.answer(["--title", "Sign-up", "--input", "Your name:"], "< OK >",
                          [("text", "Zoë O'Brien $HOME"), "Enter"])
        self.assertEqual(got, (0, "Zoë O'Brien $HOME\n".encode()))

    def test_init_tab_to_the_buttons_and_esc(self):
        got = self.answer(["--init", "Ada", "--input", "Name:"], "Ada", ["Tab", "Enter"])
        self.assertEqual(got, (0, b"Ada\n"))
        got = self.answer(["--init", "Ada", "--input", "Name:"], "Ada", ["Tab", "Tab", "Enter"])
        self.assertEqual(got, (1, b""))
        got = self.answer(["--init", "Ada", "--input", "Name:"], "Ada", ["Escape"])
        self.assertEqual(got, (1, b""))

    def test_answer_captured_while_the_box_shows_on_the_terminal(self):
        pane = harness.Pane(["sh", "-c", "name=$(" + shlex.join(
            [self.vistrel, "--input", "Name:"]) + ") && printf '<%s>' \"$name\""])
        self.addCleanup(pane.close)
        pane.wait_text("< OK >")
        pane.literal("Ada")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"<Ada>")


class PasswordTest(DialogTest):
    SECRET = "Zq7#secret"

    def test_the_password_is_never_drawn_but_is_printed(self):
        pane = self.start(["--title", "Login", "--password", "Password:"], "< OK >")
        recording = os.path.join(pane.dir, "output")
        pane.tmux("pipe-pane", "-O", f"cat >{shlex.quote(recording)}")
        screens = []
        for i, ch in enumerate(self.SECRET):
            pane.literal(ch)
            pane.wait_text("│ " + "*" * (i + 1) + " ")
            screens.append("\n".join(pane.lines()))
            screens.append(pane.tmux("capture-pane", "-p", "-e"))
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), (self.SECRET + "\n").encode())
        for screen in screens:
            for piece in ("Zq7", "secret", "#sec"):
                self.assertNotIn(piece, screen)
        written = pane.read(recording, binary=True)
        self.assertIn(b"*", written)
        for piece in (b"Zq7", b"secret", b"#sec", b"q7"):
            self.assertNotIn(piece, written)

    def test_init_is_masked_too(self):
        pane = self.start(["--init", "hunter2", "--password", "Password:"], "< OK >")
        pane.wait_text("│ ******* ")
        self.assertFalse(any("hunter" in l for l in pane.lines()))
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stdout(), b"")


class ChecklistTest(DialogTest):
    ITEMS = ["apple", "pear", "plum", "cherry"]

    def test_ticked_at_the_start_space_toggles_enter_prints_in_list_order(self):
        pane = self.start(["--title", "Fruit", "--on", "plum", "--checklist", "Choose:",
                           *self.ITEMS], "[*] plum")
        self.assertIn("[ ] apple", "\n".join(pane.lines()))
        self.assertTrue(any("─ Fruit ─" in l for l in pane.lines()))
        pane.keys("End")
        pane.keys("Space")
        pane.wait_text("[*] cherry")
        pane.keys("Home")
        pane.keys("Space")
        pane.wait_text("[*] apple")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"apple\nplum\ncherry\n")

    def test_esc_prints_nothing(self):
        got = self.answer(["--checklist", "Choose:", *self.ITEMS], "[ ] apple", ["Space", "Escape"])
        self.assertEqual(got, (1, b""))

    def test_items_from_standard_input_and_type_ahead(self):
        got = self.answer(["--checklist", "Choose:"], "[ ] apple",
                          ["c", "Space", "p", "l", "Space", "Enter"],
                          stdin="printf 'apple\\npear\\nplum\\ncherry\\n'")
        self.assertEqual(got, (0, b"plum\ncherry\n"))


class PickTest(DialogTest):
    def test_title_default_item_and_type_ahead(self):
        items = [f"item {i}" for i in range(1, 31)] + ["zebra", "Zulu"]
        pane = self.start(["--title", "Choose one", "--default", "item 27", "--pick", *items],
                          "Choose one")
        lines = pane.lines()
        # The default on the last of 23 rows: items 5 to 27.
        self.assertTrue(any("│ item 5 " in l for l in lines))
        self.assertTrue(any("│ item 27" in l for l in lines))
        self.assertFalse(any("│ item 4 " in l for l in lines))
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"item 27\n")
        # z, then Z again within a second: the next item starting with it.
        self.assertEqual(self.answer(["--pick", *items], "item 1", ["z", "Z", "Enter"]),
                         (0, b"Zulu\n"))
        self.assertEqual(self.answer(["--pick", *items], "item 1",
                                     [("text", "item 3"), "Enter"]), (0, b"item 3\n"))

    def test_type_ahead_with_any_character(self):
        items = ["zebra", "Łódź", "東京 office", "Lyon"]
        self.assertEqual(self.answer(["--pick", *items], "zebra", [("text", "Łó"), "Enter"]),
                         (0, "Łódź\n".encode()))
        self.assertEqual(self.answer(["--pick", *items], "zebra", [("text", "東"), "Enter"]),
                         (0, "東京 office\n".encode()))

    def test_type_ahead_in_a_million_lines(self):
        pane = self.start(["--pick"], " 1 ", stdin="seq 1000000")
        pane.literal("99999")
        pane.wait_text("│ 99999 ")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(deadline=30), 0)
        self.assertEqual(pane.stdout(), b"99999\n")


class TerminalSizeTest(DialogTest):
    """Boxes placed for the terminal as it is: afresh on every resize, and
    whole on the smallest terminal served."""

    def assert_centred(self, pane, width, height):
        def centred():
            lines = pane.lines()
            if len(lines) != height or not any("┘" in l for l in lines):
                return False
            top, left, bottom, right = box_of(lines)
            # Rounded twice on a larger terminal: the screen, then the box on it.
            return (abs(top - (height - 1 - bottom)) <= (2 if height > 25 else 1)
                    and abs(left - (width - 1 - right)) <= (2 if width > 80 else 1))
        pane.wait_for(centred, f"the box centred in {width} x {height}")

    def test_a_resize_centres_the_box_again_with_its_focus(self):
        pane = self.start(["--yesno", "Delete the old logs?"], "< Yes >", width=60, height=20)
        self.assert_centred(pane, 60, 20)
        pane.keys("Tab")
        for width, height in ((80, 24), (120, 40), (60, 20)):
            with self.subTest(size=(width, height)):
                pane.tmux("resize-window", "-x", str(width), "-y", str(height))
                self.assert_centred(pane, width, height)
                cells = harness.cells(pane)
                row = next(i for i, l in enumerate(pane.lines()) if "< No >" in l)
                col = pane.lines()[row].index("< No >")
                self.assertTrue(cells[row][col + 2].reverse or cells[row][col + 2].bg == 47,
                                "No keeps the focus")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 1)

    def test_the_pick_list_grows_with_the_terminal(self):
        items = [str(i) for i in range(1, 51)]
        pane = self.start(["--pick", *items], "│ 1 ", width=80, height=24)
        self.assertEqual(sum("│" in l for l in pane.lines()), 22)
        pane.keys("Down", "Down")
        pane.tmux("resize-window", "-x", "120", "-y", "40")
        # The screen's 25 rows, all of them the list's, centred in the 40.
        pane.wait_for(lambda: sum("│" in l for l in pane.lines()) == 23, "the list grown")
        top, left, bottom, right = box_of(pane.lines())
        self.assertEqual((top, bottom), (7, 31))
        self.assertLessEqual(abs(left - (120 - 1 - right)), 1)
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"3\n")

    def test_at_20_by_5_the_whole_question_shows_in_the_box(self):
        pane = self.start(["--yesno", "Delete the old logs?"], "Yes", width=20, height=5)
        self.assertEqual(pane.lines(), [" ┌────────────────┐",
                                        " │ Delete the old │",
                                        " │ logs?          │",
                                        " │  <Yes>   <No>  │",
                                        " └────────────────┘"])
        pane.keys("n")
        self.assertEqual(pane.wait_exit(), 1)
        pane = self.start(["--input", "Name:"], "Cancel", width=20, height=5)
        lines = pane.lines()
        self.assertEqual(len(lines), 5)
        self.assertTrue(all(len(l) <= 20 for l in lines), lines)
        self.assertIn("OK", lines[3])
        pane.literal("Ada")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"Ada\n")


class ErrorStatusTest(DialogTest):
    def run_to_end(self, cmd, **kw):
        pane = harness.Pane(["sh", "-c", cmd], **kw)
        self.addCleanup(pane.close)
        return pane.wait_exit(), pane.stdout(), pane.stderr()

    def test_usage_mistakes_are_255(self):
        v = shlex.quote(self.vistrel)
        for cmd, message in (
            (f"{v} --yesno", b"vistrel: option '--yesno' needs a value\n"),
            (f"{v} --yesno a b", b"vistrel: --yesno takes one TEXT; 'b' is one argument too many\n"),
            (f"{v} --init x --yesno a", b"vistrel: --init is for --input and --password\n"),
            (f"{v} --width x --msgbox a", b"vistrel: --width takes a number of columns\n"),
        ):
            with self.subTest(cmd=cmd):
                status, out, err = self.run_to_end(cmd)
                self.assertEqual(status, 255)
                self.assertEqual(out, b"")
                self.assertTrue(err.startswith(message), err)

    def test_lists_without_items(self):
        v = shlex.quote(self.vistrel)
        # Standard input a terminal: a usage mistake at once, nothing read.
        for mode in (["--pick"], ["--checklist", "Choose:"]):
            with self.subTest(mode=mode):
                status, out, err = self.run_to_end(shlex.join([self.vistrel, *mode]))
                self.assertEqual(status, 255)
                self.assertIn(b"has no items: give them as arguments or as lines of standard "
                              b"input\n", err)
        status, out, err = self.run_to_end(f"{v} --pick </dev/null")
        self.assertEqual((status, out, err), (255, b"", b"vistrel: no items to pick from\n"))
        status, out, err = self.run_to_end(f"{v} --checklist x </dev/null")
        self.assertEqual((status, out, err), (255, b"", b"vistrel: no items to tick\n"))

    def test_an_item_that_is_not_there(self):
        v = shlex.quote(self.vistrel)
        status, out, err = self.run_to_end(f"{v} --default kiwi --pick apple pear")
        self.assertEqual((status, out, err), (255, b"", b"vistrel: --default names no item: kiwi\n"))
        status, out, err = self.run_to_end(f"{v} --on kiwi --checklist x apple pear")
        self.assertEqual((status, out, err), (255, b"", b"vistrel: --on names no item: kiwi\n"))

    def test_library_errors_are_255(self):
        v = shlex.quote(self.vistrel)
        for mode in ("--yesno x", "--pick a b"):
            with self.subTest(mode=mode):
                status, out, err = self.run_to_end(f"TERM=dumb {v} {mode}")
                self.assertEqual((status, out), (255, b""))
                self.assertIn(b"PAN001 Video must be in 80 column text mode", err)

    def test_init_longer_than_the_field(self):
        v = shlex.quote(self.vistrel)
        # The buttons make the box 23 columns wide, its field 19.
        status, out, err = self.run_to_end(f"{v} --width 20 --init {'x' * 20} --input Name:")
        self.assertEqual((status, out), (255, b""))
        self.assertEqual(err, b"vistrel: --init holds 20 characters; the field holds 19\n")


if __name__ == "__main__":
    unittest.main()
