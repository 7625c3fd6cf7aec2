// What the designer reaches beyond pan.h, and no more: the screen's cells,
// the active panel's rectangle and field table with the edits that keep it
// in reading order (entry 0 on the top-left cell, one start cell per
// entry), the cursor, positions, the input engine's insert mode, and the
// panel's check rules as text. The library's own state stays behind
// panel/internal.h, which includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/pan.h"

namespace panel {

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;
constexpr int max_fields = 500;
constexpr int max_tags = 25;
constexpr int line_size = 82;  // 81 characters and the terminator

struct field_entry {
  char name[9];
  char attr_letters[9];
  int16_t protected_;  // "protected" is a keyword in C++
  int16_t grouped;  // a save has given it a tag line (designer)
  int16_t row;
  int16_t col;
};

struct tag_entry {
  char symbol;
  int16_t protected_;
  uint8_t attr;
  char attr_letters[9];
  char names[80];
};

// Error numbers raised by the library.
enum : int {
  err_video = 1,
  err_first_tag = 2,
  err_tag_table_full = 3,
  err_bad_name = 4,
  err_bad_attr = 5,
  err_not_found = 6,
  err_memory = 7,
  err_too_many_fields = 8,
  err_bad_symbol = 9,
  err_not_active = 10,
  err_undefined_field = 11,
  err_duration = 12,
  err_empty = 13,
  err_background = 14,
  err_size = 15,
  err_abort = 16,
  err_name_too_long = 17,
  err_null_argument = 18,
  err_not_started = 19,
  err_encoding = 20,  // invalid or unmappable UTF-8 in a definition
  err_check_line_long = 21,
  err_bad_rule = 22,
  err_bad_check_number = 23,
  err_bad_pattern = 24,
  err_check_no_field = 25,
  err_bad_skip_key = 26,
};

// A cell's place on the screen, and a rectangle of cells (corners included).
struct pos {
  int16_t row;
  int16_t col;
};
struct rect {
  int16_t top, left, bottom, right;
};

// Copies src into dst of size bytes, cut to fit and always terminated.
void copy_bounded(char *dst, std::size_t size, const char *src);

// Cell access; callers pass positions inside the screen. A wide character
// takes its cell and the next, which holds wide_tail.
constexpr char32_t wide_tail = 0x110000;  // past the last code point
// The character as a code point: put_code stores C0 controls and 7Fh as
// their PC glyphs, so a cell never holds a control character.
void put_code_cell(int row, int col, char32_t ch, uint8_t attr);
void put_code(int row, int col, char32_t ch);
char32_t get_code(int row, int col);
inline void put_code_cell(pos at, char32_t ch, uint8_t attr) {
  put_code_cell(at.row, at.col, ch, attr);
}
inline void put_code(pos at, char32_t ch) { put_code(at.row, at.col, ch); }
inline char32_t get_code(pos at) { return get_code(at.row, at.col); }
// The character as a code page 437 byte: put_* map the byte to its glyph,
// get_char gives the glyph's byte, '?' for a character code page 437 lacks
// (and for a wide character's second cell), 0 only for character 0.
void put_cell(int row, int col, uint8_t ch, uint8_t attr);
void put_char(int row, int col, uint8_t ch);
uint8_t get_char(int row, int col);
uint8_t get_attr(int row, int col);
inline void put_cell(pos at, uint8_t ch, uint8_t attr) { put_cell(at.row, at.col, ch, attr); }
inline void put_char(pos at, uint8_t ch) { put_char(at.row, at.col, ch); }
inline uint8_t get_char(pos at) { return get_char(at.row, at.col); }
inline uint8_t get_attr(pos at) { return get_attr(at.row, at.col); }
// Start-cell markers: the designer marks its panel's start cells, which keep
// character 0, and the display draws marker_glyph over them.
constexpr uint8_t marker_glyph = 4;  // the diamond of code page 437
void set_marked(int row, int col, bool on);
void set_cursor(int row, int col);  // a negative row or column hides it
void set_cursor_shape(int shape);

// Positions and fields.
// The cell after or before at, row by row through the active panel, round
// from its bottom-right to its top-left.
pos cursor_next(pos at);
pos cursor_prev(pos at);
int compare_pos(int row1, int col1, int row2, int col2);
int field_at(int row, int col);
inline int field_at(pos at) { return field_at(at.row, at.col); }
int field_subscript(int k);
int find_field(const char *name, int subscript);

// pan_sound's frequency (Hz) and duration (hundredths of a second) for the
// click that refuses a key, and for pan_execute's opening sound.
constexpr int click_hertz = 100, click_hundredths = 0;
constexpr int opening_hertz = 500, opening_hundredths = 10;

// The active panel's rectangle.
rect panel_area();
// What the definition loaded last said: its background line's colour (0
// without one), and whether it was UTF-8.
int loaded_background();
bool loaded_utf8();
// The input engine's insert mode, which the designer's name field shares.
bool input_insert_mode();
void set_input_insert_mode(bool on);
// Before pan_init: Ctrl+C and Ctrl+\ arrive as key instead of ending the
// program (0 gives them back to the terminal).
void set_interrupt_key(uint16_t key);

// One thing the user did: a key, or a mouse event; left_press tells a press
// of the left button at (row, col) from the rest.
struct user_input {
  uint16_t key;
  bool is_mouse;
  bool left_press;
  int16_t row, col;
};
// What pan_get_key waits for, mouse events included.
user_input read_input();

// Code page 437 definition text as UTF-8 with the mark, which the loader
// reads back as the same bytes.
std::string definition_to_utf8(std::string_view cp437);

// The active panel's check rules, in order, as the designer shows and saves
// them: the field each belongs to, the field a "same" rule names (-1 for any
// other rule) and, for any other rule, its text after the field's name.
struct rule_text {
  int field;
  int other;
  std::string text;
};
std::vector<rule_text> panel_rules();
// The field as vistrel -p names it: NAME, NAME_2 for a second field of it.
std::string print_name(int k);
// Rules that went with fields the designer removed, not yet forgotten.
int rules_dropped();
// Forgets every rule of a field for which gone is true, or naming one, and
// the count of dropped ones.
void forget_rules(const std::function<bool(int)> &gone);
// The skip keys (Esc alone unless set), and whether a skip line or
// pan_skip_keys set them. replace_skip_keys changes them for a while on a
// panel with checks, not what a save writes.
std::vector<uint16_t> skip_keys();
bool skip_keys_given();
void replace_skip_keys(const std::vector<uint16_t> &keys);
// 0 when rule (a check line's text after the name) is a rule for field k of
// the panel the active one covers, else the error number it would raise.
int covered_rule_error(int k, std::string_view rule);
// Field k's rules replaced by these, which covered_rule_error accepted, in
// the place of its first one among the others.
void replace_rules(int k, const std::vector<std::string> &rules);

// Entries of the active panel's table, in reading order of their start
// cells; entry 0 starts at the top-left cell of the panel.
int table_size();
const field_entry &table_entry(int k);
// The entry whose start cell is (row, col), or -1.
int entry_starting_at(int row, int col);

// Adds an entry starting at (row, col) in its reading-order place: a copy of
// the entry of the field the cell lies in, unnamed; the cell becomes its
// start cell, holding marker in that field's start-cell attribute. -1, with
// nothing changed, when the table is full or the cell is a start cell or
// right behind one (a field of no cells); else the new entry's index.
int insert_entry(int16_t row, int16_t col, uint8_t marker);
// Removes the entry starting at (row, col): its start cell becomes a blank
// in the attribute of the cell before it, the last of the field before.
// False, with nothing changed, when no entry starts there or it is entry 0.
bool remove_entry_at(int16_t row, int16_t col);
// The name (bounded, cut to 8 characters) of entry k, and whether a save has
// given it a tag line yet.
void set_entry_name(int k, const char *name);
void set_entry_grouped(int k, int16_t grouped);

// The last cell of field k: the cell before the next field's start cell,
// for the last field the bottom-right cell of the panel.
pos last_cell_of(int k);

// Opens a blank at (row, col): the characters from there up to the next
// cell holding stop (0: a start cell) move one cell on, the last of them
// dropped.
void shift_cells_on(int16_t row, int16_t col, uint8_t stop);
// Closes up (row, col): the characters after it up to the last cell of its
// field move one cell back over it, and that last cell becomes a blank.
void shift_cells_back(int16_t row, int16_t col);

}  // namespace panel
