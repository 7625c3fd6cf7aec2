"""Which of the library's headers each kind of target can include, checked on
the compile commands the build really uses: a program that includes a
private header of the library does not compile, while the headers of its own
tier do. Every probe compiles in a scratch directory of its own."""

import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

BUILD = os.environ["PANEL_BUILD"]
SOURCE = os.environ["PANEL_SOURCE"]

# The library's own headers, which no program sees, and the designer's
# narrow one, which only the designer sees besides.
PRIVATE = ["panel/internal.h", "panel/display.h", "panel/checks.h", "panel/mem_display.h",
           "panel/terminal_state.h", "panel/keys.h"]
DESIGNER_ONLY = ["panel/table.h"]
SHARED = ["panel/cp437.h", "panel/text.h", "panel/posix_io.h", "panel/info_option.h",
          "panel/key_names.h", "panel/unicode.h"]

# A source of each kind of target, whose compile command a probe borrows.
EXAMPLE = "examples/showpanel.cpp"
VIEWER = "viewer/vistrel.cpp"
CONVERTER = "converter/strafo.cpp"
DESIGNER = "designer/edit.cpp"
LIBRARY = "panel/screen.cpp"


def compile_commands():
    with open(os.path.join(BUILD, "compile_commands.json")) as f:
        entries = json.load(f)
    return {os.path.relpath(e["file"], SOURCE): e for e in entries}


class Tiers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.commands = compile_commands()

    def probe(self, source, header):
        """Compiles a file that includes header with source's command; returns
        (status, diagnostics)."""
        entry = self.commands[source]
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        with tempfile.TemporaryDirectory() as scratch:
            probe = os.path.join(scratch, "probe.cpp")
            with open(probe, "w") as f:
                f.write(f'#include "{header}"\nint probe_value = 1;\n')
            out, skip = [], False
            for i, a in enumerate(args):
                if skip:
                    skip = False
                    continue
                if a in ("-MT", "-MF", "-o", "-c"):
                    skip = True
                    continue
                if a == "-MD" or a == entry["file"]:
                    continue
                out.append(a)
            out += ["-o", os.path.join(scratch, "probe.o"), "-c", probe]
            run = subprocess.run(out, cwd=entry["directory"], capture_output=True, text=True)
            return run.returncode, run.stderr

    def assert_compiles(self, source, header):
        status, err = self.probe(source, header)
        self.assertEqual(status, 0, f"{header} with the flags of {source}:\n{err}")

    def assert_not_found(self, source, header):
        status, err = self.probe(source, header)
        self.assertNotEqual(status, 0, f"{header} compiled with the flags of {source}")
        self.assertIn(header, err)
        self.assertTrue("No such file" in err or "not found" in err, err)

    def test_the_examples_see_the_public_header_alone(self):
        self.assert_compiles(EXAMPLE, "panel/pan.h")
        for header in PRIVATE + DESIGNER_ONLY + SHARED:
            with self.subTest(header=header):
                self.assert_not_found(EXAMPLE, header)

    def test_the_programs_see_the_public_and_shared_headers_only(self):
        for source in (VIEWER, CONVERTER):
            for header in ["panel/pan.h"] + SHARED:
                with self.subTest(source=source, header=header):
                    self.assert_compiles(source, header)
            for header in PRIVATE + DESIGNER_ONLY:
                with self.subTest(source=source, header=header):
                    self.assert_not_found(source, header)

    def test_the_designer_sees_its_narrow_header_but_not_the_library_state(self):
        for header in ["panel/pan.h", "designer/designer.h"] + SHARED + DESIGNER_ONLY:
            with self.subTest(header=header):
                self.assert_compiles(DESIGNER, header)
        for header in PRIVATE + ["viewer/box.h"]:
            with self.subTest(header=header):
                self.assert_not_found(DESIGNER, header)

    def test_a_program_cannot_reach_another_programs_sources(self):
        self.assert_compiles(VIEWER, "viewer/box.h")
        self.assert_not_found(VIEWER, "designer/designer.h")

    def test_the_library_sees_its_private_headers(self):
        for header in ["panel/pan.h"] + SHARED + PRIVATE + DESIGNER_ONLY:
            with self.subTest(header=header):
                self.assert_compiles(LIBRARY, header)


if __name__ == "__main__":
    unittest.main()
