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

// One axis: the terminal's length, the panel's extent lo..hi, the focus
// (negative for none) and the extent to hold hold_lo..hold_hi (hold_lo
// negative for none) on it, and the first screen cell shown before.
axis_place place_axis(int term, int screen, bool centred, int lo, int hi, int focus, int hold_lo,
                      int hold_hi, int previous_first) {
  term = std::max(term, 1);
  if (term >= screen) return {centred ? (term - screen) / 2 : 0, 0, screen};
  lo = std::clamp(lo, 0, screen - 1);
  hi = std::clamp(hi, lo, screen - 1);
  const bool has_focus = focus >= 0 && focus < screen;
  const bool has_hold = hold_lo >= 0 && hold_lo < screen;
  // A message wider than the terminal: its start, where it begins to read.
  if (has_hold) hold_hi = std::clamp(hold_hi, hold_lo, std::min(screen - 1, hold_lo + term - 1));
  int first;
  if (hi - lo + 1 <= term) {
    // Nearest the top-left corner, so that a box a program centred on the
    // terminal's size shows centred on it.
    int a = has_hold ? hold_lo : lo, b = has_hold ? hold_hi : hi;
    auto take = [&](int from, int to) {
      if (std::max(b, to) - std::min(a, from) >= term) return;
      a = std::min(a, from);
      b = std::max(b, to);
    };
    take(lo, hi);
    if (has_focus) take(focus, focus);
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
    if (has_hold) {
      if (hold_hi > first + term - 1) first = hold_hi - term + 1;
      if (hold_lo < first) first = hold_lo;
      first = std::clamp(first, 0, screen - term);
    }
  }
  return {0, first, term};
}

}  // namespace

view_place place_view(const view_request &want, const view_place &previous) {
  const bool centred = want.placement == view_placement::centred;
  const bool hold = want.hold_top >= 0;
  const axis_place r =
      place_axis(want.term_rows, screen_rows, centred, want.top, want.bottom, want.focus_row,
                 want.hold_top, want.hold_bottom, previous.first_row);
  const axis_place c = place_axis(want.term_cols, screen_cols, centred, want.left, want.right,
                                  want.focus_row >= 0 ? want.focus_col : -1,
                                  hold ? want.hold_left : -1, want.hold_right, previous.first_col);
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
