// Masked fields (attribute letter M): which screen cells are drawn as '*'
// instead of their character. The cells keep the real text; only what the
// terminal and the renders show is masked, for every panel on the screen.
#include <cstring>
#include <vector>

#include "panel/checks.h"
#include "panel/internal.h"

namespace panel {

namespace {

bool is_masked(const field_entry &f) { return std::strchr(f.attr_letters, 'M') != nullptr; }

pos step_in(const rect &a, pos at) {
  if (++at.col > a.right) {
    at.col = a.left;
    if (++at.row > a.bottom) at.row = a.top;
  }
  return at;
}

bool on_screen(pos at) {
  return at.row >= 0 && at.row < screen_rows && at.col >= 0 && at.col < screen_cols;
}

// One panel's part: its rectangle covers what older panels showed there,
// then the typed part of each masked field (up to its last non-blank
// cell, so neither the length of the text nor blanks inside it show) is
// marked. Field extents come from the table, not from the cells' zeros,
// since a covered panel's cells may be overdrawn by a newer one.
void mark_panel(const active_panel &p, cell_mask &mask) {
  const rect &a = p.area;
  for (int r = a.top; r <= a.bottom; ++r)
    for (int c = a.left; c <= a.right; ++c)
      if (on_screen({static_cast<int16_t>(r), static_cast<int16_t>(c)}))
        mask[static_cast<std::size_t>(r * screen_cols + c)] = false;
  if (p.table == nullptr) return;
  for (int k = 0; k < p.count; ++k) {
    if (!is_masked(p.table[k])) continue;
    const pos start{p.table[k].row, p.table[k].col};
    const pos end = k + 1 < p.count ? pos{p.table[k + 1].row, p.table[k + 1].col}
                                    : pos{a.top, a.left};
    std::vector<std::size_t> cells;
    std::size_t typed = 0;
    pos at = step_in(a, start);
    for (int n = 0; n < screen_rows * screen_cols && !(at.row == end.row && at.col == end.col);
         ++n, at = step_in(a, at)) {
      if (!on_screen(at) || (at.row == start.row && at.col == start.col)) break;
      cells.push_back(static_cast<std::size_t>(at.row * screen_cols + at.col));
      const uint8_t ch = get_char(at);
      if (ch != ' ' && ch != 0) typed = cells.size();
    }
    for (std::size_t i = 0; i < typed; ++i) mask[cells[i]] = true;
  }
  // A check's message shown over a masked field is read as it is.
  if (p.checks != nullptr)
    for (const covered_cell &c : p.checks->covered)
      mask[static_cast<std::size_t>(c.row * screen_cols + c.col)] = false;
}

}  // namespace

bool find_masked_cells(cell_mask &mask) {
  mask.fill(false);
  if (lib.depth == 0) return false;
  bool any = is_masked_panel(lib.active);
  std::vector<const active_panel *> older;
  for (const panel_frame *f = lib.stack_top; f != nullptr; f = f->prev) {
    older.push_back(&f->saved);
    any = any || is_masked_panel(f->saved);
  }
  if (!any) return false;
  for (auto it = older.rbegin(); it != older.rend(); ++it) mark_panel(**it, mask);
  mark_panel(lib.active, mask);
  return true;
}

bool is_masked_panel(const active_panel &p) {
  if (p.table == nullptr) return false;
  for (int k = 0; k < p.count; ++k)
    if (is_masked(p.table[k])) return true;
  return false;
}

}  // namespace panel
