// Library state and internal operations, for the library's own files (the
// designer reaches what it needs through panel/table.h, which this header
// includes). Kept in a namespace so that programs linking the library never
// meet these names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "panel/display.h"
#include "panel/pan.h"
#include "panel/table.h"
#include "panel/text.h"
#include "panel/unicode.h"

namespace panel {

struct panel_checks;

// Indexed by error number; 0, no error, has the empty text. error_count is
// the table's length, so a text added at the end is reported at once.
extern const char *const error_texts[];
extern const int error_count;

// When set, pan_error calls it first; a harness that must survive fatal
// errors (a fuzzer telling a rejected definition from a crash) throws from it.
extern void (*error_hook)(int number, int line, const char *detail);

// Video memory: 80 x 25 cells, each a Unicode character and a PC attribute
// byte. Code page 437 text is held as its glyphs (byte 01h as U+263A), so
// every byte comes back as it went in; character 0 marks a start cell. A wide
// character takes its cell and the next, which holds wide_tail. The display
// shows what is here; nothing else knows of a terminal.
struct video_cell {
  char32_t ch;
  uint8_t attr;
  bool operator==(const video_cell &) const = default;
};
extern video_cell *video_base;

// The response keys in force when a program has set none.
extern const uint16_t default_resp_keys[29];

// The active panel: what pan_activate sets up, a push saves whole and a pop
// gives back whole.
struct active_panel {
  field_entry *table = nullptr;  // entry 0 is the panel's top-left start cell
  int16_t count = 0;
  int16_t capacity = 0;  // the entries table has room for, zeroed past count
  rect area{};
  void (*idle)() = nullptr;  // pan_idle_func's function, run while waiting for a key
  // Names the panel, 0 with none; a loop that runs a panel (pan_execute,
  // pan_lexec) checks it after every key, since an idle function may have
  // destroyed the panel or activated another.
  uint32_t id = 0;
  // The panel's field checks and skip keys (panel/checks.h); null for none.
  panel_checks *checks = nullptr;
};

// A cell a covering panel hides, with its start-cell mark.
struct saved_cell {
  video_cell cell;
  uint8_t mark;
};

// One covered panel on the stack, and the screen cells its cover hides.
struct panel_frame {
  active_panel saved;
  panel_frame *prev;
  saved_cell *saved_cells;
};

// The hardware cursor as the display shows it: row 25 hides it.
struct cursor_state {
  int16_t row;
  int16_t col;
  int16_t shape;  // 0 overtype, 1 insert
};

// The panel file pan_activate is reading: a loader error adds a line
// naming it and the line it had reached. path is null outside such a load.
struct load_position {
  const char *path;
  int line;          // 1 for the first line
  const char *text;  // that line as read, or null at the end of the file
};

// Everything the library remembers between calls, so that a reset is one
// assignment. Video memory stays apart (video_base): every cell access
// goes through it.
struct library_state {
  active_panel active;
  int16_t depth = 0;                 // panels on the screen, the active one included
  panel_frame *stack_top = nullptr;  // the panel the active one covers
  bool started = false;              // pan_init has opened the display
  int16_t colour_adapter = 0;        // the display shows colours
  // When not 0 before pan_init, the terminal's interrupt and quit characters
  // (Ctrl+C, Ctrl+\) arrive as this key instead of raising SIGINT or SIGQUIT
  // (the designer's quit question).
  uint16_t interrupt_key = 0;
  const uint16_t *resp_keys = default_resp_keys;  // the response-key list in force
  int16_t insert_mode = 0;
  // pan_line_editing: pan_execute takes the editing keys of readline.
  bool line_editing = false;
  // pan_resize_key: a resize ends the wait for a key as PAN_KEY_RESIZE.
  bool resize_key = false;
  int error_status = 1;  // pan_error_status: how pan_error ends the program
  cursor_state cursor{};
  const char *read_pos = nullptr;  // where pan_activate reads a string definition
  load_position loading{};
  // Whether the definition pan_activate read last was UTF-8 (the designer
  // saves such a panel in UTF-8 again).
  int16_t loaded_utf8 = 0;
  // Its background line's colour (0 without one), also where a monochrome
  // display paints without it: the designer saves what the file said.
  int16_t loaded_background = 0;
  // Set while a UTF-8 definition is read: error details, taken from its
  // converted lines, are reported in UTF-8 again.
  bool reading_utf8 = false;
  // pan_text_encoding: strings crossing pan.h are UTF-8, not code page 437.
  bool text_utf8 = false;
  char32_t key_char = 0;  // the character of the last PAN_KEY_CHAR read
  // Public calls under way that change the screen (shown_on_return).
  int screen_calls = 0;
  // The first cell of a running list's bar, in the panel bar_panel names:
  // the hidden cursor stands there, where screen readers look, and a small
  // terminal keeps it in sight.
  pos bar{-1, -1};
  uint32_t bar_panel = 0;
};
extern library_state lib;

// Held by every public call that changes the screen: when the outermost one
// returns, the terminal shows video memory, as the PC's screen showed what
// was painted at once (a busy panel, a progress field, a dialog gone), not
// only at the next wait. Calls made inside it leave that to the outermost.
class shown_on_return {
 public:
  shown_on_return() { ++lib.screen_calls; }
  ~shown_on_return();
  shown_on_return(const shown_on_return &) = delete;
  shown_on_return &operator=(const shown_on_return &) = delete;
};

// One thing the user did: a key, or a mouse event (a click, the wheel).
struct input_event {
  uint16_t key;
  bool is_mouse;
  mouse_report mouse;
};
// What pan_get_key waits for, mouse events included (the idle function runs
// the same way); the input loop, the list loop and the designer read this.
// call names the public call that waits, for error 19 before pan_init.
input_event get_input(const char *call = "pan_get_key");

// Error 18 naming the call and the argument when p is null.
inline void require(const void *p, const char *call_and_argument) {
  if (p == nullptr) pan_error(err_null_argument, 0, call_and_argument);
}

// Start-cell markers, drawn over a cell, never stored in it: the designer
// marks its panel's start cells (which keep character 0) and the display
// draws marker_glyph there. A panel painted over a cell (fill_window)
// clears its mark; the panel stack saves and gives it back with the cell.
extern uint8_t cell_marks[screen_rows * screen_cols];
bool is_marked(int row, int col);
// The character the display draws for a cell: its own, or the marker.
inline uint8_t shown_char(int row, int col) {
  return cell_marks[row * screen_cols + col] != 0 ? marker_glyph : get_char(row, col);
}
// The same as a code point.
char32_t shown_code(int row, int col);
void clear_screen();
void fill_window(int top, int left, int bottom, int right, uint8_t attr);

// Loader.
void parse_tag(const char *line, tag_entry *table, int background);
int find_tag(char ch, const tag_entry *table);
void add_field(tag_entry &tag, int row, int col);
// Room in the active panel's table for n entries (at most max_fields);
// error 7 when there is no memory for it.
void reserve_fields(int n);
// Reads the word at or after pos into word (line_size bytes); returns the
// position of the blank or terminator that ended it.
int next_token(const char *line, int pos, char *word);
// Expands tabs in place; line has line_size bytes and stays terminated.
void expand_tabs(char *line);
// Panel attribute for background b: the rectangle's blanks and start cells.
uint8_t panel_attr(int background);

// UTF-8 definitions: text that begins with the byte-order mark, or without
// it, text that is valid UTF-8 as a whole, holds a multibyte character and
// would load (code page 437 art, such as C9 CD for a double corner, never
// is valid UTF-8).
bool is_utf8_definition(std::string_view text);
// A UTF-8 definition ready for the loader: the mark dropped, combining
// marks composed with the letter before them; error 20 naming the line and
// character of broken UTF-8 or of a character that has no cell of its own.
std::string prepare_utf8_definition(std::string_view text);
// definition_to_utf8 (table.h) writes control bytes other than tab, CR and
// LF as their PC glyphs, so that every byte maps back to itself.

// Panel stack.
// Whether the panel of that id is on the screen: active or covered.
bool panel_on_screen(uint32_t id);
void push_panel();
void save_under();
void restore_under();
void pop_panel();

// Positions and fields.
// Whether key is in the response-key list in force.
bool is_response_key(uint16_t key);
// The first cell of the unprotected field after or before the one at at
// (at itself when there is none); of the first one (0, 0 when none is).
pos next_field(pos at);
pos prev_field(pos at);
pos first_field();
void delete_char(int16_t row, int16_t col);
void clear_to_end(int16_t row, int16_t col);


// Masked fields (letter M): the cells drawn as masked_glyph instead of their
// character, over every panel the screen shows; false when none is.
using cell_mask = std::array<bool, screen_rows * screen_cols>;
constexpr uint8_t masked_glyph = '*';
bool find_masked_cells(cell_mask &mask);
bool is_masked_panel(const active_panel &p);
// Field text as code points. A field run is the cells from a position to
// the end of its field; laying characters out over it puts a wide character
// into two cells of one row (a blank first where a row has one cell left),
// drops what does not fit and blanks the rest. Returns the characters placed.
struct field_run {
  pos cells[screen_rows * screen_cols];
  int n;
};
void run_from(pos at, field_run &run);
int lay_out(const field_run &run, const char32_t *chars, int count);

// List panels: the definition pan_lact activates for a list, built from its
// place, height, width, border, background and item letters.
std::string list_definition(const pan_list &list);

}  // namespace panel
