// The field input engine: the input loop with its key actions and response
// keys, and the position and field look-ups the rest of the library and the
// designer share. Field contents live only in the screen cells.
#include <cstring>

#include "panel/cp437.h"
#include "panel/checks.h"
#include "panel/display.h"
#include "panel/internal.h"
#include "panel/table.h"
#include "panel/unicode.h"

namespace panel {

namespace {
// Shift+F1 to Shift+F10 have consecutive scan codes.
constexpr uint16_t shift_f(int n) {
  return static_cast<uint16_t>(PAN_KEY_SHIFT_F1 + (n - 1) * 0x100);
}
}  // namespace

// Every function key, plain and shifted, the paging keys, Esc and Ctrl+Enter.
// clang-format off
const uint16_t default_resp_keys[29] = {
    PAN_KEY_F1, PAN_KEY_F2, PAN_KEY_F3, PAN_KEY_F4, PAN_KEY_F5, PAN_KEY_F6,
    PAN_KEY_F7, PAN_KEY_F8, PAN_KEY_F9, PAN_KEY_F10, PAN_KEY_F11, PAN_KEY_F12,
    shift_f(1), shift_f(2), shift_f(3), shift_f(4), shift_f(5), shift_f(6),
    shift_f(7), shift_f(8), shift_f(9), shift_f(10), PAN_KEY_SHIFT_F11, PAN_KEY_SHIFT_F12,
    PAN_KEY_PGUP, PAN_KEY_PGDN, PAN_KEY_ESC, PAN_KEY_CTRL_ENTER, 0,
};
// clang-format on
static_assert(shift_f(10) == PAN_KEY_SHIFT_F10);

namespace {

// The first cell of field k: its start cell stepped once.
pos first_cell_of(int k) { return cursor_next({lib.active.table[k].row, lib.active.table[k].col}); }

// The click takes no time, so it rings without the refresh a sound's wait
// begins with: a paste refused key by key would repaint once a key.
void refuse() {
  static_assert(click_hundredths == 0 && click_hertz >= 19);
  display_bell();
}

// A click on a cell of an unprotected field moves the cursor there; any
// other mouse event, or a click elsewhere, leaves it at at.
pos click_to_cell(const mouse_report &m, pos at) {
  if (m.type != mouse_report::kind::press || m.button != 0) return at;
  if (m.row < lib.active.area.top || m.row > lib.active.area.bottom ||
      m.col < lib.active.area.left || m.col > lib.active.area.right)
    return at;
  if (get_char(m.row, m.col) == 0 || lib.active.table[field_at(m.row, m.col)].protected_ != 0)
    return at;
  // The second cell of a wide character belongs to the character.
  if (get_code(m.row, m.col) == wide_tail) return cursor_prev({m.row, m.col});
  return {m.row, m.col};
}

// The cursor never stands on the second cell of a wide character: it goes
// on past it, or back to the character.
pos off_tail(pos at, bool forward) {
  if (get_code(at) != wide_tail) return at;
  return forward ? cursor_next(at) : cursor_prev(at);
}

field_run scratch_run;
char32_t scratch_chars[screen_rows * screen_cols + 1];

// The characters of a run, the second cells of wide ones skipped.
int chars_of(const field_run &run, char32_t *out) {
  int n = 0;
  for (int i = 0; i < run.n; ++i) {
    char32_t ch = get_code(run.cells[i]);
    if (ch != wide_tail) out[n++] = ch;
  }
  return n;
}

// Whether a character of width w typed at the start of run finds room;
// the run index after it, when it does.
bool room_for(const field_run &run, int w, int &after) {
  if (w == 1) {
    after = 1;
    return run.n >= 1;
  }
  if (run.n >= 2 && run.cells[1].row == run.cells[0].row) {
    after = 2;
    return true;
  }
  after = 3;
  return run.n >= 3 && run.cells[2].row == run.cells[1].row;
}

// A combining mark typed after a letter makes the letter's precomposed form;
// before is the cell the letter stands in, which must be of field k.
void compose_before(pos before, char32_t mark, int k) {
  const char32_t base = get_code(before);
  const char32_t composed = base == 0 || field_at(before) != k ? 0 : compose(base, mark);
  if (composed == 0 || char_width(composed) != 1) {
    refuse();
    return;
  }
  put_code(before, composed);
}

}  // namespace

pos cursor_next(pos at) {
  ++at.col;
  if (at.col > lib.active.area.right) {
    at.col = lib.active.area.left;
    ++at.row;
    if (at.row > lib.active.area.bottom) at.row = lib.active.area.top;
  }
  return at;
}

pos cursor_prev(pos at) {
  --at.col;
  if (at.col < lib.active.area.left) {
    at.col = lib.active.area.right;
    --at.row;
    if (at.row < lib.active.area.top) at.row = lib.active.area.bottom;
  }
  return at;
}

bool is_response_key(uint16_t key) {
  for (const uint16_t *k = lib.resp_keys; *k != 0; ++k)
    if (*k == key) return true;
  return false;
}

int compare_pos(int row1, int col1, int row2, int col2) {
  if (row1 != row2) return row1 > row2 ? 1 : -1;
  if (col1 != col2) return col1 > col2 ? 1 : -1;
  return 0;
}

int field_at(int row, int col) {
  for (int k = lib.active.count - 1; k >= 0; --k) {
    const field_entry &f = lib.active.table[k];
    if (f.row < row || (f.row == row && f.col < col)) return k;
  }
  return 0;
}

int field_subscript(int k) {
  int sub = 1;
  for (int i = 0; i < k; ++i)
    if (names_equal(lib.active.table[i].name, lib.active.table[k].name)) ++sub;
  return sub;
}

int find_field(const char *name, int subscript) {
  // Subscripts count from 1; anything less names no field.
  if (subscript < 1) return -1;
  for (int k = 0; k < lib.active.count; ++k) {
    if (!names_equal(lib.active.table[k].name, name)) continue;
    if (--subscript == 0) return k;
  }
  return -1;
}

pos next_field(pos at) {
  int a = field_at(at) + 1;
  for (int i = 0; i < lib.active.count; ++i) {
    int k = (a + i) % lib.active.count;
    if (lib.active.table[k].protected_ == 0) return first_cell_of(k);
  }
  return at;
}

pos prev_field(pos at) {
  int a = field_at(at) - 1;
  if (a < 0) a = lib.active.count - 1;
  for (int i = 0; i < lib.active.count; ++i) {
    int k = a - i;
    if (k < 0) k += lib.active.count;
    if (lib.active.table[k].protected_ == 0) return first_cell_of(k);
  }
  return at;
}

pos first_field() {
  for (int k = 0; k < lib.active.count; ++k)
    if (lib.active.table[k].protected_ == 0) return first_cell_of(k);
  return {0, 0};
}

void delete_char(int16_t row, int16_t col) {
  int k = field_at(row, col);
  if (lib.active.table[k].protected_ != 0 || get_char(row, col) == 0) {
    refuse();
    return;
  }
  // The characters behind move up, a wide one as one character.
  run_from({row, col}, scratch_run);
  const int n = chars_of(scratch_run, scratch_chars);
  lay_out(scratch_run, scratch_chars + 1, n - 1);
}

void run_from(pos at, field_run &run) {
  run.n = 0;
  for (; get_code(at) != 0 && run.n < screen_rows * screen_cols; at = cursor_next(at))
    run.cells[run.n++] = at;
}

int cells_of(char32_t ch) { return ch >= 0x1100 && char_width(ch) == 2 ? 2 : 1; }

int lay_out(const field_run &run, const char32_t *chars, int count) {
  int i = 0, placed = 0;
  for (; placed < count && i < run.n; ++placed) {
    const char32_t ch = chars[placed];
    if (cells_of(ch) == 1) {
      put_code(run.cells[i++], ch);
      continue;
    }
    if (i + 1 < run.n && run.cells[i + 1].row != run.cells[i].row) put_code(run.cells[i++], U' ');
    if (i + 1 >= run.n) break;
    put_code(run.cells[i++], ch);
    put_code(run.cells[i++], wide_tail);
  }
  for (; i < run.n; ++i) put_code(run.cells[i], U' ');
  return placed;
}

int field_chars_from_utf8(const char *text, char32_t *out, int max) {
  std::string_view rest = text;
  int n = 0;
  while (!rest.empty() && n < max) {
    char32_t cp = 0;
    std::size_t broken = 0;
    int length = decode_utf8_char(rest, cp, &broken);
    if (length == 0) {
      out[n++] = U'\uFFFD';
      rest.remove_prefix(broken);
      continue;
    }
    rest.remove_prefix(static_cast<std::size_t>(length));
    if (cp < 0x20 || cp == 0x7F) {
      out[n++] = cp;  // code page 437 shows these as glyphs
    } else if (char_width(cp) != 0) {
      out[n++] = cp;
    } else if (n > 0 && compose(out[n - 1], cp) != 0) {
      out[n - 1] = compose(out[n - 1], cp);
    } else {
      // No cell of its own (zero-width, C1 control, a mark with no
      // precomposed form): shown as lost, never dropped without a trace.
      out[n++] = U'\uFFFD';
    }
  }
  return n;
}

void clear_to_end(int16_t row, int16_t col) {
  int k = field_at(row, col);
  if (lib.active.table[k].protected_ != 0 || get_char(row, col) == 0) {
    refuse();
    return;
  }
  for (pos at{row, col}; get_char(at) != 0; at = cursor_next(at)) put_char(at, ' ');
}

namespace {

// The characters of scratch_run as they stand once ch (of width w) is typed
// at its start: put in front in insert mode, over the cells it needs when
// overtyping (what is left of a wide character it covers half becomes a
// blank). n is their count.
const char32_t *text_with(char32_t ch, int w, int &n) {
  n = chars_of(scratch_run, scratch_chars + 1);
  char32_t *text = scratch_chars + 1;
  if (lib.insert_mode == 0) {
    int taken = 0, covered = 0;
    while (covered < n && taken < w) taken += cells_of(text[covered++]);
    text += covered;
    n -= covered;
    for (; taken > w; --taken) *--text = U' ', ++n;
  }
  *--text = ch;
  ++n;
  return text;
}

// How many of chars lay_out places in run.
int fitting(const field_run &run, const char32_t *chars, int count) {
  int i = 0, placed = 0;
  for (; placed < count && i < run.n; ++placed) {
    if (cells_of(chars[placed]) == 1) {
      ++i;
      continue;
    }
    if (i + 1 < run.n && run.cells[i + 1].row != run.cells[i].row) ++i;
    if (i + 1 >= run.n) break;
    i += 2;
  }
  return placed;
}

// A typed character goes into an unprotected field's cell (in insert mode
// the rest of the field moves on first); the cursor steps on, into the next
// field past the last cell. Anywhere else it is refused.
pos type_char(pos at, char32_t ch) {
  const int k = field_at(at);
  if (lib.active.table[k].protected_ != 0 || get_code(at) == 0 || ch == 0 || refuses_char(k, ch)) {
    refuse();
    return at;
  }
  const int w = char_width(ch);
  if (w == 0) {
    // Only a combining mark has a use here; controls never reach this.
    compose_before(cursor_prev(at), ch, k);
    return at;
  }
  run_from(at, scratch_run);
  int after = 0;
  if (!room_for(scratch_run, w, after)) {
    refuse();
    return at;
  }
  int n = 0;
  const char32_t *text = text_with(ch, w, n);
  lay_out(scratch_run, text, n);
  at = after < scratch_run.n ? scratch_run.cells[after] : cursor_next(scratch_run.cells[after - 1]);
  return get_code(at) == 0 ? next_field(at) : at;
}

// Line editing (pan_line_editing). After a character typed into a field's
// last cell the cursor stands past the field's end: it is shown on that cell,
// and there is nothing under it to type over or delete.
struct edit_cursor {
  pos at;
  bool past_end = false;
};

constexpr uint16_t ctrl(char letter) { return static_cast<uint16_t>(letter & 0x1F); }

// Just after the text of field k: after its last non-blank, its first cell
// when it is blank, past its end when its last cell holds a character (on
// the character: a wide one's first cell).
edit_cursor end_of_text(int k) {
  const pos first = first_cell_of(k);
  if (get_code(first) == 0) return {first};  // a field without cells
  const pos last = last_cell_of(k);
  if (get_code(last) == wide_tail) return {cursor_prev(last), true};
  if (get_code(last) != U' ') return {last, true};
  pos end = first;
  for (pos at = first; get_code(at) != 0; at = cursor_next(at))
    if (get_code(at) != U' ') end = cursor_next(at);
  return {end};
}

// Where a move into another field lands: after the text of an unprotected
// field, so that typing adds to a value instead of overwriting its start.
edit_cursor enter_field(pos at) {
  const int k = field_at(at);
  if (lib.active.table[k].protected_ != 0 || get_char(at) == 0) return {at};
  return end_of_text(k);
}

// A character under line editing: the field's last cell keeps the cursor,
// and insert mode refuses what would push a character out. A wide one takes
// two cells or is refused; a combining mark joins the character before the
// cursor, past the end too.
void type_in_line(edit_cursor &c, int k, char32_t ch) {
  if (refuses_char(k, ch)) {
    refuse();
    return;
  }
  const int w = char_width(ch);
  if (w == 0) {
    compose_before(c.past_end ? c.at : cursor_prev(c.at), ch, k);
    return;
  }
  if (c.past_end) {
    refuse();
    return;
  }
  run_from(c.at, scratch_run);
  int after = 0;
  int n = 0;
  const char32_t *text = room_for(scratch_run, w, after) ? text_with(ch, w, n) : nullptr;
  int kept = n;
  while (text != nullptr && kept > 0 && text[kept - 1] == U' ') --kept;
  if (text == nullptr || fitting(scratch_run, text, kept) < kept) {
    refuse();
    return;
  }
  lay_out(scratch_run, text, n);
  if (after < scratch_run.n) {
    c.at = scratch_run.cells[after];
  } else {
    c.at = scratch_run.cells[after - w];  // on the character just typed
    c.past_end = true;
  }
}

// Acts on a key under line editing; false for the keys that keep their
// plain action (the arrows, Insert, keys without a character).
bool line_edit(uint16_t key, edit_cursor &c) {
  const int k = field_at(c.at);
  const bool in_protected = lib.active.table[k].protected_ != 0;
  const bool editable = !in_protected && get_char(c.at) != 0;
  switch (key) {
    case PAN_KEY_BACKSPACE: {
      pos before = cursor_prev(c.at);
      if (!editable || (!c.past_end && get_code(before) == 0)) {
        refuse();  // nothing before the cursor in this field
      } else if (c.past_end) {
        delete_char(c.at.row, c.at.col);
        c.past_end = false;
      } else {
        // A wide character goes whole, from its first cell.
        if (get_code(before) == wide_tail) before = cursor_prev(before);
        delete_char(before.row, before.col);
        c.at = before;
      }
      return true;
    }
    case ctrl('U'):
      if (!editable) {
        refuse();
        return true;
      }
      c = {first_cell_of(k)};
      for (pos at = c.at; get_char(at) != 0; at = cursor_next(at)) put_char(at, ' ');
      return true;
    case ctrl('K'):
    case PAN_KEY_CTRL_END:
      if (!editable)
        refuse();
      else if (!c.past_end)
        clear_to_end(c.at.row, c.at.col);
      return true;
    case ctrl('A'):
    case PAN_KEY_HOME:
    case ctrl('E'):
    case PAN_KEY_END:
      if (in_protected)
        refuse();
      else
        c = key == ctrl('A') || key == PAN_KEY_HOME ? edit_cursor{first_cell_of(k)}
                                                    : end_of_text(k);
      return true;
    case PAN_KEY_DELETE:
      if (c.past_end)
        refuse();
      else
        delete_char(c.at.row, c.at.col);
      return true;
    case PAN_KEY_LEFT:
      if (!c.past_end) return false;
      c.past_end = false;  // onto the last cell, where the cursor is shown
      return true;
    case PAN_KEY_TAB:
    case PAN_KEY_KP_ENTER:
    case PAN_KEY_PASTE_LINE_END:
      c = enter_field(next_field(c.at));
      return true;
    case PAN_KEY_ENTER:
      c = enter_field(next_field({c.at.row, lib.active.area.right}));
      return true;
    case PAN_KEY_SHIFT_TAB:
      c = enter_field(prev_field(c.at));
      return true;
    default:
      break;
  }
  const auto b = static_cast<uint8_t>(key & 0xFF);
  if (b == 0 && key != PAN_KEY_CHAR) return false;
  // Control characters are keys, never text.
  if (!editable || ((key >> 8) == 0 && b < 0x20))
    refuse();
  else
    type_in_line(c, k, key == PAN_KEY_CHAR ? lib.key_char : cp437_code(b));
  return true;
}

// A response key ends the loop: insert mode off, the cursor hidden, and
// where it was reported in the public variables.
void report_leaving(pos at) {
  lib.insert_mode = 0;
  set_cursor_shape(0);
  set_cursor(-1, -1);
  pan_col = at.col;
  pan_row = at.row;
  int k = field_at(at);
  std::memcpy(pan_field_name, lib.active.table[k].name, sizeof pan_field_name);
  pan_field_name[8] = '\0';
  pan_field_sub = static_cast<int16_t>(field_subscript(k));
}

}  // namespace

}  // namespace panel

