#!/usr/bin/env python3
"""Keeps the panel pictures in a Markdown file what vistrel --render prints.

A marker line `<!-- vistrel --render [--set NAME=VALUE ...] PANEL -->`
followed by a ```text block holds that text render of examples/PANEL.pan,
its rows without trailing blanks. Without --check the blocks are
rewritten in place; with it, the file is only compared (exit 1 if stale)."""

import argparse
import os
import re
import shlex
import subprocess
import sys

MARKER = re.compile(r"^<!-- vistrel (--render [^\n]*?) -->\n```text\n(.*?)```\n", re.M | re.S)


def render(vistrel, examples, args):
    p = subprocess.run([vistrel, *shlex.split(args)], cwd=examples, capture_output=True,
                       stdin=subprocess.DEVNULL)
    if p.returncode != 0:
        sys.exit(f"vistrel {args}: {p.stderr.decode(errors='replace')}")
    # Trailing blanks of a row are the panel's, but Markdown cares nothing for them.
    return "".join(line.rstrip() + "\n" for line in p.stdout.decode().splitlines())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--vistrel", required=True)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("markdown")
    args = ap.parse_args()
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    with open(args.markdown, encoding="utf-8") as f:
        text = f.read()
    found = []

    def replace(m):
        found.append(m.group(1).split()[-1])
        body = render(os.path.abspath(args.vistrel), examples, m.group(1))
        return f"<!-- vistrel {m.group(1)} -->\n```text\n{body}```\n"

    updated = MARKER.sub(replace, text)
    if args.check:
        if updated != text:
            sys.exit(f"{args.markdown}: renders out of date (run make readme)")
        print(f"{len(found)} renders up to date: {' '.join(found)}")
        return
    if updated != text:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(updated)
    print(f"{len(found)} renders written: {' '.join(found)}")


if __name__ == "__main__":
    main()
