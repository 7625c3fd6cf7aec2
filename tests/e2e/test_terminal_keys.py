"""Keys typed in a real terminal reach the program as the BIOS key codes of
a PC keyboard, under each terminal type the toolkit must feel at home in."""

import re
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


class KeyCodes(unittest.TestCase):
    def run_keys(self, term):
        with harness.Pane([harness.build_path("tests", "keyecho")], term=term) as p:
            p.wait_text("KEY n=0 ")
            count = 0

            def echoed():
                m = ECHO.search(p.line(ECHO_ROW))
                return m if m and int(m.group(1)) > count else None

            def expect(code, what):
                nonlocal count
                m = p.wait_for(echoed, f"the key after {what}")
                self.assertEqual(int(m.group(1)), count + 1, f"{what} gave more than one key")
                count += 1
                self.assertEqual(m.group(2), f"{code:04X}", what)

            for sent, literal, code in KEYS:
                with self.subTest(term=term, key=sent):
                    (p.literal if literal else p.keys)(sent)
                    expect(code, sent)

            # An escape sequence nothing decodes is swallowed whole, never
            # typed: once x shows, it is the only key since the last one.
            p.literal("\x1b[99;9~")
            p.keys("x")
            m = p.wait_for(lambda: (m := echoed()) and m.group(2) == "0078" and m, "x")
            self.assertEqual(int(m.group(1)), count + 1, "the sequence was typed")

            p.keys("F10")
            self.assertEqual(p.wait_exit(), 0)

    def test_tmux_256color(self):
        self.run_keys("tmux-256color")

    def test_screen_256color(self):
        self.run_keys("screen-256color")

    def test_xterm_256color(self):
        self.run_keys("xterm-256color")


if __name__ == "__main__":
    unittest.main()
