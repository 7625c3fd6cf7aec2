"""Masked fields and field checks in a real terminal: a password typed into
an M field never reaches the screen or the terminal's output, while -p still
prints it; a sign-up form refuses each wrong field with its message and the
cursor on it, lets Esc leave unchecked and returns once all pass; vistrel's
--check, --no-checks and --validate."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PASSWORD = "Zq7#secret"

# PASS and AGAIN masked; NAME plain.
LOGIN = ("size 2 4 7 50\n"
         "tag $ p\n"
         "tag # u name\n"
         "tag % um pass again\n"
         "$Login\n"
         " Name:    #                    $\n"
         " Password:%                    $\n"
         " Again:   %                    $\n")


# Rows 3-12 of columns 10-60; the bottom row is free for the messages.
SIGNUP = ("size 3 10 12 60\n"
          "tag $ p\n"
          "tag # u name\n"
          "tag % u age\n"
          "tag & u mail\n"
          "tag * um pass again\n"
          "check NAME required\n"
          "check AGE int 18 130\n"
          "check MAIL match [^@ ]+@[^@ ]+\\.[a-z]+\n"
          "check pass required\n"
          "check AGAIN same PASS\n"
          "$\n"
          " Name:     #                       $\n"
          " Age:      %    $\n"
          " E-mail:   &                       $\n"
          " Password: *                       $\n"
          " Again:    *                       $\n"
          "\n"
          " F10 signs up, Esc cancels\n")

# Screen rows of the fields and of the message (the panel's bottom row).
ROW = {"name": 4, "age": 5, "mail": 6, "pass": 7, "again": 8}
MESSAGE_ROW = 12
FIRST_COL = 22


class SignupTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "checks-e2e-", {"signup.pan": SIGNUP})

    def start(self, *args):
        cmd = f"cd {shlex.quote(self.dir)} && exec " + " ".join(
            shlex.quote(a) for a in [self.vistrel, *args, "signup"])
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_text("F10 signs up")
        return pane

    def cursor(self, pane):
        return int(pane.fmt("cursor_y")), int(pane.fmt("cursor_x"))

    def refused(self, pane, message, field):
        """F10 shows message on the bottom row with the cursor on field."""
        pane.keys("F10")
        pane.wait_for(lambda: pane.line(MESSAGE_ROW).startswith(" " * 11 + " " + message),
                      f"the message {message!r}")
        self.assertEqual(self.cursor(pane), (ROW[field], FIRST_COL))
        reverse = harness.cells(pane)[MESSAGE_ROW][12]
        self.assertTrue(reverse.reverse or reverse.bg is not None, reverse)

    def test_each_failure_shows_its_message_on_its_field_until_all_pass(self):
        pane = self.start("-p")
        self.refused(pane, "Required", "name")
        # The next key acts as usual and takes the message away.
        pane.literal("Ada")
        pane.wait_for(lambda: "Required" not in pane.line(MESSAGE_ROW), "the message gone")
        self.assertIn("Name:      Ada", pane.line(ROW["name"]))
        pane.keys("Tab")
        pane.literal("17")
        self.refused(pane, "A whole number from 18 to 130", "age")
        pane.keys("C-End")
        pane.literal("42")
        pane.keys("Tab")
        pane.literal("ada.example.org")
        self.refused(pane, "Does not match the required form", "mail")
        pane.keys("C-End")
        pane.literal("ada@example.org")
        self.refused(pane, "Required", "pass")
        pane.literal("Zq7#secret")
        pane.keys("Tab")
        pane.literal("Zq7#secreT")
        self.refused(pane, "Must equal PASS", "again")
        pane.keys("C-End")
        pane.literal("Zq7#secret")
        pane.wait_text("Again:     " + "*" * 10)
        self.assertNotIn("secret", "\n".join(pane.lines()))
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        out = pane.stdout().decode()
        self.assertIn("NAME='Ada'\nAGE='42'\nMAIL='ada@example.org'\nPASS='Zq7#secret'\n", out)
        self.assertIn("PAN_KEY=F10", out)

    def test_a_letter_in_the_age_is_refused_and_esc_leaves_unchecked(self):
        pane = self.start("-p")
        pane.keys("Tab")
        pane.literal("4x2")
        pane.wait_text("Age:       42")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)
        self.assertIn("AGE='42'", pane.stdout().decode())

    def test_check_adds_a_rule_and_no_checks_drops_the_panels(self):
        pane = self.start("--no-checks", "-c", "name=oneof Ada, Zoë")
        pane.literal("Bob")
        self.refused(pane, "One of: Ada, Zoë", "name")
        pane.keys("C-End")
        pane.literal("zoë")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)

    def test_validate_statuses_and_messages(self):
        import subprocess

        def run(*args):
            return subprocess.run([self.vistrel, "--validate", *args, "signup"], cwd=self.dir,
                                  capture_output=True, text=True)
        r = run()
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "NAME: Required\nPASS: Required\n")
        self.assertEqual(r.stdout, "")
        good = ["-s", "name=Ada", "-s", "age=42", "-s", "mail=a@b.org", "-s", "pass=x",
                "-s", "again=x"]
        r = run(*good)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        r = run(*good, "-c", "AGE=int 50 60", "--check=mail=length 1 3")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "AGE: A whole number from 50 to 60\nMAIL: 3 characters at most\n")
        r = run("--no-checks")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        r = run("-c", "age=int 1")
        self.assertEqual(r.returncode, 1)
        self.assertIn("PAN023 Invalid number in a check rule", r.stderr)
        r = run("-c", "nobody=required")
        self.assertEqual(r.returncode, 1)
        self.assertIn("PAN011 Undefined field name", r.stderr)
        # Rules and values beyond code page 437: judged as characters, the
        # message printed as given (Ł was '?' to a rule before).
        r = run(*good, "-s", "name=Łódź", "-c", "name=chars A-Za-zó-ź",
                "-c", "name=length 4 4", "-c", "mail=match [^@]+@東京\\.jp",
                "-s", "mail=ada@東京.jp")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        r = run(*good, "-s", "name=Łódź東", "-c", "name=chars A-Za-zó-ź",
                "-c", "name=message Tylko litery, nie 東")
        self.assertEqual((r.returncode, r.stderr), (1, "NAME: Tylko litery, nie 東\n"))


def readme_block(after):
    """The first ```text block of README.md after the line holding after."""
    with open(os.path.join(os.environ["PANEL_SOURCE"], "README.md"), encoding="utf-8") as f:
        readme = f.read()
    rest = readme[readme.index(after):]
    start = rest.index("```text\n") + len("```text\n")
    return rest[start:rest.index("```", start)]


