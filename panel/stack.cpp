// The panel stack: the state of each covered panel and the screen cells its
// cover hides, so that removing a panel gives the screen back exactly.
#include <cstdlib>
#include <new>

#include "panel/display.h"
#include "panel/internal.h"

namespace panel {

void push_panel() {
  auto *frame = new (std::nothrow) panel_frame{};
  if (frame == nullptr) pan_error(err_memory, 0, "");
  frame->field_table = field_table;
  frame->field_count = field_count;
  frame->top_row = top_row;
  frame->left_col = left_col;
  frame->bottom_row = bottom_row;
  frame->right_col = right_col;
  frame->idle_func = idle_func;
  frame->prev = panel_stack_top;
  frame->saved_cells = nullptr;
  frame->panel_id = active_panel_id;
  panel_stack_top = frame;
  idle_func = nullptr;
}

void save_under() {
  std::size_t cells = static_cast<std::size_t>(bottom_row - top_row + 1) *
                      static_cast<std::size_t>(right_col - left_col + 1);
  auto *block = static_cast<uint8_t *>(std::malloc(cells * 2));
  if (block == nullptr) pan_error(err_memory, 0, "");
  panel_stack_top->saved_cells = block;
  uint8_t *p = block;
  for (int r = top_row; r <= bottom_row; ++r)
    for (int c = left_col; c <= right_col; ++c) {
      *p++ = get_attr(r, c);
      *p++ = get_char(r, c);
    }
}

void restore_under() {
  const uint8_t *p = panel_stack_top->saved_cells;
  if (p != nullptr) {
    for (int r = top_row; r <= bottom_row; ++r)
      for (int c = left_col; c <= right_col; ++c, p += 2) put_cell(r, c, p[1], p[0]);
  }
  std::free(panel_stack_top->saved_cells);
  panel_stack_top->saved_cells = nullptr;
}

void pop_panel() {
  restore_under();
  panel_frame *frame = panel_stack_top;
  field_table = frame->field_table;
  field_count = frame->field_count;
  top_row = frame->top_row;
  left_col = frame->left_col;
  bottom_row = frame->bottom_row;
  right_col = frame->right_col;
  idle_func = frame->idle_func;
  active_panel_id = frame->panel_id;
  panel_stack_top = frame->prev;
  delete frame;
}

}  // namespace panel

using namespace panel;

extern "C" void pan_destroy(void) {
  if (panel_depth == 0) {
    clear_screen();
    display_release();
    return;
  }
  std::free(field_table);
  field_table = nullptr;
  --panel_depth;
  if (panel_depth == 0) {
    field_count = 0;
    active_panel_id = 0;
    clear_screen();
    // With no panel left, what the program prints belongs on the normal screen.
    display_release();
    return;
  }
  pop_panel();
  set_cursor(-1, -1);
}
