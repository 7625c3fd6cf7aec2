// Code page 437 <-> Unicode: the glyphs the terminal draws for each cell
// byte, and the bytes that typed or source-text characters stand for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panel/text.h"

namespace panel {

// Unicode code point of each CP437 byte, with the PC glyphs for 01h-1Fh and
// 7Fh; entry 0 is 0.
extern const char32_t cp437_unicode[256];

// What the screen shows for a CP437 byte: character 0 is a blank.
inline char32_t cp437_glyph(uint8_t ch) { return ch == 0 ? U' ' : cp437_unicode[ch]; }

// The code point a cell holds for a CP437 byte: its glyph, 0 staying 0.
inline char32_t cp437_code(uint8_t ch) { return cp437_unicode[ch]; }

// The CP437 byte for a code point, or -1 when code page 437 lacks it. ASCII
// control characters stand for themselves, and so do the PC glyphs' bytes.
int unicode_to_cp437(char32_t cp);

// The CP437 byte of a cell's code point (as cp437_code made it), '?' when
// code page 437 lacks the character.
uint8_t cp437_byte(char32_t cp);

// Decodes UTF-8 text to CP437; characters CP437 lacks become '?'.
std::string cp437_from_utf8(std::string_view utf8);

// Encodes CP437 text as UTF-8. With glyphs, every byte is drawn as the
// screen shows it (controls as PC glyphs, 0 as a blank); without, ASCII
// controls stay themselves, so line ends survive.
std::string utf8_from_cp437(std::string_view cp437, bool glyphs = false);

// text as it may safely reach a terminal or a page: valid UTF-8 stays,
// control characters (C0 but the line feed, DEL, C1) and bytes that are no
// UTF-8 become '?', so a name cannot carry an escape sequence.
std::string printable_text(std::string_view text);

}  // namespace panel
