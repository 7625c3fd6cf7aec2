// The editing loop and its key table: cursor movement, typing with the
// designer's insert mode, the field markers, opening and closing up cells in
// a field region, the try-out and the quit question.
#include <algorithm>
#include <new>
#include <vector>

#include "designer/designer.h"
#include "panel/cp437.h"
#include "panel/unicode.h"

using namespace panel;

namespace designer {

namespace {

// Down, and Enter after it has gone to the first column: bottom row wraps
// to the top row.
void next_row() {
  if (++state.edit_row > panel_area().bottom) state.edit_row = panel_area().top;
}

// F5: the panel run as its users will see it, without the markers; what
// is typed stays.
void try_out() {
  show_markers(false);
  // The panel's checks run as they will for its users, but Esc always
  // leaves: a skip line without it must not hold the designer.
  const std::vector<uint16_t> skip_before = skip_keys();
  if (std::find(skip_before.begin(), skip_before.end(), PAN_KEY_ESC) == skip_before.end()) {
    try {
      std::vector<uint16_t> with_esc = skip_before;
      with_esc.push_back(PAN_KEY_ESC);
      replace_skip_keys(with_esc);
    } catch (const std::bad_alloc &) {
      pan_error(err_memory, 0, "");
    }
  }
  // Ctrl+Enter (Ctrl+J) ends the trial as it ends a panel in vistrel,
  // rather than typing a line feed, which no panel file holds as text.
  static const uint16_t try_out_keys[] = {PAN_KEY_ESC, PAN_KEY_ENTER, PAN_KEY_CTRL_ENTER, 0};
  pan_resp_keys(try_out_keys);
  // The panel is tried as vistrel runs it: any character is typed.
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_execute("", 1, 0);
  pan_text_encoding(PAN_TEXT_CP437);
  pan_resp_keys(dialog_keys);
  replace_skip_keys(skip_before);
  show_markers(true);
}

// Esc: true when the user answered yes and every panel is gone.
bool quit_question() {
  const uint16_t key = run_dialog(quit_dialog, {.turn = pan_get_key});
  if (key != 'Y' && key != 'y') return false;
  pan_destroy();  // the edited panel
  pan_destroy();  // the desktop; the last panel clears the screen
  return true;
}

}  // namespace

void show_markers(bool on) {
  for (int k = 0; k < table_size(); ++k) set_marked(table_entry(k).row, table_entry(k).col, on);
}

// The library's insert: it stops at the next start cell.
void make_space(int16_t row, int16_t col) { shift_cells_on(row, col, 0); }

namespace {
bool is_start_cell(int16_t row, int16_t col) { return entry_starting_at(row, col) >= 0; }
}  // namespace

void remove_space(int16_t row, int16_t col) {
  if (is_start_cell(row, col)) {
    refuse();
    return;
  }
  // Up to the cell before the next field's start cell; for the last field,
  // the bottom-right cell. A wide character goes whole.
  const bool wide = get_code(cursor_next({row, col})) == wide_tail;
  shift_cells_back(row, col);
  if (wide) shift_cells_back(row, col);
}

// The editing cursor to at.
void place_edit_cursor(pos at) {
  state.edit_row = at.row;
  state.edit_col = at.col;
}

namespace {

// What is left of a wide character whose other half is written over
// becomes a blank.
void break_pair_at(pos at) {
  if (get_code(at) == wide_tail) {
    put_code(cursor_prev(at), U' ');
  } else {
    const pos next = cursor_next(at);
    if (next.row == at.row && get_code(next) == wide_tail) put_code(next, U' ');
  }
}

// The editing cursor off the second cell of a wide character.
void off_tail(bool forward) {
  if (get_code(state.edit_row, state.edit_col) != wide_tail) return;
  place_edit_cursor(forward ? cursor_next({state.edit_row, state.edit_col})
                            : cursor_prev({state.edit_row, state.edit_col}));
}

}  // namespace

// A character beyond code page 437 as typed: a wide one in two cells of the
// row, a combining mark composed with the character before the cursor.
void type_code_at_cursor(char32_t ch) {
  const pos at{state.edit_row, state.edit_col};
  const int width = char_width(ch);
  if (width == 0) {
    const pos before = cursor_prev(at);
    const char32_t composed =
        is_start_cell(before.row, before.col) ? 0 : compose(get_code(before), ch);
    if (composed == 0 || char_width(composed) != 1) {
      refuse();
      return;
    }
    put_code(before, composed);
    return;
  }
  if (width == 1 && unicode_to_cp437(ch) > 0) {
    // A glyph whose byte is a key the loops act on stays refused, as ever.
    const int b = unicode_to_cp437(ch);
    if (b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1B)
      refuse();
    else
      type_at_cursor(static_cast<uint8_t>(b));
    return;
  }
  const pos next = cursor_next(at);
  if (is_start_cell(at.row, at.col) ||
      (width == 2 && (next.row != at.row || is_start_cell(next.row, next.col)))) {
    refuse();
    return;
  }
  if (state.edit_insert) {
    make_space(at.row, at.col);
    if (width == 2) make_space(at.row, at.col);
  }
  break_pair_at(at);
  put_code(at, ch);
  if (width == 2) {
    break_pair_at(next);
    put_code(next, wide_tail);
    place_edit_cursor(next);
  }
  place_edit_cursor(cursor_next({state.edit_row, state.edit_col}));
}

void type_at_cursor(uint8_t ch) {
  // Character 4 looks like a marker; 0 is what a start cell holds; a line
  // feed (Ctrl+J) is the one character a panel file cannot hold as text.
  if (is_start_cell(state.edit_row, state.edit_col) || ch == field_marker || ch == 0 ||
      ch == '\n') {
    refuse();
    return;
  }
  if (state.edit_insert) make_space(state.edit_row, state.edit_col);
  break_pair_at({state.edit_row, state.edit_col});
  // put_char keeps the cell's attribute: text takes the look of its field.
  put_char(state.edit_row, state.edit_col, ch);
  place_edit_cursor(cursor_next({state.edit_row, state.edit_col}));
}

void begin_editing() {
  state.edit_row = panel_area().top;
  state.edit_col = panel_area().left;
  state.edit_insert = false;
  state.panel_background = static_cast<int16_t>(loaded_background());
  show_markers(true);
}

bool edit_step() {
  set_cursor(state.edit_row, state.edit_col);
  // The panel takes any character; the designer's own dialogs stay in code
  // page 437 text.
  pan_text_encoding(PAN_TEXT_UTF8);
  const user_input in = read_input();
  pan_text_encoding(PAN_TEXT_CP437);
  if (in.is_mouse) {
    // A click puts the editing cursor on that cell of the panel.
    const rect a = panel_area();
    if (in.left_press && in.row >= a.top && in.row <= a.bottom && in.col >= a.left &&
        in.col <= a.right) {
      state.edit_row = in.row;
      state.edit_col = in.col;
    }
    return true;
  }
  const uint16_t key = in.key;
  switch (key) {
    case PAN_KEY_RIGHT:
      place_edit_cursor(cursor_next({state.edit_row, state.edit_col}));
      break;
    case PAN_KEY_LEFT:
    case PAN_KEY_BACKSPACE:  // moves only; Delete is the key that removes
      place_edit_cursor(cursor_prev({state.edit_row, state.edit_col}));
      break;
    case PAN_KEY_UP:
      if (--state.edit_row < panel_area().top) state.edit_row = panel_area().bottom;
      break;
    case PAN_KEY_DOWN:
      next_row();
      break;
    case PAN_KEY_ENTER:
    case PAN_KEY_KP_ENTER:
    case PAN_KEY_PASTE_LINE_END:  // pasted lines go onto the rows below
      state.edit_col = panel_area().left;
      next_row();
      break;
    case PAN_KEY_HOME:
      state.edit_col = panel_area().left;
      break;
    case PAN_KEY_END:
      state.edit_col = panel_area().right;
      break;
    case PAN_KEY_INSERT:
      state.edit_insert = !state.edit_insert;
      set_cursor_shape(state.edit_insert ? 1 : 0);
      break;
    case PAN_KEY_DELETE:
      remove_space(state.edit_row, state.edit_col);
      break;
    case PAN_KEY_ESC:
      if (quit_question()) return false;
      break;
    case PAN_KEY_F1:
      show_help();
      break;
    case PAN_KEY_F2:
      move_panel();
      state.edit_row = panel_area().top;
      state.edit_col = panel_area().left;
      break;
    case PAN_KEY_F3:
      save_panel(panel_area().top, panel_area().left, panel_area().bottom, panel_area().right, 0);
      break;
    case PAN_KEY_F4:
      edit_background();
      break;
    case PAN_KEY_F5:
      try_out();
      break;
    case PAN_KEY_F6:
      new_field(state.edit_row, state.edit_col);
      break;
    case PAN_KEY_F7:
      edit_field(state.edit_row, state.edit_col);
      break;
    case PAN_KEY_F8:
      delete_field(state.edit_row, state.edit_col);
      break;
    case PAN_KEY_F9:
      size_panel();
      state.edit_row = panel_area().bottom;
      state.edit_col = panel_area().right;
      break;
    case PAN_KEY_SHIFT_F11:
      type_at_cursor(static_cast<uint8_t>(drawing_sets[state.current_set][10]));
      break;
    case PAN_KEY_CHAR:
      type_code_at_cursor(pan_key_char());
      break;
    default:
      if (key >= PAN_KEY_SHIFT_F1 && key <= PAN_KEY_SHIFT_F10 && (key & 0xFF) == 0)
        type_at_cursor(
            static_cast<uint8_t>(drawing_sets[state.current_set][(key - PAN_KEY_SHIFT_F1) >> 8]));
      else if ((key & 0xFF) != 0)
        type_at_cursor(static_cast<uint8_t>(key & 0xFF));
      else
        refuse();  // F10, F11, F12, Alt+letter, PgUp, PgDn
      break;
  }
  off_tail(key == PAN_KEY_RIGHT);
  // Dialogs and the try-out leave the input engine's overtype shape; the
  // designer's mode goes on.
  set_cursor_shape(state.edit_insert ? 1 : 0);
  return true;
}

int edit_loop() {
  while (edit_step()) {
  }
  return 0;
}

}  // namespace designer
