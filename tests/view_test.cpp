// The view of the 80 x 25 screen on terminals of other sizes: which part is
// shown where, for the terminal's size, the active panel's rectangle and the
// cell to keep in sight, and terminal cells mapped back to screen cells.
#include "panel/view.h"

#include <gtest/gtest.h>

namespace panel {
namespace {

// Stands for "no cursor to follow" in the focus columns of the table. Row 0 and column 0 are real
// cells, so the marker has to lie outside the screen.
constexpr int none = -1;

// One row of the table below. The rows are filled by position, so the order of these members must
// match the order of the values there.
struct view_case {
  const char *what;
  int term_rows, term_cols;
  view_placement placement;
  // Both ends are inclusive and count from 0: 0, 0, 24, 79 is the full screen, and columns 20 to
  // 59 are 40 wide.
  int top, left, bottom, right;  // the panel
  int focus_row, focus_col;
  int previous_row, previous_col;  // first screen cell shown before
  // The first pair is a terminal cell, the second a screen cell. At 40 x 120 the spare 15 rows and
  // 40 columns are halved, giving 7, 20, while the screen is still shown from 0, 0.
  view_place want;                 // top, left, first_row, first_col, rows, cols
};

constexpr auto centred = view_placement::centred;
constexpr auto corner = view_placement::top_left;

// A view moves no further than it must. With 40 columns and a panel ending in column 59, the first
// column is 59 - 40 + 1 = 20. Inside a panel too large to fit, one cell beyond the cursor is kept
// in sight too: cursor row 20 in 15 rows gives 21 - 15 + 1 = 7. That extra cell is not asked for
// beside a fitting panel: rows 2 to 13 just fill 12 rows, so cursor row 13 is still held.
const view_case cases[] = {
    {"exactly the screen", 25, 80, centred, 5, 20, 9, 59, none, none, 0, 0, {0, 0, 0, 0, 25, 80}},
    {"larger: centred", 40, 120, centred, 5, 20, 9, 59, 6, 31, 0, 0, {7, 20, 0, 0, 25, 80}},
    {"larger by odd counts: the odd one below and right",
     42,
     121,
     centred,
     0,
     0,
     24,
     79,
     none,
     none,
     0,
     0,
     {8, 20, 0, 0, 25, 80}},
    {"larger, top-left placement",
     40,
     120,
     corner,
     5,
     20,
     9,
     59,
     none,
     none,
     0,
     0,
     {0, 0, 0, 0, 25, 80}},
    {"one row short, the panel fits",
     24,
     80,
     centred,
     5,
     20,
     9,
     59,
     none,
     none,
     0,
     0,
     {0, 0, 0, 0, 24, 80}},
    {"60 x 20, the panel fits from the corner",
     20,
     60,
     centred,
     5,
     20,
     9,
     59,
     6,
     31,
     0,
     0,
     {0, 0, 0, 0, 20, 60}},
    {"40 x 12: moved right just enough",
     12,
     40,
     centred,
     5,
     20,
     9,
     59,
     6,
     31,
     0,
     0,
     {0, 0, 0, 20, 12, 40}},
    {"a dialog on the last rows",
     24,
     80,
     centred,
     20,
     11,
     24,
     68,
     22,
     30,
     0,
     0,
     {0, 0, 1, 0, 24, 80}},
    {"a panel that fits is placed afresh, whatever was shown",
     24,
     80,
     centred,
     5,
     20,
     9,
     59,
     none,
     none,
     1,
     0,
     {0, 0, 0, 0, 24, 80}},
    {"the cursor beside a fitting panel, both fit",
     12,
     80,
     centred,
     2,
     0,
     5,
     79,
     13,
     4,
     0,
     0,
     {0, 0, 2, 0, 12, 80}},
    {"the cursor too far from the panel: the panel wins",
     12,
     80,
     centred,
     2,
     0,
     5,
     79,
     14,
     4,
     0,
     0,
     {0, 0, 0, 0, 12, 80}},
    {"full screen in 80 x 24, cursor on top",
     24,
     80,
     centred,
     0,
     0,
     24,
     79,
     0,
     0,
     0,
     0,
     {0, 0, 0, 0, 24, 80}},
    {"full screen, cursor on row 23: a row of context below",
     24,
     80,
     centred,
     0,
     0,
     24,
     79,
     23,
     0,
     0,
     0,
     {0, 0, 1, 0, 24, 80}},
    {"full screen, cursor on row 24",
     24,
     80,
     centred,
     0,
     0,
     24,
     79,
     24,
     5,
     0,
     0,
     {0, 0, 1, 0, 24, 80}},
    {"full screen, cursor in the middle: stays scrolled",
     24,
     80,
     centred,
     0,
     0,
     24,
     79,
     12,
     0,
     1,
     0,
     {0, 0, 1, 0, 24, 80}},
    {"full screen, cursor back on row 1: context above",
     24,
     80,
     centred,
     0,
     0,
     24,
     79,
     1,
     0,
     1,
     0,
     {0, 0, 0, 0, 24, 80}},
    {"wide panel, cursor far right",
     25,
     60,
     centred,
     0,
     0,
     24,
     79,
     3,
     70,
     0,
     0,
     {0, 0, 0, 12, 25, 60}},
    {"wide panel, cursor in the last column",
     25,
     60,
     centred,
     0,
     0,
     24,
     79,
     3,
     79,
     0,
     12,
     {0, 0, 0, 20, 25, 60}},
    {"both axes follow", 15, 60, centred, 0, 0, 24, 79, 20, 75, 0, 0, {0, 0, 7, 17, 15, 60}},
    {"nothing to follow: the part shown before, within the panel",
     5,
     20,
     centred,
     1,
     10,
     4,
     49,
     none,
     none,
     0,
     0,
     {0, 0, 0, 10, 5, 20}},
    {"no panel, cursor hidden: kept where it was",
     24,
     80,
     centred,
     0,
     0,
     24,
     79,
     none,
     none,
     1,
     0,
     {0, 0, 1, 0, 24, 80}},
};

// The table cases are registered as Table/View, which keeps them apart from the plain TEST(View,
// ...) cases further down that share the name.
class View : public ::testing::TestWithParam<view_case> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// view_case. Without it a failing parameter is printed as raw bytes.
[[maybe_unused]] void PrintTo(const view_case &c, std::ostream *os) { *os << c.what; }

TEST_P(View, ShowsThePartAskedFor) {
  const view_case &c = GetParam();
  view_request want{c.term_rows, c.term_cols, c.placement, c.top,      c.left,
                    c.bottom,    c.right,     c.focus_row, c.focus_col};
  // Only the scroll position is carried over from the earlier view; the other members keep their
  // defaults.
  view_place previous;
  previous.first_row = c.previous_row;
  previous.first_col = c.previous_col;
  const view_place v = place_view(want, previous);
  EXPECT_EQ(v, c.want) << c.what << ": got " << v.top << "," << v.left << " from " << v.first_row
                       << "," << v.first_col << " " << v.rows << "x" << v.cols;
}

INSTANTIATE_TEST_SUITE_P(Table, View, ::testing::ValuesIn(cases));

// A failed check's message held in sight along with the cursor.
struct hold_case {
  const char *what;
  int term_rows, term_cols;
  int top, left, bottom, right;                      // the panel
  int focus_row, focus_col;                          // the cursor
  // Inclusive like the panel: columns 1 to 31 make a message of 31 cells, too wide for a terminal
  // of 20.
  int hold_top, hold_left, hold_bottom, hold_right;  // the message
  int first_row, first_col;                          // what the view shows from
};

TEST(View, HoldsACheckMessageInSightWithTheCursor) {
  // Holding the message can use up the cursor's row of context: rows 1 to 24 just fill 24 rows,
  // with the cursor on the top one. In 20 rows the message on row 24 gives 24 - 20 + 1 = 5, which
  // leaves cursor row 1 out of sight.
  const hold_case holds[] = {
      {"80 x 24, full screen: cursor on row 1, message on row 24", 24, 80, 0, 0, 24, 79, 1, 12,
       24, 1, 24, 10, 1, 0},
      {"60 x 20: too far apart for both, the message wins", 20, 60, 0, 0, 24, 79, 1, 12, 24, 1,
       24, 10, 5, 0},
      {"20 x 5: a message wider than the terminal shows from its start", 5, 20, 0, 0, 24, 79, 1,
       12, 24, 1, 24, 31, 20, 1},
      {"a panel that fits, the message under its bottom field", 12, 80, 2, 0, 11, 79, 11, 5, 12,
       5, 12, 14, 1, 0},
      {"over a field on the screen's last row", 24, 80, 0, 0, 24, 79, 24, 40, 23, 40, 23, 52, 1,
       0},
  };
  for (const hold_case &c : holds) {
    SCOPED_TRACE(c.what);
    view_request want{c.term_rows, c.term_cols, centred, c.top, c.left, c.bottom, c.right,
                      c.focus_row, c.focus_col};
    want.hold_top = c.hold_top;
    want.hold_left = c.hold_left;
    want.hold_bottom = c.hold_bottom;
    want.hold_right = c.hold_right;
    // Each case starts from a default place, so the result does not depend on the case before it.
    const view_place v = place_view(want, {});
    EXPECT_EQ(v.first_row, c.first_row);
    EXPECT_EQ(v.first_col, c.first_col);
    EXPECT_EQ(v.rows, c.term_rows);
    EXPECT_EQ(v.cols, c.term_cols);
  }
}

TEST(View, FollowingTheCursorDownAndBackScrollsOneRowAtATime) {
  view_request want{24, 80, centred, 0, 0, 24, 79, 0, 0};
  view_place v = place_view(want, {});
  std::vector<int> firsts;
  // Each result is the next call's previous view, so the order of the rows matters. Row 22 still
  // has row 23 below it in a view from 0; row 23 needs row 24 and scrolls to 1. Going back, row 10
  // leaves the view at 1, and only row 1, which needs row 0 above it, returns it to 0.
  for (int row : {0, 10, 22, 23, 24, 23, 10, 1, 0}) {
    want.focus_row = row;
    v = place_view(want, v);
    firsts.push_back(v.first_row);
  }
  EXPECT_EQ(firsts, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 0, 0}));
}