class ReadmeFormTest(unittest.TestCase):
    """The README's check panel, a full-screen one, used as the README says."""

    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(
            self, "checks-readme-", {"form.pan": readme_block("Check lines, after the tag lines")})

    def test_validate_prints_what_the_readme_shows(self):
        import subprocess
        r = subprocess.run([self.vistrel, "--validate", "-s", "age=12", "form"], cwd=self.dir,
                           capture_output=True, text=True, stdin=subprocess.DEVNULL,
                           start_new_session=True)
        self.assertEqual((r.returncode, r.stderr), (1, readme_block("here the empty name")))

    def test_the_message_shows_in_a_window_smaller_than_the_panel(self):
        # The message is on row 25: at 80 x 24 the view takes it in with the
        # cursor on Name (row 1, column 12); at 60 x 20 they cannot both
        # show, and the message does.
        for width, height, cursor in ((80, 24, (0, 12)), (60, 20, None)):
            with self.subTest(size=f"{width}x{height}"):
                pane = harness.start_in(self, self.dir, [self.vistrel, "-p", "form"],
                                        wait="Name:", width=width, height=height)
                pane.keys("C-j")
                pane.wait_for(lambda: pane.line(height - 1).startswith("  Required"),
                              "the message on the last row")
                cell = harness.cells(pane)[height - 1][2]
                self.assertTrue(cell.reverse or cell.bg is not None, cell)
                if cursor:
                    self.assertEqual(pane.line(0), " Name:")
                    self.assertEqual((int(pane.fmt("cursor_y")), int(pane.fmt("cursor_x"))),
                                     cursor)
                # The next key types, and the message goes.
                pane.literal("A")
                pane.wait_for(lambda: any("Name:      A" in l for l in pane.lines()), "typed")
                self.assertFalse(any("Required" in l for l in pane.lines()))
                pane.keys("Escape")
                self.assertEqual(pane.wait_exit(), 27)


