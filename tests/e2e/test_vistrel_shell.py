"""vistrel as a shell tool in a real terminal: typed values back through eval
in sh and through a JSON parser, shared names, --set values shown and
printed, the key names, $(...) capture, pick lists from arguments and from a
pipe (a million lines too), --help, --version, usage mistakes, NAME.pan."""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# NAME, CITY and NOTE of 30 cells each, OPT twice; the labels are unnamed.
PANEL = ("size 1 2 7 60\n"
         "tag $ p\n"
         "tag # r name\n"
         "tag % r city\n"
         "tag & r note\n"
         "tag * r opt opt\n"
         "$Name:#                              $\n"
         " City:%                              $\n"
         " Note:&                              $\n"
         " Opt: *     $ *     $\n")

# What the user types into NAME, CITY and NOTE, Tab after each.
TYPED = ["  Zoë's \"x\"", "$HOME `id` a\\b", "; echo hi; \\\" '$(x)'"]


def project_version():
    with open(os.path.join(os.environ["PANEL_SOURCE"], "CMakeLists.txt")) as f:
        return re.search(r"project\([^)]*VERSION\s+([0-9.]+)", f.read()).group(1)


class VistrelShellTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")
        self.dir = harness.scratch_dir(self, "vistrel-shell-e2e-", {"form.pan": PANEL})

    def start(self, args, wait="Name:", prelude="", **options):
        cmd = f"cd {shlex.quote(self.dir)} && {prelude}exec " + " ".join(
            shlex.quote(a) for a in [self.vistrel, *args])
        pane = harness.Pane(["sh", "-c", cmd], **options)
        self.addCleanup(pane.close)
        if wait:
            pane.wait_text(wait)
        return pane

    def type_values(self, pane):
        for text in TYPED:
            pane.literal(text)
            pane.keys("Tab")
        pane.wait_text("Note: ; echo hi")

    def evaluated(self, assignments, names, shell="sh"):
        """Each variable as the shell sets it from the assignments."""
        script = 'eval "$1"; for n in ' + " ".join(names) + \
            '; do eval "printf \'%s\\0\' \\"\\$$n\\""; done'
        r = subprocess.run([shell, "-c", script, shell, assignments],
                           capture_output=True, check=True)
        return r.stdout.decode("utf-8").split("\0")[:-1]

    def test_print_values_survive_eval_in_every_shell(self):
        pane = self.start(["--print", "form"])
        self.type_values(pane)
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        out = pane.stdout().decode("utf-8")
        self.assertTrue(out.startswith("NAME='  Zo"), out)
        self.assertTrue(out.endswith("\nPAN_KEY=F10\n"), out)
        names = ["NAME", "CITY", "NOTE", "OPT_1", "OPT_2", "PAN_KEY"]
        self.assertEqual([l.split("=")[0] for l in out.splitlines()], names)
        for shell in ("sh", "dash", "bash"):
            if shutil.which(shell):
                with self.subTest(shell=shell):
                    self.assertEqual(self.evaluated(out, names, shell),
                                     TYPED + ["", "", "F10"])

    def test_json_values_through_a_json_parser(self):
        pane = self.start(["-j", "form"])
        self.type_values(pane)
        pane.literal("ä")  # into OPT_1
        pane.wait_text("Opt:  ä")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)
        self.assertEqual(json.loads(pane.stdout().decode("utf-8")), {
            "key": "Esc",
            "values": {"NAME": TYPED[0], "CITY": TYPED[1], "NOTE": TYPED[2],
                       "OPT_1": "ä", "OPT_2": ""}})

    def test_set_values_are_shown_then_printed(self):
        pane = self.start(["-s", "name=Ada Lovelace", "--set", "OPT_2=é£", "-s",
                           "city=$PATH '`", "-p", "form"], wait="Ada Lovelace")
        row = next(l for l in pane.lines() if "Opt:" in l)
        self.assertIn("é£", row)
        self.assertIn("City: $PATH '`", "\n".join(pane.lines()))
        pane.keys("F1")
        self.assertEqual(pane.wait_exit(), 0)
        out = pane.stdout().decode("utf-8")
        self.assertEqual(self.evaluated(out, ["NAME", "CITY", "OPT_2", "PAN_KEY"]),
                         ["Ada Lovelace", "$PATH '`", "é£", "F1"])

    def test_unknown_set_name_is_error_11(self):
        pane = self.start(["-s", "OPT=x", "-p", "form"], wait=None)
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stderr(), b"PAN011 Undefined field name\nOPT\n")
        self.assertEqual(pane.stdout(), b"")

    def test_each_key_by_its_name(self):
        for key, name, status in (("F1", "F1", 0), ("F10", "F10", 0), ("S-F2", "Shift+F2", 0),
                                  ("PPage", "PgUp", 0), ("C-j", "Ctrl+Enter", 10)):
            with self.subTest(key=key):
                pane = self.start(["-p", "form"])
                pane.keys(key)
                self.assertEqual(pane.wait_exit(), status)
                self.assertTrue(pane.stdout().decode().endswith(f"\nPAN_KEY={name}\n"))

    def test_captured_by_command_substitution_while_the_panel_shows(self):
        pane = self.start([], wait=None, prelude=(
            f"r=$({shlex.quote(self.vistrel)} -p -s name=Ada form); "
            "printf '%s\\n' \"$r\" >captured; exit 0; "), stdout_to_file=False)
        pane.wait_text("Name: Ada")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 0)
        with open(os.path.join(self.dir, "captured"), "rb") as f:
            self.assertEqual(f.read(), b"NAME='Ada'\nCITY=''\nNOTE=''\nOPT_1=''\nOPT_2=''\n"
                                       b"PAN_KEY=Esc\n")
        self.assertFalse(any("Name:" in l for l in pane.lines()))

    def test_name_with_its_extension(self):
        pane = self.start(["form.pan"])
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)
        # NAME.pan.pan, where it exists, is what NAME.pan names.
        with open(os.path.join(self.dir, "form.pan.pan"), "w") as f:
            f.write("tag $ p\n$Other panel\n")
        pane = self.start(["form.pan"], wait="Other panel")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 27)

    def test_help_version_and_usage_mistakes(self):
        pane = self.start(["--help"], wait=None)
        self.assertEqual(pane.wait_exit(), 0)
        self.assertTrue(pane.stdout().startswith(b"Usage: vistrel [OPTIONS] NAME\n"))
        self.assertIn(b"--pick [ITEM...]", pane.stdout())
        for flag in ("--version", "-V"):
            pane = self.start([flag], wait=None)
            self.assertEqual(pane.wait_exit(), 0)
            self.assertEqual(pane.stdout(), f"vistrel {project_version()}\n".encode())
        for args, message in ((["--frobnicate", "form"], b"unknown option '--frobnicate'"),
                              (["-p", "-j", "form"], b"--print and --json exclude each other")):
            pane = self.start(args, wait=None)
            self.assertEqual(pane.wait_exit(), 1)
            self.assertEqual(pane.stdout(), b"")
            err = pane.stderr()
            self.assertTrue(err.startswith(b"vistrel: " + message + b"\nUsage: vistrel"), err)

    def test_an_answer_that_cannot_be_written_is_status_1(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for option in ("--help", "-h", "--version", "-V"):
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                r = subprocess.run([harness.build_path("viewer", "vistrel"), option],
                                   stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE,
                                   timeout=10, start_new_session=True)
                self.assertEqual(r.returncode, 1)


class ReadmeScriptsTest(unittest.TestCase):
    """The README's two scripts, examples/signup.sh and signup-json.sh, run as
    a user runs them: in examples/, with vistrel along PATH."""

    def start(self, script, *args):
        viewer = os.path.dirname(harness.build_path("viewer", "vistrel"))
        examples = os.path.join(os.environ["PANEL_SOURCE"], "examples")
        cmd = f"cd {shlex.quote(examples)} && exec " + shlex.join(["sh", script, *args])
        pane = harness.Pane(["sh", "-c", cmd],
                            env={"PATH": f"{viewer}:{os.environ.get('PATH', '/usr/bin:/bin')}"})
        self.addCleanup(pane.close)
        pane.wait_text("Sign up")
        return pane

    def test_readme_shows_the_scripts_as_they_are(self):
        source = os.environ["PANEL_SOURCE"]
        with open(os.path.join(source, "README.md")) as f:
            readme = f.read()
        for script in ("signup.sh", "signup-json.sh"):
            with open(os.path.join(source, "examples", script)) as f:
                lines = [l for l in f.read().splitlines()
                         if not l.startswith("# ") and l != "#!/bin/sh"]
            with self.subTest(script=script):
                self.assertIn("\n".join(lines).strip("\n") + "\n```", readme)

    def test_filled_from_variables_read_back_with_eval(self):
        pane = self.start("signup.sh", "Ada", "", "L'Aquila")
        pane.wait_text("City:  L'Aquila")
        pane.keys("Tab")
        pane.literal("ada@example.org")
        pane.wait_text("Mail:  ada@example.org")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"Signed up: Ada <ada@example.org>, L'Aquila\n")

    def test_esc_cancels(self):
        pane = self.start("signup.sh")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"Cancelled.\n")

    def test_json_taken_apart_with_jq(self):
        if shutil.which("jq") is None:
            self.skipTest("jq is not installed (tools/deps.sh installs it)")
        pane = self.start("signup-json.sh")
        pane.wait_text("City:  Paris")
        pane.literal("Zoë")
        pane.wait_text("Name:  Zoë")
        pane.keys("F10")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), "Signed up: Zoë <>, Paris\n".encode())


