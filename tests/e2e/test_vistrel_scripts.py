"""vistrel's options for scripts in a real terminal: chosen response keys and
accepting keys with their statuses (0, 1, 130, 255), line editing key by
key, --prefix through eval, names that would set the shell's own variables,
--set refusing what it would cut and --cut, PANEL_PATH's place in the
search, extra operands, and the error report through a pipe."""

import os
import shlex
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# NAME of 10 cells, URL of 45, between protected labels.
PANEL = ("size 1 2 6 60\n"
         "tag $ p\n"
         "tag # r name\n"
         "tag % r url\n"
         "$Name:#          $\n"
         " Url: %" + " " * 45 + "$\n")

# A field whose printed name is the shell's PATH.
PATH_PANEL = ("size 1 2 4 40\n"
              "tag $ p\n"
              "tag # r path\n"
              "$Path:#          $\n")

URL = "https://example.org/" + "x" * 68  # 88 characters


class VistrelScriptsTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "vistrel-scripts-e2e-",
                                       {"form.pan": PANEL, "pathform.pan": PATH_PANEL})

    def start(self, args, wait="Name:", **kw):
        return harness.start_in(self, self.dir, [self.vistrel, *args], wait, **kw)

    def field(self, pane, label, width):
        row = next(l for l in pane.lines() if label in l).ljust(80)
        start = row.index(label) + len(label) + 1
        return row[start:start + width]

    def printed(self, pane):
        """The assignments vistrel printed, as a dictionary."""
        out = pane.stdout().decode("utf-8")
        r = subprocess.run(["sh", "-c", 'eval "$1"; printf "%s\\0%s\\0%s" "$NAME" "$URL" "$PAN_KEY"',
                            "sh", out], capture_output=True, check=True)
        name, url, key = r.stdout.decode("utf-8").split("\0")
        return {"NAME": name, "URL": url, "PAN_KEY": key}

    # ---- -k and -a --------------------------------------------------------

    def test_chosen_keys_and_the_accepting_key(self):
        for key, status, name in (("Enter", 0, "Enter"), ("Escape", 1, "Esc")):
            with self.subTest(key=key):
                pane = self.start(["-k", "Enter,Esc", "-a", "Enter", "-p", "form"])
                # F1 is no response key now: the panel stays and takes typing.
                pane.keys("F1")
                pane.literal("Ada")
                pane.wait_for(lambda: self.field(pane, "Name:", 10) == "Ada       ", "typing")
                pane.keys(key)
                self.assertEqual(pane.wait_exit(), status)
                self.assertEqual(self.printed(pane), {"NAME": "Ada", "URL": "", "PAN_KEY": name})

    def test_accept_among_the_built_in_keys(self):
        for key, status in (("F10", 0), ("F1", 1), ("NPage", 1), ("C-j", 1), ("Escape", 1)):
            with self.subTest(key=key):
                pane = self.start(["-a", "F10", "form"])
                pane.keys(key)
                self.assertEqual(pane.wait_exit(), status)
        # Enter added to the built-in keys by -a alone.
        pane = self.start(["--accept=enter", "form"])
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)

    def test_ctrl_c_with_accept_is_130(self):
        pane = harness.start_in(self, self.dir, [self.vistrel, "-a", "F10", "form"], "Name:",
                                job_control=True, hold=True, prelude="ulimit -c 0; ")
        pane.keys("C-c")
        pane.wait_held()
        self.assertEqual(pane.fmt("alternate_on"), "0")
        self.assertEqual(pane.release(), 128 + signal.SIGINT)

    def test_every_error_with_accept_is_255(self):
        bad = os.path.join(self.dir, "bad.pan")
        with open(bad, "w") as f:
            f.write("tag $ q\n$\n")
        cases = [
            (["nowhere"], b"PAN006 Panel file not found\nnowhere\n"),
            (["bad"], None),  # the library's report of the invalid panel
            (["form", "extra"], b"vistrel: one panel name only; 'extra' is one too many\n"),
            (["--bogus", "form"], b"vistrel: unknown option '--bogus'\n"),
            (["-s", "nobody=1", "form"], b"PAN011 Undefined field name\nnobody\n"),
            (["-s", "url=" + URL, "form"], None),
            (["-s", "name=a\nb", "form"], None),
            (["-p", "pathform"], b"vistrel: field path would set $PATH; use --prefix\n"),
            (["-k", "F13", "form"], None),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                pane = self.start(["-a", "F10", *args], wait=None,
                                  env={"PATH": "/usr/bin:/bin"})
                self.assertEqual(pane.wait_exit(), 255)
                got = pane.stderr()
                if err is not None:
                    self.assertTrue(got.startswith(err), got)
                self.assertNotEqual(got, b"")
                self.assertEqual(pane.stdout(), b"")

    def test_values_that_cannot_be_written_with_accept_are_255(self):
        cmd = (f"cd {shlex.quote(self.dir)} && exec {shlex.quote(self.vistrel)} "
               "-a F10 -p form >&-")
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_text("Name:")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 255)
        self.assertIn(b"vistrel: cannot write the values", pane.stderr())

    def test_extra_operand_without_new_options_is_status_1(self):
        pane = self.start(["form", "extra"], wait=None)
        self.assertEqual(pane.wait_exit(), 1)
        self.assertTrue(pane.stderr().startswith(
            b"vistrel: one panel name only; 'extra' is one too many\nUsage: vistrel"))

    # ---- line editing -------------------------------------------------------

    def test_line_editing_key_by_key(self):
        # (value put in, keys and text in order, what the field shows after)
        cases = [
            ("Ada", [("text", "lbert")], "Adalbert"),  # pre-filled, edited at its end
            ("Adalbert", [("keys", "BSpace")], "Adalber"),
            ("Adalbert", [("keys", "Left", "Left", "BSpace")], "Adalbrt"),
            ("Adalbert", [("keys", "C-u"), ("text", "Bob")], "Bob"),
            ("Adalbert", [("keys", "C-a", "Right", "Right", "Right", "C-k")], "Ada"),
            ("Adalbert", [("keys", "C-a"), ("text", "X")], "Xdalbert"),
            ("Adalbert", [("keys", "Home"), ("text", "Y")], "Ydalbert"),
            ("Adalbert", [("keys", "C-a", "C-e"), ("text", "!")], "Adalbert!"),
            ("Adalbert", [("keys", "Home", "End"), ("text", "?")], "Adalbert?"),
            # A full field keeps its cursor and refuses the next character,
            # which never runs on into URL.
            ("Adalbert", [("text", "abc")], "Adalbertab"),
            ("", [("keys", "C-b", "C-g", "C-n"), ("text", "ok")], "ok"),
        ]
        for value, steps, shown in cases:
            with self.subTest(value=value, steps=steps):
                pane = self.start(["-e", "-p", "-s", "name=" + value, "form"], wait="Name:")
                pane.wait_text(("Name: " + value).rstrip())
                for kind, *what in steps:
                    if kind == "keys":
                        for k in what:
                            pane.keys(k)
                    else:
                        pane.literal(what[0])
                want = shown.ljust(10)
                pane.wait_for(lambda: self.field(pane, "Name:", 10) == want, repr(want))
                pane.keys("F10")
                self.assertEqual(pane.wait_exit(), 0)
                self.assertEqual(self.printed(pane), {"NAME": shown, "URL": "", "PAN_KEY": "F10"})

    def test_line_editing_cursor_starts_after_the_text(self):
        pane = self.start(["-e", "-s", "name=Ada", "form"], wait="Name: Ada")
        self.assertEqual((pane.fmt("cursor_y"), pane.fmt("cursor_x")), ("1", "12"))
        pane.keys("Tab")
        pane.wait_for(lambda: pane.fmt("cursor_y") == "2" and pane.fmt("cursor_x") == "9",
                      "the cursor at URL's start")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_without_line_editing_the_keys_stay_plain(self):
        pane = self.start(["-p", "-s", "name=Adalbert", "form"], wait="Name: Adalbert")
        pane.literal("Bob")
        pane.keys("BSpace")
        pane.wait_for(lambda: self.field(pane, "Name:", 10) == "Boblbert  ", "overtyping")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(self.printed(pane)["NAME"], "Boblbert")

    # ---- names for the shell --------------------------------------------------

    def test_prefix_through_eval(self):
        pane = self.start(["--prefix", "F_", "-p", "-s", "path=Ada", "pathform"], wait="Path: Ada")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        out = pane.stdout().decode("utf-8")
        self.assertEqual(out, "F_PATH='Ada'\nF_PAN_KEY=F10\n")
        r = subprocess.run(["sh", "-c", 'eval "$1"; printf "%s|%s|%s" "$F_PATH" "$F_PAN_KEY" "$PATH"',
                            "sh", out], capture_output=True, check=True,
                           env={"PATH": "/usr/bin:/bin"})
        self.assertEqual(r.stdout, b"Ada|F10|/usr/bin:/bin")

    def test_field_named_path_refused_without_a_prefix(self):
        pane = self.start(["-p", "pathform"], wait=None, hold=True)
        pane.wait_held()
        self.assertEqual(pane.stderr(), b"vistrel: field path would set $PATH; use --prefix\n")
        self.assertEqual(pane.stdout(), b"")
        self.assertEqual(pane.fmt("alternate_on"), "0")
        self.assertEqual(pane.release(), 1)
        # Without --print nothing is evaluated, so nothing is refused.
        pane = self.start(["pathform"], wait="Path:")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    # ---- --set ----------------------------------------------------------------

    def test_set_refuses_a_value_longer_than_its_field_and_cut_cuts_it(self):
        pane = self.start(["-p", "-s", "url=" + URL, "form"], wait=None)
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stderr(), b"vistrel: --set url: the value has 88 characters, "
                                        b"the field holds 45 (--cut cuts it)\n")
        self.assertEqual(pane.stdout(), b"")
        pane = self.start(["--cut", "-p", "-s", "url=" + URL, "form"], wait=URL[:45])
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(self.printed(pane)["URL"], URL[:45])

    def test_set_refuses_what_the_field_cannot_keep(self):
        for value, why in (("a\nb", b"the value holds a line feed"),
                           ("1\u200b0", b"the field cannot keep the character U+200B")):
            with self.subTest(value=value):
                pane = self.start(["-s", "name=" + value, "form"], wait=None)
                self.assertEqual(pane.wait_exit(), 1)
                self.assertEqual(pane.stderr(), b"vistrel: --set name: " + why + b"\n")

    # ---- PANEL_PATH -----------------------------------------------------------

    def test_panel_path_after_the_current_directory_before_path(self):
        places = {d: os.path.join(self.dir, d) for d in ("cwd", "pp1", "pp2", "p")}
        for d in places.values():
            os.mkdir(d)
        # Each panel shows where it was found; a name stands in the places listed.
        stands = {"a": ("cwd", "pp1", "pp2", "p"), "b": ("pp1", "pp2", "p"),
                  "c": ("pp2", "p"), "d": ("p",)}
        for name, dirs in stands.items():
            for d in dirs:
                with open(os.path.join(places[d], name + ".pan"), "w") as f:
                    f.write(f"size 0 0 1 9\ntag $ p\n${d}\n")
        env = {"PANEL_PATH": f"{places['pp1']}:/nonexistent:{places['pp2']}",
               "PATH": f"{places['p']}:/usr/bin:/bin"}
        for name, dirs in stands.items():
            with self.subTest(name=name):
                r = subprocess.run([self.vistrel, "--render", name], cwd=places["cwd"],
                                   capture_output=True, env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout.decode().split("\n")[0].strip(), dirs[0])
        # In the terminal the same.
        pane = harness.start_in(self, places["cwd"], [self.vistrel, "b"], "pp1", env=env)
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    # ---- the error report -----------------------------------------------------

    def test_report_through_a_pipe_has_no_bel_or_cr(self):
        out = os.path.join(self.dir, "report")
        cmd = (f"cd {shlex.quote(self.dir)} && {shlex.quote(self.vistrel)} nowhere 2>&1 "
               f"| cat >{shlex.quote(out)}")
        pane = harness.Pane(["sh", "-c", cmd], env={"PATH": "/usr/bin:/bin"})
        self.addCleanup(pane.close)
        pane.wait_exit()
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"PAN006 Panel file not found\nnowhere\n")


