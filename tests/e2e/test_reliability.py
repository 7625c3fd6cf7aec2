"""The programs under hostile conditions in a real terminal: standard streams
closed, a stop and continue in the middle of a paste, names holding control
characters."""

import os
import shlex
import signal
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
                # A pick list's errors are 255, as every dialog's.
                self.assertEqual(pane.release(), 255 if "--pick" in argv else 1)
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


class InPlaceSaveOnAFullDisk(unittest.TestCase):
    """A hard-linked panel is saved in place; on a full file system (a small
    tmpfs, filled) the save fails and both names keep the old text."""

    def setUp(self):
        self.tarvex = harness.build_path("designer", "tarvex")
        self.mount = harness.small_tmpfs(self, "64k")

    def test_the_old_text_stays_under_both_names(self):
        # A whole screen of code page 437 double lines: under 4 KB as it is,
        # three times that saved as UTF-8, so the new text needs new room.
        old = ("tag $ p\n" + "$" + "\xcd" * 79 + "\n" + ("\xcd" * 80 + "\n") * 24).encode("latin-1")
        first, second = os.path.join(self.mount, "w.pan"), os.path.join(self.mount, "w2.pan")
        with open(first, "wb") as f:
            f.write(old)
        os.link(first, second)
        harness.fill_file_system(self.mount)
        pane = harness.start_in(self, self.mount, [self.tarvex, "--utf8", "w"], wait="═" * 40)
        pane.keys("F3")
        pane.wait_text("Save as:")
        pane.keys("Enter")
        pane.wait_text("Unable to write w.pan.")
        for name in (first, second):
            with open(name, "rb") as f:
                self.assertEqual(f.read(), old, name)
        self.assertEqual(sorted(os.listdir(self.mount)), ["filler", "w.pan", "w2.pan"])
        pane.keys("Escape")
        pane.wait_for(lambda: not any("Save as:" in l for l in pane.lines()), "the dialog to close")
        harness.quit_tarvex(self, pane)


class ContinueDuringAPaste(unittest.TestCase):
    """A SIGCONT arriving in the middle of a bracketed paste: the rest is
    still pasted text, so a pasted line feed moves to the next field and
    never ends the panel as Ctrl+J would."""

    def test_a_pasted_line_feed_after_a_continue_goes_to_the_next_field(self):
        vistrel = harness.build_path("viewer", "vistrel")
        directory = harness.scratch_dir(self, "reliability-e2e-", {"form.pan": FORM})
        cmd = (f"cd {shlex.quote(directory)} && echo $$ >{{dir}}/pid && exec "
               f"{shlex.quote(vistrel)} -p form")
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_text("Name:")
        pid = int(pane.read(os.path.join(pane.dir, "pid")))
        pane.keys("-H", *"1b 5b 32 30 30 7e 61 62".split())  # paste start, "ab"
        pane.wait_text("Name: ab")
        # The rest of the paste comes once the program has taken the
        # terminal again (switching bracketed paste on anew).
        sent = os.path.join(pane.dir, "sent")
        pane.tmux("pipe-pane", "-O", f"cat >{shlex.quote(sent)}")
        os.kill(pid, signal.SIGCONT)
        pane.wait_for(lambda: os.path.exists(sent) and b"\x1b[?2004h" in pane.read(sent, True),
                      "the terminal to be taken again")
        pane.keys("-H", *"63 0a 64 1b 5b 32 30 31 7e".split())  # "c", LF, "d", paste end
        pane.wait_text("Note: d")
        self.assertTrue(any("Name: abc" in l for l in pane.lines()), pane.lines())
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"NAME='abc'\nNOTE='d'\nPAN_KEY=F10\n")


class PickItemsAsGiven(unittest.TestCase):
    """--pick prints the chosen line whole (a NUL in it, a CR that ends the
    input), and refuses endless input at its documented limits."""

    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")

    def test_the_chosen_item_is_printed_whole(self):
        for downs, printed in ((0, b"a\0b\n"), (1, b"last\r\n")):
            with self.subTest(printed=printed):
                cmd = f"printf 'a\\000b\\nlast\\r' | {shlex.quote(self.vistrel)} --pick"
                pane = harness.Pane(["sh", "-c", cmd])
                self.addCleanup(pane.close)
                pane.wait_text("│ a b")
                for _ in range(downs):
                    pane.keys("Down")
                pane.keys("Enter")
                self.assertEqual(pane.wait_exit(), 0)
                self.assertEqual(pane.stdout(), printed)

    def test_endless_input_stops_at_the_limit_of_a_line(self):
        with open("/dev/zero", "rb") as zero:
            r = subprocess.run([self.vistrel, "--pick"], stdin=zero, capture_output=True,
                               timeout=60)
        self.assertEqual(r.returncode, 255)
        self.assertEqual(r.stderr, b"vistrel: an item is longer than 65536 bytes\n")
        self.assertEqual(r.stdout, b"")
        # One byte past the limit, from a pipe that ends.
        r = subprocess.run([self.vistrel, "--pick"], input=b"x" * 65537, capture_output=True)
        self.assertEqual(r.stderr, b"vistrel: an item is longer than 65536 bytes\n")


if __name__ == "__main__":
    unittest.main()
