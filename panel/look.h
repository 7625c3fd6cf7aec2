// How a cell looks on the terminal: the PC attribute byte as terminal
// colours and attributes for 16 or more colours, for 8, and for monochrome,
// and the glyph drawn for a cell's character. Pure functions, no terminfo.
#pragma once

#include <cstdint>

#include "panel/paint.h"

namespace panel {

enum class colour_depth : uint8_t {
  mono,     // monochrome rules: normal, underline, reverse, invisible
  eight,    // 8 colours: bit 3 is bold
  sixteen,  // 16 or more: bit 3 is the bright colour
};

struct cell_look {
  int fg = 7;  // ANSI colour numbers; 7 on 0 in monochrome
  int bg = 0;
  int pair = 0;  // colour pair holding fg on bg
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool blank = false;  // draw a blank whatever the character
  bool operator==(const cell_look &) const = default;
};

// ANSI colour of PC colour n (0-15): PC blue is 1, ANSI blue is 4.
constexpr int ansi_colour(int pc) {
  constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pc & 7] + (pc & 8);
}

// Colour pairs the depth needs, pair 0 included: the pairs used lie below.
int pair_count(colour_depth depth);

// The pair for ANSI colours fg on bg. With 16 colours pair 0, the
// terminal's own colours, is never used, so every cell has exact colours;
// 8-colour terminals have only 64 pairs, and pair 0 is 7 on 0 there.
int colour_pair(int fg, int bg, colour_depth depth);

cell_look attr_look(uint8_t attr, colour_depth depth);

// The code point drawn for a cell holding code point ch (or code page 437
// byte ch): itself, character 0 as a blank, or a blank where the attribute
// hides it.
char32_t cell_glyph(char32_t ch, uint8_t attr, colour_depth depth);
char32_t cell_glyph(uint8_t ch, uint8_t attr, colour_depth depth);

// The cell as the terminal is to show it. With 8 colours light grey on black
// is the terminal's own colours; character 0 on attribute 0, video memory
// nothing has written, is the terminal's own blank in every depth.
screen_cell shown_cell(char32_t ch, uint8_t attr, colour_depth depth);
screen_cell shown_cell(uint8_t ch, uint8_t attr, colour_depth depth);

// Makes a row of n cells safe to draw: half a wide glyph without its other
// half becomes a blank. With cp437_only (a terminal whose locale is not
// UTF-8) a glyph outside code page 437 is drawn as '?', a wide one as two.
void fix_wide_glyphs(screen_cell *row, int n, bool cp437_only);
// Whether fix_wide_glyphs may change a row holding glyph g: without one
// such glyph it leaves the row as it is.
bool needs_fixing(char32_t g, bool cp437_only);

}  // namespace panel
