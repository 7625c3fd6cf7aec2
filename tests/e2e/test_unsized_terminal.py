"""A terminal that does not tell its size (a pseudo-terminal nobody sized, a
serial line): vistrel takes LINES and COLUMNS, else the lines and columns of
the terminal type's entry, else 24 x 80, and refuses a size too small, as a
terminal that tells its size is refused. Run on a bare pseudo-terminal, as
tmux always sizes its panes; the rows taken show in the scroll region the
set-up sets, the whole screen."""

import os
import subprocess
import unittest

from harness import build_path, run_on_pty, scratch_dir, test_panel

# A terminal type of the test's own, with a size that no default has.
ENTRY = r"""pt-unsized|a terminal that does not tell its size,
	am, cols#40, lines#9,
	clear=\E[H\E[2J, cup=\E[%i%p1%d;%p2%dH, csr=\E[%i%p1%d;%p2%dr,
	el=\E[K, sgr0=\E[m,
"""
# The same without a size.
NO_SIZE = ENTRY.replace("cols#40, lines#9,", "").replace("pt-unsized|", "pt-nosize|")


def scroll_region(rows):
    return b"\x1b[1;%dr" % rows


class UnsizedTerminalTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = build_path("viewer", "vistrel")
        self.dir = scratch_dir(self, "panel-unsized-", {"small.pan": test_panel("small")})
        terminfo = os.path.join(self.dir, "terminfo")
        for name, text in (("unsized.src", ENTRY), ("nosize.src", NO_SIZE)):
            src = os.path.join(self.dir, name)
            with open(src, "w") as f:
                f.write(text)
            subprocess.run(["tic", "-x", "-o", terminfo, src], check=True, capture_output=True)
        self.terminfo = terminfo

    def run_on_pty(self, env, size=None, until=None):
        """vistrel on small.pan on a fresh pseudo-terminal, Esc typed once
        until has been written: what it wrote and its exit status."""
        full = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8",
                "TERMINFO": self.terminfo, "HOME": self.dir}
        full.update({k: v for k, v in env.items() if v is not None})
        return run_on_pty([self.vistrel, "small"], self.dir, full, size=size, until=until)

    def test_the_size_comes_from_lines_columns_then_the_entry(self):
        cases = [
            # TERM, LINES, COLUMNS, the rows it must take
            ("pt-unsized", "30", "100", 30),
            ("pt-unsized", None, None, 9),
            ("pt-unsized", "abc", "", 9),   # not numbers: the entry's
            ("pt-unsized", "0", "-5", 9),
            ("pt-unsized", "30x", "100", 9),
            ("pt-unsized", "12", None, 12),  # COLUMNS from the entry: 40
            ("pt-nosize", None, None, 24),
            ("pt-nosize", "7", "20", 7),
            ("tmux-256color", "31", "90", 31),
        ]
        for term, lines, columns, rows in cases:
            with self.subTest(term=term, lines=lines, columns=columns):
                out, status = self.run_on_pty(
                    {"TERM": term, "LINES": lines, "COLUMNS": columns}, until=scroll_region(rows))
                self.assertIn(scroll_region(rows), out)
                self.assertEqual(status, 27, out[-300:])

    def test_a_size_too_small_is_refused_before_the_screen_is_touched(self):
        cases = [
            ("pt-unsized", "30", "19", "the terminal is 19 x 30; at least 20 x 5 is needed"),
            ("pt-unsized", "4", None, "the terminal is 40 x 4; at least 20 x 5 is needed"),
            ("pt-nosize", None, "12", "the terminal is 12 x 24; at least 20 x 5 is needed"),
            ("pt-nosize", "4", None, "the terminal is 80 x 4; at least 20 x 5 is needed"),
        ]
        for term, lines, columns, message in cases:
            with self.subTest(term=term, lines=lines, columns=columns):
                out, status = self.run_on_pty({"TERM": term, "LINES": lines, "COLUMNS": columns})
                self.assertIn(message.encode(), out)
                self.assertNotIn(b"\x1b", out)  # nothing sent to the screen
                self.assertEqual(status, 1, out)

    def test_a_terminal_that_tells_its_size_is_taken_at_its_word(self):
        out, status = self.run_on_pty({"TERM": "pt-unsized", "LINES": "30", "COLUMNS": "100"},
                                      size=(40, 120), until=scroll_region(40))
        self.assertIn(scroll_region(40), out)
        self.assertEqual(status, 27)


if __name__ == "__main__":
    unittest.main()
