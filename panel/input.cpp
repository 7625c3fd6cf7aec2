// The field input engine: the input loop with its key actions and response
// keys, and the position and field look-ups the rest of the library and the
// designer share. Field contents live only in the screen cells.
#include <cstring>

#include "panel/internal.h"
#include "panel/table.h"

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
void first_cell_of(int k, int16_t &row, int16_t &col) {
  row = lib.active.table[k].row;
  col = lib.active.table[k].col;
  cursor_next(row, col);
}

void refuse() { pan_sound(click_hertz, click_hundredths); }

// A click on a cell of an unprotected field moves the cursor there; any
// other mouse event, or a click elsewhere, does nothing.
void click_to_cell(const mouse_report &m, int16_t &row, int16_t &col) {
  if (m.type != mouse_report::kind::press || m.button != 0) return;
  if (m.row < lib.active.area.top || m.row > lib.active.area.bottom ||
      m.col < lib.active.area.left || m.col > lib.active.area.right)
    return;
  if (get_char(m.row, m.col) == 0 || lib.active.table[field_at(m.row, m.col)].protected_ != 0)
    return;
  row = m.row;
  col = m.col;
}

}  // namespace

void cursor_next(int16_t &row, int16_t &col) {
  ++col;
  if (col > lib.active.area.right) {
    col = lib.active.area.left;
    ++row;
    if (row > lib.active.area.bottom) row = lib.active.area.top;
  }
}

void cursor_prev(int16_t &row, int16_t &col) {
  --col;
  if (col < lib.active.area.left) {
    col = lib.active.area.right;
    --row;
    if (row < lib.active.area.top) row = lib.active.area.bottom;
  }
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

void next_field(int16_t &row, int16_t &col) {
  int a = field_at(row, col) + 1;
  for (int i = 0; i < lib.active.count; ++i) {
    int k = (a + i) % lib.active.count;
    if (lib.active.table[k].protected_ == 0) {
      first_cell_of(k, row, col);
      return;
    }
  }
}

void prev_field(int16_t &row, int16_t &col) {
  int a = field_at(row, col) - 1;
  if (a < 0) a = lib.active.count - 1;
  for (int i = 0; i < lib.active.count; ++i) {
    int k = a - i;
    if (k < 0) k += lib.active.count;
    if (lib.active.table[k].protected_ == 0) {
      first_cell_of(k, row, col);
      return;
    }
  }
}

void first_field(int16_t &row, int16_t &col) {
  row = 0;
  col = 0;
  for (int k = 0; k < lib.active.count; ++k) {
    if (lib.active.table[k].protected_ == 0) {
      first_cell_of(k, row, col);
      return;
    }
  }
}

void delete_char(int16_t row, int16_t col) {
  int k = field_at(row, col);
  if (lib.active.table[k].protected_ != 0 || get_char(row, col) == 0) {
    refuse();
    return;
  }
  shift_cells_back(row, col);
}

void insert_blank(int16_t row, int16_t col) { shift_cells_on(row, col, 0); }

void clear_to_end(int16_t row, int16_t col) {
  int k = field_at(row, col);
  if (lib.active.table[k].protected_ != 0 || get_char(row, col) == 0) {
    refuse();
    return;
  }
  int16_t r = row, c = col;
  while (get_char(r, c) != 0) {
    put_char(r, c, ' ');
    cursor_next(r, c);
  }
}

namespace {

// A typed character goes into an unprotected field's cell (in insert mode
// the rest of the field moves on first); the cursor steps on, into the next
// field past the last cell. Anywhere else it is refused.
void type_char(int16_t &row, int16_t &col, uint8_t ch) {
  if (lib.active.table[field_at(row, col)].protected_ != 0 || get_char(row, col) == 0 || ch == 0) {
    refuse();
    return;
  }
  if (lib.insert_mode != 0) insert_blank(row, col);
  put_char(row, col, ch);
  cursor_next(row, col);
  if (get_char(row, col) == 0) next_field(row, col);
}

// A response key ends the loop: insert mode off, the cursor hidden, and
// where it was reported in the public variables.
void report_leaving(int16_t row, int16_t col) {
  lib.insert_mode = 0;
  set_cursor_shape(0);
  set_cursor(-1, -1);
  pan_col = col;
  pan_row = row;
  int k = field_at(row, col);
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

void pan_resp_keys(const uint16_t *keys) {
  lib.resp_keys = keys != nullptr ? keys : default_resp_keys;
}

uint16_t pan_execute(const char *name, int subscript, int sound) {
  // Without an active panel there is no field table to walk.
  if (lib.depth == 0 || lib.active.table == nullptr || lib.active.count == 0)
    pan_error(err_not_active, 0, "");
  lib.insert_mode = 0;
  set_cursor_shape(0);

  int16_t row = 0, col = 0;
  if (name != nullptr && name[0] != '\0') {
    int k = find_field(name, subscript);
    if (k < 0) pan_error(err_undefined_field, 0, name);
    first_cell_of(k, row, col);
  } else {
    first_field(row, col);
  }
  set_cursor(row, col);
  if (sound != 0) pan_sound(opening_hertz, opening_hundredths);

  const uint32_t running = lib.active.id;
  for (;;) {
    const input_event in = get_input();
    // An idle function may have destroyed this panel or covered it.
    if (lib.active.id != running) pan_error(err_not_active, 0, "pan_execute");
    if (in.is_mouse) {
      click_to_cell(in.mouse, row, col);
      set_cursor(row, col);
      continue;
    }
    const uint16_t key = in.key;
    if (is_response_key(key)) {
      report_leaving(row, col);
      return key;
    }
    switch (key) {
      case PAN_KEY_BACKSPACE:
      case PAN_KEY_LEFT:
        cursor_prev(row, col);
        break;
      case PAN_KEY_RIGHT:
        cursor_next(row, col);
        break;
      case PAN_KEY_UP:
        if (--row < lib.active.area.top) row = lib.active.area.bottom;
        break;
      case PAN_KEY_DOWN:
        if (++row > lib.active.area.bottom) row = lib.active.area.top;
        break;
      case PAN_KEY_TAB:
      case PAN_KEY_KP_ENTER:
      case PAN_KEY_PASTE_LINE_END:  // the next pasted line goes into the next field
        next_field(row, col);
        break;
      case PAN_KEY_ENTER:
        col = lib.active.area.right;
        next_field(row, col);
        break;
      case PAN_KEY_SHIFT_TAB:
        prev_field(row, col);
        break;
      case PAN_KEY_HOME:
        first_field(row, col);
        break;
      case PAN_KEY_END: {
        int k = field_at(row, col);
        if (lib.active.table[k].protected_ != 0)
          refuse();
        else
          last_cell_of(k, row, col);
        break;
      }
      case PAN_KEY_INSERT:
        lib.insert_mode = lib.insert_mode == 0 ? 1 : 0;
        set_cursor_shape(lib.insert_mode);
        break;
      case PAN_KEY_DELETE:
        delete_char(row, col);
        break;
      case PAN_KEY_CTRL_END:
        clear_to_end(row, col);
        break;
      default:
        type_char(row, col, static_cast<uint8_t>(key & 0xFF));
        break;
    }
    set_cursor(row, col);
  }
}

}  // extern "C"
