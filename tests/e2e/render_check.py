"""Checks of the HTML render for the end-to-end tests: a strict structural
parse on the standard library's html.parser, the cells' colours read from
it, a screenshot in headless Chromium, and the PNG decoded to pixels."""

import html.parser
import os
import shutil
import struct
import subprocess
import unittest
import zlib

# Where each element may stand; nothing else may appear.
PARENTS = {"html": None, "head": "html", "body": "html", "meta": "head", "title": "head",
           "style": "head", "pre": "body", "span": "pre"}
VOID = {"meta"}

# The 16 PC colours, and the ANSI colour each SGR number names.
PC_RGB = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
          "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"]
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr_rgb(code, default):
    """The RGB of a tmux cell's SGR colour number (None: the default)."""
    if code is None:
        return default
    base = code % 10
    bright = 8 if code >= 90 else 0
    return PC_RGB[ANSI_TO_PC[base] + bright]


def style_of(declarations):
    out = {}
    for part in declarations.split(";"):
        if part.strip():
            key, _, value = part.partition(":")
            out[key.strip()] = value.strip()
    return out


class Page(html.parser.HTMLParser):
    """The render as a document: its structure checked as it is read, its
    title, and the rows of the <pre> as (character, style) cells, the style
    being the span's declarations over the <pre>'s own colours."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.problems = []
        self.doctype = None
        self.stack = []
        self.counts = {}
        self.title = ""
        self.pre_style = {}
        self.rows = [[]]
        self.feed(text)
        self.close()
        if self.stack:
            self.problems.append(f"not closed: {[t for t, _ in self.stack]}")
        if (self.doctype or "").lower() != "doctype html":
            self.problems.append(f"doctype {self.doctype!r}")
        for tag in ("html", "head", "body", "title", "pre"):
            if self.counts.get(tag) != 1:
                self.problems.append(f"{self.counts.get(tag, 0)} <{tag}> elements")
        if self.rows and not self.rows[-1]:
            self.rows.pop()

    def where(self):
        return self.stack[-1][0] if self.stack else None

    def handle_decl(self, decl):
        if self.doctype is not None or self.counts:
            self.problems.append("a doctype not first")
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        self.counts[tag] = self.counts.get(tag, 0) + 1
        if tag not in PARENTS:
            self.problems.append(f"unexpected <{tag}>")
        elif PARENTS[tag] != self.where():
            self.problems.append(f"<{tag}> inside <{self.where()}>")
        attrs = dict(attrs)
        if tag == "pre":
            self.pre_style = style_of(attrs.get("style", ""))
        if tag not in VOID:
            self.stack.append((tag, attrs))

    def handle_startendtag(self, tag, attrs):
        self.problems.append(f"self-closed <{tag}/>")

    def handle_endtag(self, tag):
        if tag in VOID or not self.stack or self.stack[-1][0] != tag:
            self.problems.append(f"</{tag}> inside <{self.where()}>")
            return
        self.stack.pop()

    def handle_data(self, data):
        where = self.where()
        if where == "title":
            self.title += data
        elif where == "pre":
            for ch in data:
                if ch == "\n":
                    self.rows.append([])
                else:
                    self.rows[-1].append((ch, dict(self.pre_style)))
        elif where == "span":
            style = dict(self.pre_style, **style_of(self.stack[-1][1].get("style", "")))
            if "\n" in data:
                self.problems.append("a span across a line end")
            self.rows[-1].extend((ch, style) for ch in data if ch != "\n")
        elif where != "style" and data.strip():
            self.problems.append(f"text {data.strip()!r} inside <{where}>")

    def text_lines(self):
        return ["".join(ch for ch, _ in row) for row in self.rows]


def expected_style(cell):
    """How the HTML must show a cell that tmux shows as cell."""
    fg, bg = sgr_rgb(cell.fg, "#AAAAAA"), sgr_rgb(cell.bg, "#000000")
    if cell.reverse:
        fg, bg = bg, fg
    return {"color": fg, "background-color": bg, "bold": cell.bold,
            "underline": cell.underline, "blink": cell.blink}


def shown_style(style):
    return {"color": style.get("color"), "background-color": style.get("background-color"),
            "bold": style.get("font-weight") == "bold",
            "underline": style.get("text-decoration") == "underline",
            "blink": "pan-blink" in style.get("animation", "")}


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise unittest.SkipTest("chromium is not installed (tools/deps.sh installs it)")


def screenshot(html_path, png_path, scratch, width=800, height=560):
    """Opens html_path in headless Chromium and saves what it shows."""
    args = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--hide-scrollbars", f"--user-data-dir={os.path.join(scratch, 'profile')}",
            f"--screenshot={png_path}", f"--window-size={width},{height}"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")
    args.append("file://" + os.path.abspath(html_path))
    # Its caches and settings stay in the scratch directory too.
    env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"))
    r = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
    if r.returncode != 0 or not os.path.exists(png_path):
        raise AssertionError(f"chromium failed ({r.returncode}): {r.stderr.decode()[-2000:]}")


def read_png(path):
    """An 8-bit RGB or RGBA PNG as rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    i = 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[x] = (line[x] + pred) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return rows


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def bounding_box(pixels, page):
    """The smallest box holding every pixel that is not the page's colour."""
    ys = [y for y, row in enumerate(pixels) if any(p != page for p in row)]
    xs = [x for x in range(len(pixels[0])) if any(pixels[y][x] != page for y in ys)]
    if not ys:
        return None
    return xs[0], ys[0], xs[-1], ys[-1]
