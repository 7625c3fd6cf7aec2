"""Masked fields and field checks in a real terminal: a password typed into
an M field never reaches the screen or the terminal's output, while -p still
prints it."""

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
