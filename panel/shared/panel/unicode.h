// Unicode properties the cells need: how many terminal columns a character
// takes, and the precomposed form of a letter and a combining mark.
#pragma once

#include <cstdint>

namespace panel {

// Terminal columns of a character: 1, 2 for East Asian wide and fullwidth
// characters and emoji, 0 for one that cannot stand in a cell of its own
// (controls, combining and other zero-width marks, unassigned code points).
// The table follows the C library's wcwidth, which terminals use too.
int char_width(char32_t ch);

// The precomposed character for base followed by combining mark, or 0 when
// there is none. Covers the Latin, Greek and Cyrillic letters with their
// accents (the compositions whose result lies in those blocks).
char32_t compose(char32_t base, char32_t mark);

// Cells a character takes in a row: 2 for a wide one, else 1.
int cells_of(char32_t ch);

// UTF-8 text as the characters a field can hold, at most max: marks
// composed with the character before them; broken UTF-8, and a character
// without a cell of its own that composes with nothing, as U+FFFD, so that
// what a field cannot keep shows. Returns the count.
int field_chars_from_utf8(const char *text, char32_t *out, int max);

}  // namespace panel
