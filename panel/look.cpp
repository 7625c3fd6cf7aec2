// The look of a cell: PC attribute bytes as terminal colours and
// attributes, and a cell's character as the glyph drawn.
#include "panel/look.h"

#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/unicode.h"

namespace panel {

int pair_count(colour_depth depth) {
  switch (depth) {
    case colour_depth::sixteen:
      return 129;  // 16 foregrounds on 8 backgrounds, after pair 0
    case colour_depth::eight:
      return 64;
    case colour_depth::mono:
      break;
  }
  return 1;
}

int colour_pair(int fg, int bg, colour_depth depth) {
  if (depth == colour_depth::mono) return 0;
  if (depth == colour_depth::sixteen) return bg * 16 + fg + 1;
  // XOR with 7 moves light grey on black, the commonest cell, to pair 0.
  return (bg * 8 + fg) ^ 7;
}

cell_look attr_look(uint8_t attr, colour_depth depth) {
  cell_look l;
  l.blink = (attr & 0x80) != 0;
  if (depth == colour_depth::mono) {
    // The monochrome adapter knows only these few looks.
    if ((attr & 0x77) == 0) {
      l.blank = true;
      l.blink = false;
      return l;
    }
    l.reverse = (attr & 0x77) == 0x70;
    l.underline = (attr & 0x07) == 1;
    l.bold = (attr & 0x08) != 0;
    return l;
  }
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  if (depth == colour_depth::eight) {
    l.bold = (fg & 8) != 0;
    fg &= 7;
  }
  l.fg = ansi_colour(fg);
  l.bg = ansi_colour(bg);
  l.pair = colour_pair(l.fg, l.bg, depth);
  return l;
}

char32_t cell_glyph(char32_t ch, uint8_t attr, colour_depth depth) {
  if (depth == colour_depth::mono && (attr & 0x77) == 0) return U' ';
  if (ch == wide_tail) return covered_glyph;
  return ch == 0 ? U' ' : ch;
}

void fix_wide_glyphs(screen_cell *row, int n, bool cp437_only) {
  // Most rows have nothing to fix: found out in a tight loop first. Below
  // the first second half, wide glyph or (with cp437_only) non-ASCII glyph
  // the loop after would change nothing.
  const char32_t plain_below = cp437_only ? 0x80 : 0x1100;
  int first = 0;
  while (first < n && row[first].glyph != covered_glyph && row[first].glyph < plain_below) ++first;
  for (int i = first; i < n; ++i) {
    char32_t &g = row[i].glyph;
    if (g == covered_glyph) {
      // Its wide glyph, if any, was seen (and kept or replaced) just before.
      if (i == 0 || row[i - 1].glyph < 0x1100 || cells_of(row[i - 1].glyph) != 2) g = U' ';
      continue;
    }
    const bool wide = g >= 0x1100 && cells_of(g) == 2;
    if (wide && (i + 1 >= n || row[i + 1].glyph != covered_glyph)) {
      g = U' ';
    } else if (cp437_only && g >= 0x80 && unicode_to_cp437(g) < 0) {
      g = U'?';
      if (wide) row[++i].glyph = U'?';
    }
  }
}

bool needs_fixing(char32_t g, bool cp437_only) {
  return g == covered_glyph || (cp437_only ? g >= 0x80 : g >= 0x1100 && cells_of(g) == 2);
}

char32_t cell_glyph(uint8_t ch, uint8_t attr, colour_depth depth) {
  return cell_glyph(cp437_code(ch), attr, depth);
}

screen_cell shown_cell(uint8_t ch, uint8_t attr, colour_depth depth) {
  return shown_cell(cp437_code(ch), attr, depth);
}

screen_cell shown_cell(char32_t ch, uint8_t attr, colour_depth depth) {
  if (ch == 0 && attr == 0) return {};
  cell_look l = attr_look(attr, depth);
  screen_cell s;
  s.glyph = cell_glyph(ch, attr, depth);
  s.look.bold = l.bold;
  s.look.underline = l.underline;
  s.look.reverse = l.reverse;
  s.look.blink = l.blink;
  if (depth == colour_depth::sixteen || (depth == colour_depth::eight && l.pair != 0)) {
    s.look.fg = static_cast<int8_t>(l.fg);
    s.look.bg = static_cast<int8_t>(l.bg);
  }
  return s;
}

}  // namespace panel
