// The panel stack: the state of each covered panel and the screen cells its
// cover hides, so that removing a panel gives the screen back exactly.
#include <cstdlib>
#include <new>

#include "panel/checks.h"
#include "panel/display.h"
#include "panel/internal.h"

namespace panel {

// Id 0 means no panel: pan_destroy leaves it in lib.active once the last one goes, so it must not
// match.
bool panel_on_screen(uint32_t id) {
  if (id == 0) return false;
  if (lib.active.id == id) return true;
  for (const panel_frame *f = lib.stack_top; f != nullptr; f = f->prev)
    if (f->saved.id == id) return true;
  return false;
}

void push_panel() {
  auto *frame = new (std::nothrow) panel_frame{lib.active, lib.stack_top, nullptr};
  if (frame == nullptr) pan_error(err_memory, 0, "");
  lib.stack_top = frame;
  // The frame's copy now holds the covered panel's checks; left here too, pan_destroy would free
  // them with the new panel.
  lib.active.idle = nullptr;
  lib.active.checks = nullptr;
}

// Call after push_panel, with lib.active.area already the new panel's. Edges are inclusive: rows
// 5-7 by columns 10-19 save 3 * 10 = 30 cells.
void save_under() {
  const rect &a = lib.active.area;
  std::size_t cells = static_cast<std::size_t>(a.bottom - a.top + 1) *
                      static_cast<std::size_t>(a.right - a.left + 1);
  auto *block = static_cast<saved_cell *>(std::malloc(cells * sizeof(saved_cell)));
  if (block == nullptr) pan_error(err_memory, 0, "");
  lib.stack_top->saved_cells = block;
  saved_cell *p = block;
  for (int r = a.top; r <= a.bottom; ++r)
    for (int c = a.left; c <= a.right; ++c)
      *p++ = {video_base[r * screen_cols + c], static_cast<uint8_t>(is_marked(r, c) ? 1 : 0)};
}

// Walks the area in save_under's order, so lib.active.area must be unchanged since. A frame
// without saved cells restores nothing.
void restore_under() {
  const saved_cell *p = lib.stack_top->saved_cells;
  const rect &a = lib.active.area;
  if (p != nullptr) {
    for (int r = a.top; r <= a.bottom; ++r)
      for (int c = a.left; c <= a.right; ++c, ++p) {
        video_base[r * screen_cols + c] = p->cell;
        set_marked(r, c, p->mark != 0);
      }
  }
  std::free(lib.stack_top->saved_cells);
  lib.stack_top->saved_cells = nullptr;
}

// The cells go back first, while lib.active still has the covering panel's area.
void pop_panel() {
  restore_under();
  panel_frame *frame = lib.stack_top;
  lib.active = frame->saved;
  lib.stack_top = frame->prev;
  delete frame;
}

}  // namespace panel

using namespace panel;

extern "C" void pan_destroy(void) {
  const shown_on_return on_return;
  if (lib.depth == 0) {
    clear_screen();
    display_release();
    return;
  }
  // Freed before pop_panel overwrites lib.active and with it these pointers.
  std::free(lib.active.table);
  lib.active.table = nullptr;
  free_checks(lib.active.checks);
  lib.active.checks = nullptr;
  --lib.depth;
  if (lib.depth == 0) {
    lib.active.count = 0;
    lib.active.id = 0;
    clear_screen();
    // With no panel left, what the program prints belongs on the normal screen.
    display_release();
    return;
  }
  pop_panel();
  // A negative position hides the cursor.
  set_cursor(-1, -1);
}