TEST(View, TerminalCellsMapToTheScreenCellsShownThere) {
  // Covers terminal rows 7 to 31 and columns 20 to 99; the cells below test both corners and one
  // step past each edge.
  const view_place centred_view{7, 20, 0, 0, 25, 80};
  // Terminal cell 23, 59 is screen cell 1 + 23, 12 + 59, that is 24, 71.
  const view_place scrolled{0, 0, 1, 12, 24, 60};
  const struct {
    // A reference, so the two views above must outlive the array.
    const view_place &v;
    int row, col;
    bool on_screen;
    int screen_row, screen_col;
  } cells[] = {
      {centred_view, 7, 20, true, 0, 0},   {centred_view, 31, 99, true, 24, 79},
      {centred_view, 6, 20, false, 0, 0},  {centred_view, 7, 19, false, 0, 0},
      {centred_view, 32, 50, false, 0, 0}, {centred_view, 10, 100, false, 0, 0},
      {scrolled, 0, 0, true, 1, 12},       {scrolled, 23, 59, true, 24, 71},
  };
  for (const auto &c : cells) {
    // Start off the screen, so a call that returned true without setting them would fail the
    // comparison below.
    int r = -1, col = -1;
    ASSERT_EQ(screen_cell_at(c.v, c.row, c.col, r, col), c.on_screen) << c.row << "," << c.col;
    if (c.on_screen) {
      // Columns stay below 100, so one number holds both parts: 24, 71 becomes 2471. The zeros
      // given for cells outside the view are not compared.
      EXPECT_EQ(r * 100 + col, c.screen_row * 100 + c.screen_col);
    }
  }
}

}  // namespace
}  // namespace panel