class TarvexChecksTest(unittest.TestCase):
    """tarvex keeps the check lines through a save and edits them in F7."""

    def setUp(self):
        self.tarvex = harness.build_path("designer", "tarvex")
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "checks-tarvex-", {"signup.pan": SIGNUP})

    def test_a_rule_added_in_f7_is_saved_with_the_others(self):
        pane = harness.start_in(self, self.dir, [self.tarvex, "signup"])
        pane.wait_text("♦")
        # Onto AGE's cells (row 5, column 22), F7.
        pane.keys("Down", "Down", *(["Right"] * 13))
        pane.keys("F7")
        pane.wait_text("Checks, one rule a line:")
        pane.wait_for(lambda: any("║ int 18 130" in l for l in pane.lines()), "AGE's rule shown")
        pane.keys(*(["Tab"] * 10))
        pane.literal("message From 18 to 130, please")
        pane.keys("Enter")
        pane.wait_for(lambda: not any("Checks, one" in l for l in pane.lines()), "F7 closed")
        harness.save_and_quit_tarvex(self, pane)
        with open(os.path.join(self.dir, "signup.pan")) as f:
            saved = f.read()
        self.assertIn("check NAME required\n"
                      "check AGE int 18 130\n"
                      "check AGE message From 18 to 130, please\n"
                      "check MAIL match [^@ ]+@[^@ ]+\\.[a-z]+\n"
                      "check PASS required\n"
                      "check AGAIN same PASS\n", saved)
        self.assertIn("tag ", saved)
        import subprocess
        r = subprocess.run([self.vistrel, "--validate", "-s", "name=Ada", "-s", "age=9", "-s",
                            "pass=x", "-s", "again=x", "signup"], cwd=self.dir,
                           capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stderr), (1, "AGE: From 18 to 130, please\n"))


class MaskedTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "checks-e2e-", {"login.pan": LOGIN})

    def start(self, args, wait="Password:"):
        cmd = f"cd {shlex.quote(self.dir)} && exec " + " ".join(
            shlex.quote(a) for a in [self.vistrel, *args])
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        if wait:
            pane.wait_text(wait)
        return pane

    def test_the_password_is_never_drawn_but_is_printed(self):
        pane = self.start(["-p", "login"])
        recording = os.path.join(pane.dir, "output")
        pane.tmux("pipe-pane", "-O", f"cat >{shlex.quote(recording)}")
        screens = []
        pane.literal("Ada")
        pane.keys("Tab")
        for i in range(len(PASSWORD)):
            pane.literal(PASSWORD[i])
            pane.wait_text("Password: " + "*" * (i + 1))
            screens.append("\n".join(pane.lines()))
        pane.keys("Tab")
        pane.literal(PASSWORD)
        pane.wait_text("Again:    " + "*" * len(PASSWORD))
        screens.append("\n".join(pane.lines()))
        screens.append(pane.tmux("capture-pane", "-p", "-e"))
        self.assertIn("Name:     Ada", screens[-2])
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        for screen in screens:
            for piece in ("Zq7", "secret", "#sec"):
                self.assertNotIn(piece, screen)
        written = pane.read(recording, binary=True)
        self.assertIn(b"Ada", written)
        for piece in (b"Zq", b"q7", b"secret", b"cret"):
            self.assertNotIn(piece, written)
        out = pane.stdout().decode()
        self.assertIn(f"PASS='{PASSWORD}'", out)
        self.assertIn(f"AGAIN='{PASSWORD}'", out)

    def test_renders_mask_the_password_set_from_the_command_line(self):
        import subprocess
        for fmt in ("text", "ansi", "html"):
            r = subprocess.run([self.vistrel, f"--render={fmt}", "--set", f"pass={PASSWORD}",
                                os.path.join(self.dir, "login")],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertNotIn("secret", r.stdout)
            self.assertIn("*" * len(PASSWORD), r.stdout)


if __name__ == "__main__":
    unittest.main()
