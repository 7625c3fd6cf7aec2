"""Keys typed in a real terminal reach the program as the BIOS key codes of
a PC keyboard, under each terminal type the toolkit must feel at home in."""

import re
import subprocess
import time
import unittest

import harness

# (what send-keys sends, literally or as a key name, expected key code)
KEYS = [
    ("F1", False, 0x3B00),
    ("F12", False, 0x8600),
    ("S-F1", False, 0x5400),
    ("S-F12", False, 0x8800),
    ("C-End", False, 0x7500),
    ("BTab", False, 0x0F00),
    ("KPEnter", False, 0xE00D),
    ("Enter", False, 0x000D),
    ("C-j", False, 0x000A),
    ("M-a", False, 0x1E00),
    ("M-Q", False, 0x1000),
    ("Escape", False, 0x001B),
    ("a", False, 0x0061),
    ("C-s", False, 0x0013),  # no flow control: Ctrl+S and Ctrl+Q are characters
    ("C-q", False, 0x0011),
    ("BSpace", False, 0x0008),
    ("Home", False, 0x4700),
    ("End", False, 0x4F00),
    ("PPage", False, 0x4900),
    ("NPage", False, 0x5100),
    ("Up", False, 0x4800),
    ("Left", False, 0x4B00),
    ("IC", False, 0x5200),
    ("DC", False, 0x5300),
    ("─", True, 0x00C4),
    ("é", True, 0x0082),
    ("€", True, 0xFF00),  # CP437 lacks it: a key without a character
]

ECHO_ROW = 20
ECHO = re.compile(r"KEY n=(\d+) code=([0-9A-F]{4})")


class KeyEcho:
    """The keys keyecho reports, each checked to be one key with its code."""

    def __init__(self, test, pane):
        self.test, self.p, self.count = test, pane, 0
        pane.wait_text("KEY n=0 ")

    def echoed(self):
        m = ECHO.search(self.p.line(ECHO_ROW))
        return m if m and int(m.group(1)) > self.count else None

    def expect(self, code, what):
        m = self.p.wait_for(self.echoed, f"the key after {what}")
        self.test.assertEqual(int(m.group(1)), self.count + 1, f"{what} gave more than one key")
        self.count += 1
        self.test.assertEqual(m.group(2), f"{code:04X}", what)


class KeyCodes(unittest.TestCase):
    def run_keys(self, term):
        with harness.Pane([harness.build_path("tests", "keyecho")], term=term) as p:
            echo = KeyEcho(self, p)
            for sent, literal, code in KEYS:
                with self.subTest(term=term, key=sent):
                    (p.literal if literal else p.keys)(sent)
                    echo.expect(code, sent)

            # An escape sequence nothing decodes is swallowed whole, never
            # typed: once x shows, it is the only key since the last one.
            p.literal("\x1b[99;9~")
            p.keys("x")
            m = p.wait_for(lambda: (m := echo.echoed()) and m.group(2) == "0078" and m, "x")
            self.assertEqual(int(m.group(1)), echo.count + 1, "the sequence was typed")

            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_tmux_256color(self):
        self.run_keys("tmux-256color")

    def test_screen_256color(self):
        self.run_keys("screen-256color")

    def test_xterm_256color(self):
        self.run_keys("xterm-256color")


# A key whose bytes arrive in pieces, each written apart (hex bytes per
# piece), and the key code it is.
SPLIT = [
    (["1b 4f", "50"], 0x3B00),      # F1 as SS3 P: a key string the entry alone knows
    (["1b", "4f", "52"], 0x3D00),   # F3, a lone ESC first
    (["1b 4f", "41"], 0x4800),      # Up
    (["c3", "a9"], 0x0082),         # é, a UTF-8 character cut in two
    (["e2", "94", "80"], 0x00C4),   # ─ in three pieces
    (["1b", "78"], 0x2D00),         # Alt+x: ESC, then a byte no key string follows
]


class KeysInPieces(unittest.TestCase):
    """A slow link or a busy terminal splits a key's bytes: the reader waits
    for the rest (the escape delay, here a long one chosen by the user), and
    the key is one key, never its bytes typed."""

    def test_split_keys_are_whole_keys(self):
        env = {"ESCDELAY": "3000"}
        with harness.Pane([harness.build_path("tests", "keyecho")], env=env) as p:
            echo = KeyEcho(self, p)
            for pieces, code in SPLIT:
                with self.subTest(pieces=pieces):
                    for i, piece in enumerate(pieces):
                        if i > 0:
                            time.sleep(0.1)
                        p.keys("-H", *piece.split())
                    echo.expect(code, pieces)
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_the_tty_modes_while_a_panel_is_shown(self):
        with harness.Pane([harness.build_path("tests", "keyecho")]) as p:
            p.wait_text("KEY n=0 ")
            modes = subprocess.run(["stty", "-a", "-F", p.fmt("pane_tty")], check=True,
                                   capture_output=True, text=True).stdout.split()
            # No echo or line editing, Ctrl+S/Q and CR as typed, a line feed
            # that keeps the column; the keyboard's signals stay.
            for flag in ["-icanon", "-echo", "-echonl", "-iexten", "-icrnl", "-inlcr", "-igncr",
                         "-ixon", "-onlcr", "isig", "min", "time"]:
                self.assertIn(flag, modes)
            self.assertEqual(modes[modes.index("min") + 2], "1;")
            self.assertEqual(modes[modes.index("time") + 2], "0;")
            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
