// The view: which part of the 80 x 25 screen a terminal of any size shows,
// and where. Pure, so it is tested without a terminal: the terminal display
// asks it on every refresh and maps mouse reports back through it.
#pragma once

namespace panel {

// Screen rows first_row.. and columns first_col.. (rows x cols of them)
// shown from terminal cell (top, left) on.
struct view_place {
  int top = 0, left = 0;
  int first_row = 0, first_col = 0;
  int rows = 25, cols = 80;
  bool operator==(const view_place &) const = default;
};

enum class view_placement { centred, top_left };

// What the view is chosen from. The panel's rectangle is inclusive screen
// coordinates; the whole screen stands in when no panel is active. focus is
// the cell to keep in sight (the cursor, or a list's bar), row -1 for none.
struct view_request {
  int term_rows = 25, term_cols = 80;
  view_placement placement = view_placement::centred;
  int top = 0, left = 0, bottom = 24, right = 79;
  int focus_row = -1, focus_col = -1;
  // A rectangle to hold in sight as well (a failed check's message), row
  // -1 for none. Where it and the focus cannot both show, it wins: it is
  // there only until the next key, and it says why the key was refused.
  int hold_top = -1, hold_left = -1, hold_bottom = -1, hold_right = -1;
};

// A terminal at least as large as the screen shows all of it, centred or in
// the top-left corner. A smaller one shows a part as large as itself: the
// part nearest the screen's top-left corner that holds the panel (and the
// focus, when both fit); where the panel is larger than the terminal, the
// part of the panel that previous showed, moved as little as keeps the
// focus in sight with a row or column of context beside it. The hold, or
// as much of its start as the terminal has room for, is shown in any case.
view_place place_view(const view_request &want, const view_place &previous);

// The screen cell under terminal cell (row, col); false outside the screen.
bool screen_cell_at(const view_place &v, int row, int col, int &screen_row, int &screen_col);

}  // namespace panel