class WithoutATerminalTest(unittest.TestCase):
    """With no terminal at all (cron, CI), the mistake in the command is
    what gets reported, as in a terminal; only a command that would work
    ends with error 1 for the missing terminal."""

    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "vistrel-no-tty-e2e-",
                                       {"form.pan": PANEL, "pathform.pan": PATH_PANEL})

    def run_vistrel(self, *args):
        return subprocess.run([self.vistrel, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10, start_new_session=True)

    def test_the_mistake_comes_before_the_missing_terminal(self):
        no_tty = b"PAN001 Video must be in 80 column text mode\n"
        cases = [
            (["-p", "pathform"], 1, b"vistrel: field path would set $PATH; use --prefix\n"),
            (["-a", "F10", "-p", "pathform"], 255,
             b"vistrel: field path would set $PATH; use --prefix\n"),
            (["-s", "url=" + URL, "form"], 1,
             b"vistrel: --set url: the value has 88 characters, the field holds 45 (--cut cuts it)\n"),
            (["-c", "nobody=required", "form"], 1, b"PAN011 Undefined field name\nnobody\n"),
            (["nowhere"], 1, b"PAN006 Panel file not found\nnowhere\n"),
            (["-p", "--prefix", "F_", "pathform"], 255, no_tty),
            (["--cut", "-s", "url=" + URL, "form"], 255, no_tty),
        ]
        for args, status, err in cases:
            with self.subTest(args=args):
                r = self.run_vistrel(*args)
                self.assertEqual(r.returncode, status)
                self.assertTrue(r.stderr.startswith(err), r.stderr)
                self.assertEqual(r.stdout, b"")


if __name__ == "__main__":
    unittest.main()
