"""Flags prose inside a font-alternating macro (.BR, .IR, ...): it joins its
arguments without blanks, so a run of plain words there renders as one."""
import re
import sys

PLAIN = re.compile(r"[A-Za-z][A-Za-z0-9,.;:'-]*$")


def arguments(text):
    """A request's arguments as roff splits them: at blanks outside double
    quotes."""
    args, cur, quoted, i = [], "", False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == '"' and text.startswith('""', i):
            cur += '"'
            i += 2
            continue
        if c == '"' and (quoted or not cur):
            quoted = not quoted
        elif c in " \t" and not quoted:
            if cur:
                args.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    if cur:
        args.append(cur)
    return args


bad = 0
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            m = re.match(r"\.(BR|RB|BI|IB|IR|RI)\s+(.*)", line.rstrip("\n"))
            if not m:
                continue
            run = 0
            for a in arguments(m.group(2)):
                run = run + 1 if PLAIN.match(a) else 0
                if run == 3:
                    print(f"{path}:{n}: words run together: {line.rstrip()}")
                    bad += 1
sys.exit(1 if bad else 0)
