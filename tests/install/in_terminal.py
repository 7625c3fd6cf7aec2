"""Runs one program in a private tmux pane (80 x 25) for the install test:
waits until TEXT shows, sends the tmux key names, waits for the end, then
writes the program's standard output to ours and ends with its status.

    in_terminal.py TEXT KEY... -- PROGRAM ARG..."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402


def main(argv):
    split = argv.index("--")
    text, keys, program = argv[0], argv[1:split], argv[split + 1:]
    with harness.Pane(program) as pane:
        pane.wait_text(text)
        for key in keys:
            pane.keys(key)
        status = pane.wait_exit()
        sys.stdout.buffer.write(pane.stdout())
        sys.stderr.buffer.write(pane.stderr())
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
