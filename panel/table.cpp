// Field table edits and the cell shifts inside a field region, shared by the
// input engine and the designer, and the rest of what the designer reaches
// (table.h). Attributes never move with the characters: text takes the look
// of the cells it lands in.
#include "panel/table.h"

#include <cstring>

#include "panel/checks.h"
#include "panel/cp437.h"

namespace panel {

rect panel_area() { return lib.active.area; }
int loaded_background() { return lib.loaded_background; }
bool loaded_utf8() { return lib.loaded_utf8 != 0; }
bool input_insert_mode() { return lib.insert_mode != 0; }
void set_input_insert_mode(bool on) { lib.insert_mode = on ? 1 : 0; }
void set_interrupt_key(uint16_t key) { lib.interrupt_key = key; }

user_input read_input() {
  const input_event in = get_input();
  const bool left_press =
      in.is_mouse && in.mouse.type == mouse_report::kind::press && in.mouse.button == 0;
  return {in.key, in.is_mouse, left_press, in.mouse.row, in.mouse.col};
}

int table_size() { return lib.active.count; }

const field_entry &table_entry(int k) { return lib.active.table[k]; }

int entry_starting_at(int row, int col) {
  for (int k = 0; k < lib.active.count; ++k)
    if (lib.active.table[k].row == row && lib.active.table[k].col == col) return k;
  return -1;
}

int insert_entry(int16_t row, int16_t col, uint8_t marker) {
  const pos behind = cursor_prev({row, col});
  if (lib.active.count >= max_fields || entry_starting_at(row, col) >= 0 ||
      entry_starting_at(behind.row, behind.col) >= 0)
    return -1;
  reserve_fields(lib.active.count + 1);
  const int k = field_at(row, col);
  std::memmove(&lib.active.table[k + 2], &lib.active.table[k + 1],
               sizeof(field_entry) * static_cast<std::size_t>(lib.active.count - k - 1));
  ++lib.active.count;
  checks_entry_inserted(k + 1);
  field_entry &added = lib.active.table[k + 1];
  added = lib.active.table[k];
  added.name[0] = '\0';
  added.row = row;
  added.col = col;
  // A start cell carries the panel attribute; the new field's text keeps
  // field k's looks until it is given its own.
  put_cell(row, col, marker, get_attr(lib.active.table[k].row, lib.active.table[k].col));
  return k + 1;
}

bool remove_entry_at(int16_t row, int16_t col) {
  const int k = entry_starting_at(row, col);
  if (k <= 0) return false;
  put_cell(row, col, ' ', get_attr(cursor_prev({row, col})));
  std::memmove(&lib.active.table[k], &lib.active.table[k + 1],
               sizeof(field_entry) * static_cast<std::size_t>(lib.active.count - k - 1));
  --lib.active.count;
  checks_entry_removed(k);
  return true;
}

void set_entry_name(int k, const char *name) {
  copy_bounded(lib.active.table[k].name, sizeof lib.active.table[k].name, name);
}

void set_entry_grouped(int k, int16_t grouped) { lib.active.table[k].grouped = grouped; }

pos last_cell_of(int k) {
  const field_entry &next = lib.active.table[(k + 1) % lib.active.count];
  return cursor_prev({next.row, next.col});
}

void shift_cells_on(int16_t row, int16_t col, uint8_t stop) {
  pos at{row, col};
  const char32_t stop_code = cp437_code(stop);
  char32_t carry = get_code(at);
  put_code(at, U' ');
  for (;;) {
    at = cursor_next(at);
    char32_t held = get_code(at);
    if (held == stop_code) break;
    put_code(at, carry);
    carry = held;
  }
}

void shift_cells_back(int16_t row, int16_t col) {
  pos at = last_cell_of(field_at(row, col));
  char32_t carry = get_code(at);
  put_code(at, U' ');
  for (;;) {
    at = cursor_prev(at);
    if (compare_pos(at.row, at.col, row, col) < 0) break;
    char32_t held = get_code(at);
    put_code(at, carry);
    carry = held;
  }
}

}  // namespace panel
