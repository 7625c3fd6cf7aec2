// The commands on the panel as a whole: the background colour (F4), painted
// in place, and moving (F2) and resizing (F9), which point at a new corner
// and then save the panel under the new rectangle and load it again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "designer/designer.h"

using namespace panel;

namespace designer {

namespace {

// One pointer step from an arrow key, kept on the screen; false for any
// other key.
bool move_pointer(uint16_t key, int16_t &row, int16_t &col) {
  struct step {
    uint16_t key;
    int rows, cols;
  };
  static constexpr step steps[] = {
      {PAN_KEY_UP, -1, 0}, {PAN_KEY_DOWN, 1, 0}, {PAN_KEY_LEFT, 0, -1}, {PAN_KEY_RIGHT, 0, 1}};
  for (const step &s : steps) {
    if (s.key != key) continue;
    row = static_cast<int16_t>(std::clamp(row + s.rows, 0, screen_rows - 1));
    col = static_cast<int16_t>(std::clamp(col + s.cols, 0, screen_cols - 1));
    return true;
  }
  return false;
}

// Shows the prompt and lets the user point from (row, col) with the arrow
// keys. Enter where fits() holds ends it with true, Enter elsewhere clicks,
// Esc ends it with false; other keys are ignored. The prompt is gone after.
template <typename Fits>
bool point_at(const char *prompt, int16_t &row, int16_t &col, Fits fits) {
  const auto turn = [&] {
    set_cursor(row, col);
    return pan_get_key();
  };
  const auto read = [&](uint16_t key) {
    if (move_pointer(key, row, col) || (key != PAN_KEY_ENTER && key != PAN_KEY_ESC)) return false;
    if (key == PAN_KEY_ENTER && !fits()) {
      refuse();
      return false;
    }
    return true;
  };
  return run_dialog(prompt, {.turn = turn, .read = read}) == PAN_KEY_ENTER;
}

bool has_letter(const char *letters, char letter) {
  return std::strchr(letters, letter) != nullptr;
}

}  // namespace

void edit_background() {
  char text[line_size];
  std::snprintf(text, sizeof text, "%d", background_colour());
  const auto fill = [&] { pan_put_field("back", 1, text); };
  // The field is one cell wide; the buffer has room to spare.
  const auto read = [&](uint16_t key) {
    if (key != PAN_KEY_ESC) pan_get_field("back", 1, text);
    return true;
  };
  if (run_dialog(background_dialog, {.fill = fill, .read = read}) == PAN_KEY_ESC) return;
  const long n = std::strtol(text, nullptr, 10);
  const auto c = static_cast<uint8_t>(n & 0x07);
  state.panel_background = c;

  // The field and its start cell are found from the table.
  int k = 0;
  for (int16_t row = panel_area().top; row <= panel_area().bottom; ++row) {
    for (int16_t col = panel_area().left; col <= panel_area().right; ++col) {
      while (k + 1 < table_size() &&
             compare_pos(table_entry(k + 1).row, table_entry(k + 1).col, row, col) <= 0)
        ++k;
      uint8_t a = get_attr(row, col);
      if (table_entry(k).row == row && table_entry(k).col == col) {
        a = static_cast<uint8_t>((a & 0x88) | (c << 4) | (n == 7 ? 0 : 7));
      } else if (has_letter(table_entry(k).attr_letters, 'R')) {
        a = static_cast<uint8_t>((a & ~0x07) | c);
      } else {
        a = static_cast<uint8_t>((a & ~0x70) | (c << 4));
      }
      put_code_cell(row, col, get_code(row, col), a);
    }
  }
}

void move_panel() {
  const int h = panel_area().bottom - panel_area().top + 1;
  const int w = panel_area().right - panel_area().left + 1;
  int16_t row = 0, col = 0;
  // Only where the whole panel fits.
  if (point_at(move_prompt, row, col,
               [&] { return row + h <= screen_rows && col + w <= screen_cols; }))
    save_panel(row, col, static_cast<int16_t>(row + h - 1), static_cast<int16_t>(col + w - 1), 1);
}

void size_panel() {
  const int16_t top = panel_area().top, left = panel_area().left;
  int16_t row = panel_area().bottom, col = panel_area().right;
  // A panel keeps at least two rows and two columns.
  if (point_at(size_prompt, row, col, [&] { return row > top && col > left; }))
    save_panel(top, left, row, col, 1);
}

}  // namespace designer