class PickTest(unittest.TestCase):
    def setUp(self):
        self.vistrel = harness.build_path("viewer", "vistrel")

    def start(self, cmd, first, deadline=harness.DEADLINE):
        pane = harness.Pane(["sh", "-c", cmd])
        self.addCleanup(pane.close)
        pane.wait_for(lambda: any("│" + first in l for l in pane.lines()),
                      repr(first), deadline)
        return pane

    def test_arguments_centred_down_twice_and_enter(self):
        items = ["alpha", "beta", "gamma ä", "-p"]
        pane = self.start(shlex.join([self.vistrel, "--pick", *items]), " alpha")
        lines = pane.lines()
        top = next(i for i, l in enumerate(lines) if "┌" in l)
        self.assertEqual((top, lines[top].index("┌")), (9, 33))  # 6 x 14 of 25 x 80
        self.assertIn("│ -p", lines[top + 4])
        pane.keys("Down")
        pane.keys("Down")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), "gamma ä\n".encode())
        self.assertEqual(pane.stderr(), b"")

    def test_esc_prints_nothing_and_fails(self):
        pane = self.start(shlex.join([self.vistrel, "--pick", "alpha", "beta"]), " alpha")
        pane.keys("Down")
        pane.keys("Escape")
        self.assertEqual(pane.wait_exit(), 1)
        self.assertEqual(pane.stdout(), b"")

    def test_lines_of_a_pipe_keys_from_the_terminal(self):
        pane = self.start(f"seq 10 | {shlex.quote(self.vistrel)} --pick", " 1 ")
        pane.keys("End")
        pane.keys("Up")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(), 0)
        self.assertEqual(pane.stdout(), b"9\n")

    def test_a_million_lines_from_a_pipe(self):
        pane = self.start(f"seq 1000000 | {shlex.quote(self.vistrel)} --pick", " 1 ",
                          deadline=60)
        self.assertEqual(sum("│" in l for l in pane.lines()), 23)
        pane.keys("End")
        pane.wait_text("│ 1000000")
        pane.keys("PPage")
        pane.keys("Enter")
        self.assertEqual(pane.wait_exit(deadline=30), 0)
        self.assertEqual(pane.stdout(), b"999955\n")

    def test_empty_input_is_an_error(self):
        pane = harness.Pane(["sh", "-c", f"{shlex.quote(self.vistrel)} --pick </dev/null"])
        self.addCleanup(pane.close)
        self.assertEqual(pane.wait_exit(), 255)
        self.assertEqual(pane.stderr(), b"vistrel: no items to pick from\n")


if __name__ == "__main__":
    unittest.main()
