"""The programs under hostile conditions in a real terminal: standard streams
closed, a stop and continue in the middle of a paste, names holding control
characters."""

import os
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

FORM = ("size 5 10 8 50\n"
        "tag $ p\n"
        "tag # r name\n"
        "tag % r note\n"
        "$Name:#                   $\n"
        " Note:%                   $\n")


class ClosedStandardStreams(unittest.TestCase):
    """The terminal never sits on descriptors 0-2, so a closed standard
    stream changes nothing but what is written to it."""

    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.tarvex = harness.build_path("designer", "tarvex")
        self.dir = harness.scratch_dir(self, "reliability-e2e-", {"form.pan": FORM})

    def start(self, closing, argv, wait):
        """argv from the scratch directory with `closing` (such as 2>&-)
        applied by the shell; the wrapper stays after it."""
        cmd = (f"cd {shlex.quote(self.dir)} && exec " +
               " ".join(shlex.quote(a) for a in argv) + " " + closing)
        pane = harness.Pane(["sh", "-c", cmd], hold=True)
        self.addCleanup(pane.close)
        pane.wait_text(wait)
        return pane

    def assert_clean(self, pane):
        pane.wait_held()
        self.assertEqual(pane.fmt("alternate_on"), "0", "alternate screen left on")
        before, after = pane.stty_modes()
        self.assertEqual(before, after, "tty modes changed")

    def test_vistrel_runs_with_each_stream_closed(self):
        for closing in ("2>&-", "<&-", ">&-", "<&- >&- 2>&-"):
            with self.subTest(closing=closing):
                pane = self.start(closing, [self.vistrel, "form"], "Name:")
                pane.literal("Ada")
                pane.wait_text("Name: Ada")
                pane.keys("Escape")
                self.assert_clean(pane)
                self.assertEqual(pane.release(), 27)

    def test_pick_runs_with_standard_error_closed(self):
        pane = self.start("2>&-", [self.vistrel, "--pick", "alpha", "beta"], "│ alpha")
        pane.keys("Down")
        pane.keys("Enter")
        self.assert_clean(pane)
        self.assertEqual(pane.release(), 0)
        self.assertEqual(pane.stdout(), b"beta\n")

    def test_tarvex_runs_with_standard_error_closed_and_gives_intr_back(self):
        pane = self.start("2>&-", [self.tarvex, "form"], "Name:")
        pane.keys("Escape")
        pane.wait_text("(Y/N)")
        pane.keys("y")
        self.assert_clean(pane)
        self.assertEqual(pane.release(), 0)

    def test_values_to_a_closed_standard_output_fail(self):
        cases = [([self.vistrel, "-p", "form"], "Name:", "cannot write the values"),
                 ([self.vistrel, "-j", "form"], "Name:", "cannot write the values"),
                 ([self.vistrel, "--pick", "alpha", "beta"], "│ alpha",
                  "cannot write the choice")]
        for argv, wait, message in cases:
            with self.subTest(argv=argv[1:]):
                pane = self.start(">&-", argv, wait)
                if "--pick" in argv:
                    pane.keys("Down")
                    pane.keys("Enter")
                else:
                    pane.literal("Secret")
                    pane.wait_text("Name: Secret")
                    pane.keys("C-j")
                self.assert_clean(pane)
                self.assertEqual(pane.release(), 1)
                self.assertIn(b"vistrel: " + message.encode(), pane.stderr())
                # Nothing of the values reached the terminal.
                self.assertFalse(any("Secret" in l or "beta" in l for l in pane.lines()),
                                 pane.lines())


HOSTILE = "x\033]2;PWNED\007"


class NamesThatReachTheTerminal(unittest.TestCase):
    """A file name or name argument holding control characters is shown
    with them as '?': it cannot retitle the terminal or send it anything."""

    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        # A panel file of that name, with a mistake on its second line.
        self.dir = harness.scratch_dir(self, "reliability-e2e-", {
            HOSTILE + ".pan": "size 1 1 5 40\nbackground 9\n$x\n",
            "page" + HOSTILE + "\udcff.pan": FORM})

    def report_on_the_terminal(self, name):
        """vistrel NAME with standard error on the terminal, as a user runs it."""
        cmd = (f"cd {shlex.quote(self.dir)} && exec 2>/dev/tty && exec "
               f"{shlex.quote(self.vistrel)} {shlex.quote(name)}")
        pane = harness.Pane(["sh", "-c", cmd], hold=True)
        self.addCleanup(pane.close)
        pane.wait_held()
        self.assertEqual(pane.release(), 1)
        self.assertNotIn("PWNED", pane.fmt("pane_title"))
        return pane

    def test_a_name_that_cannot_be_opened(self):
        pane = self.report_on_the_terminal("y\033]2;PWNED\007")
        pane.wait_text("y?]2;PWNED?")

    def test_the_location_line_of_a_loader_error(self):
        pane = self.report_on_the_terminal(HOSTILE)
        pane.wait_text("x?]2;PWNED?.pan:2: background 9")

    def test_the_html_title(self):
        r = subprocess.run([self.vistrel, "--render=html", "page" + HOSTILE + "\udcff"],
                           cwd=self.dir, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        title = r.stdout.split(b"<title>")[1].split(b"</title>")[0]
        self.assertEqual(title, b"pagex?]2;PWNED??")


if __name__ == "__main__":
    unittest.main()