using namespace panel;

extern "C" {

int16_t pan_row = 0;
int16_t pan_col = 0;
char pan_field_name[9] = "";
int16_t pan_field_sub = 0;

void pan_line_editing(int on) { lib.line_editing = on != 0; }

void pan_resize_key(int on) { lib.resize_key = on != 0; }

void pan_resp_keys(const uint16_t *keys) {
  lib.resp_keys = keys != nullptr ? keys : default_resp_keys;
}

uint16_t pan_execute(const char *name, int subscript, int sound) {
  require(name, "pan_execute: name");
  // What the keys did shows at each wait; the cursor hidden at the end shows
  // when the loop returns.
  const shown_on_return on_return;
  // Without an active panel there is no field table to walk.
  if (lib.depth == 0 || lib.active.table == nullptr || lib.active.count == 0)
    pan_error(err_not_active, 0, "");
  lib.insert_mode = 0;
  set_cursor_shape(0);

  pos at{0, 0};
  if (name[0] != '\0') {
    int k = find_field(name, subscript);
    if (k < 0) pan_error(err_undefined_field, 0, name);
    at = first_cell_of(k);
  } else {
    at = first_field();
  }
  bool past_end = false;
  if (lib.line_editing) {
    const edit_cursor c = enter_field(at);
    at = c.at;
    past_end = c.past_end;
  }
  set_cursor(at.row, at.col);
  if (sound != 0) pan_sound(opening_hertz, opening_hundredths);

  const uint32_t running = lib.active.id;
  for (;;) {
    const input_event in = get_input("pan_execute");
    // An idle function may have destroyed this panel; one that covered it
    // leaves the loop going on over the covering panel, whose fields and
    // cells the keys then act on, as they act on whatever it painted.
    if (lib.active.id != running && !panel_on_screen(running))
      pan_error(err_not_active, 0, "pan_execute");
    // A failed check's message stays until the next key, which then acts.
    hide_check_message();
    if (in.is_mouse) {
      const pos clicked = click_to_cell(in.mouse, at);
      if (clicked.row != at.row || clicked.col != at.col) {
        at = clicked;
        past_end = false;
        if (lib.line_editing) {
          // A click into the blanks after a field's text lands after the text.
          const edit_cursor end = end_of_text(field_at(at));
          if (compare_pos(at.row, at.col, end.at.row, end.at.col) > 0) {
            at = end.at;
            past_end = end.past_end;
          }
        }
      }
      set_cursor(at.row, at.col);
      continue;
    }
    const uint16_t key = in.key;
    if (key == PAN_KEY_RESIZE) {
      report_leaving(at);
      return key;
    }
    if (is_response_key(key)) {
      check_failure failure;
      if (!skips_checks(key) && run_checks(failure) != 0) {
        // The panel stays: the cursor on the field that failed, and why.
        if (failure.field >= 0) at = first_cell_of(failure.field);
        refuse();
        if (!failure.message.empty()) show_check_message(failure.field, failure.message);
        set_cursor(at.row, at.col);
        continue;
      }
      report_leaving(at);
      return key;
    }
    if (lib.line_editing) {
      edit_cursor c{at, past_end};
      if (line_edit(key, c)) {
        at = c.at;
        past_end = c.past_end;
        set_cursor(at.row, at.col);
        continue;
      }
    }
    past_end = false;
    switch (key) {
      case PAN_KEY_BACKSPACE:
      case PAN_KEY_LEFT:
        at = cursor_prev(at);
        break;
      case PAN_KEY_RIGHT:
        at = cursor_next(at);
        break;
      case PAN_KEY_UP:
        if (--at.row < lib.active.area.top) at.row = lib.active.area.bottom;
        break;
      case PAN_KEY_DOWN:
        if (++at.row > lib.active.area.bottom) at.row = lib.active.area.top;
        break;
      case PAN_KEY_TAB:
      case PAN_KEY_KP_ENTER:
      case PAN_KEY_PASTE_LINE_END:  // the next pasted line goes into the next field
        at = next_field(at);
        break;
      case PAN_KEY_ENTER:
        at.col = lib.active.area.right;
        at = next_field(at);
        break;
      case PAN_KEY_SHIFT_TAB:
        at = prev_field(at);
        break;
      case PAN_KEY_HOME:
        at = first_field();
        break;
      case PAN_KEY_END: {
        int k = field_at(at);
        if (lib.active.table[k].protected_ != 0)
          refuse();
        else
          at = off_tail(last_cell_of(k), false);
        break;
      }
      case PAN_KEY_INSERT:
        lib.insert_mode = lib.insert_mode == 0 ? 1 : 0;
        set_cursor_shape(lib.insert_mode);
        break;
      case PAN_KEY_DELETE:
        delete_char(at.row, at.col);
        break;
      case PAN_KEY_CTRL_END:
        clear_to_end(at.row, at.col);
        break;
      default:
        if (key == PAN_KEY_CHAR) {
          at = type_char(at, lib.key_char);
        } else {
          // A character is the code's low byte, in code page 437.
          const auto b = static_cast<uint8_t>(key & 0xFF);
          at = type_char(at, b == 0 ? 0 : cp437_code(b));
        }
        break;
    }
    at = off_tail(at, key == PAN_KEY_RIGHT);
    set_cursor(at.row, at.col);
  }
}

}  // extern "C"
