// The view of the 80 x 25 screen on a terminal of any size (view.h): each
// axis is placed on its own, the same way.
#include "panel/view.h"

#include <algorithm>

#include "panel/internal.h"

namespace panel {

namespace {

struct axis_place {
  int start, first, count;
};

// One axis: the terminal's length, the panel's extent lo..hi and the focus
// (negative for none) on it, and the first screen cell shown before.
axis_place place_axis(int term, int screen, bool centred, int lo, int hi, int focus,
                      int previous_first) {
  term = std::max(term, 1);
  if (term >= screen) return {centred ? (term - screen) / 2 : 0, 0, screen};
  lo = std::clamp(lo, 0, screen - 1);
  hi = std::clamp(hi, lo, screen - 1);
  const bool has_focus = focus >= 0 && focus < screen;
  int first;
  if (hi - lo + 1 <= term) {
    // Nearest the top-left corner, so that a box a program centred on the
    // terminal's size shows centred on it.
    int a = lo, b = hi;
    if (has_focus && std::max(b, focus) - std::min(a, focus) < term) {
      a = std::min(a, focus);
      b = std::max(b, focus);
    }
    first = std::max(0, b - term + 1);
  } else {
    // Scrolled no more than the focus needs, so the picture stays still
    // while the cursor moves within it.
    const int last_first = hi - term + 1;
    first = std::clamp(previous_first, lo, last_first);
    if (has_focus) {
      const int context = term >= 3 ? 1 : 0;
      if (focus - context < first) first = focus - context;
      if (focus + context > first + term - 1) first = focus + context - term + 1;
      first = std::clamp(first, lo, last_first);
    }
  }
  return {0, first, term};
}

}  // namespace

view_place place_view(const view_request &want, const view_place &previous) {
  const bool centred = want.placement == view_placement::centred;
  const axis_place r = place_axis(want.term_rows, screen_rows, centred, want.top, want.bottom,
                                  want.focus_row, previous.first_row);
  const axis_place c = place_axis(want.term_cols, screen_cols, centred, want.left, want.right,
                                  want.focus_row >= 0 ? want.focus_col : -1, previous.first_col);
  return {r.start, c.start, r.first, c.first, r.count, c.count};
}

bool screen_cell_at(const view_place &v, int row, int col, int &screen_row, int &screen_col) {
  const int r = row - v.top, c = col - v.left;
  if (r < 0 || r >= v.rows || c < 0 || c >= v.cols) return false;
  screen_row = v.first_row + r;
  screen_col = v.first_col + c;
  return true;
}

}  // namespace panel
