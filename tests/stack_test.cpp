// The panel stack: covering panels, giving the screen back, idle functions.
#include <array>
#include <cstring>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;

using screen_copy = std::array<video_cell, 2000>;
// The array is returned by value and covers all 25 rows of 80 cells, so later painting cannot
// change a snapshot, and comparing two of them compares the whole screen.
screen_copy snapshot() {
  screen_copy s;
  std::copy(video_base, video_base + s.size(), s.begin());
  return s;
}

class StackTest : public test::LibraryTest {};

TEST_F(StackTest, ThreePanelsComeOffExactly) {
  pan_activate(def("background 1\ntag $ 4 one\ntag # p\n$first panel#╔═╗\n#║x║\n").c_str());
  auto one = snapshot();
  // Kept to show that uncovering brings back the very same field table, not a rebuilt one with
  // equal contents.
  field_entry *table_one = lib.active.table;
  pan_activate(def("size 1 5 6 30\nbackground 2\ntag % h\n%second\n").c_str());
  auto two = snapshot();
  pan_activate(def("size 0 0 3 8\ntag @ pr\n@third\n").c_str());
  EXPECT_EQ(lib.depth, 3);
  EXPECT_NE(snapshot(), two);

  pan_destroy();
  EXPECT_EQ(snapshot(), two);
  // Rows run from 0 to 24, so row 25 is off the screen: the cursor is hidden.
  EXPECT_EQ(lib.cursor.row, 25);
  EXPECT_EQ(lib.active.area.top, 1);
  EXPECT_EQ(lib.active.area.right, 30);
  EXPECT_EQ(lib.active.count, 1);

  pan_destroy();
  EXPECT_EQ(snapshot(), one);
  EXPECT_EQ(lib.cursor.row, 25);
  EXPECT_EQ(lib.active.table, table_one);
  // One $ and two # in the first definition make three fields.
  EXPECT_EQ(lib.active.count, 3);
  EXPECT_STREQ(lib.active.table[0].name, "ONE");
  EXPECT_EQ(lib.active.area.bottom, 24);
  // Only covered panels are on the stack, so it is already empty while the first panel is still
  // active; depth counts the active one too.
  EXPECT_EQ(lib.stack_top, nullptr);

  pan_destroy();
  EXPECT_EQ(lib.depth, 0);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(get_char(r, c), ' ');
      ASSERT_EQ(get_attr(r, c), 0x07);
    }
  EXPECT_EQ(lib.cursor.row, 0);
  EXPECT_EQ(lib.cursor.col, 0);
  EXPECT_EQ(lib.cursor.shape, 0);
  EXPECT_EQ(lib.active.table, nullptr);
  EXPECT_EQ(lib.active.count, 0);
}

TEST_F(StackTest, SameRectangleBringsBackStartCells) {
  pan_activate(def("size 2 2 4 20\ntag $ 2 a\ntag # p\n$abc#label\n").c_str());
  auto before = snapshot();
  // Both texts start at column 2, so the e of "covering" (columns 3 to 10) lands on column 6,
  // where the first panel's # has its start cell.
  pan_activate(def("size 2 2 4 20\ntag ! 5\n!covering text\n").c_str());
  EXPECT_NE(get_char(2, 2), 0xFF);
  EXPECT_EQ(get_char(2, 6), 'e');
  pan_destroy();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(get_char(2, 2), 0);
  EXPECT_EQ(get_char(2, 6), 0);
  EXPECT_EQ(lib.active.count, 2);
}

// Nothing resets this count, so a test that lets idle_one run before the checks for 0 and 1 below
// would break them.
int idle_one_calls = 0;
void idle_one() {
  ++idle_one_calls;
  mem::push_keys({'x'});
}

TEST_F(StackTest, IdleFunctionStepsAsideWhileCovered) {
  pan_activate(def("tag $\n$\n").c_str());
  pan_idle_func(idle_one);
  pan_activate(def("size 1 1 3 3\ntag $\n$\n").c_str());
  EXPECT_EQ(lib.active.idle, nullptr);
  // Queued beforehand so that the read can end with no idle function in place.
  mem::push_keys({'k'});
  EXPECT_EQ(pan_get_key(), 'k');
  EXPECT_EQ(idle_one_calls, 0);
  pan_destroy();
  EXPECT_EQ(lib.active.idle, idle_one);
  // The k has been consumed, so this x can only come from idle_one, called because no key was
  // waiting.
  EXPECT_EQ(pan_get_key(), 'x');
  EXPECT_EQ(idle_one_calls, 1);
}

TEST_F(StackTest, IdleFunctionBeforeFirstPanelStaysForIt) {
  pan_idle_func(idle_one);
  pan_activate(def("tag $\n$\n").c_str());
  EXPECT_EQ(lib.active.idle, idle_one);
}

TEST_F(StackTest, TerminalIsGivenBackOnlyWhenTheLastPanelGoes) {
  pan_activate(def("tag $\n$\n").c_str());
  pan_activate(def("size 1 1 3 3\ntag $\n$\n").c_str());
  pan_destroy();
  EXPECT_EQ(mem::releases(), 0);
  pan_destroy();
  EXPECT_EQ(mem::releases(), 1);
}

// With no panel up, depth must stay 0 and not go negative.
TEST_F(StackTest, DestroyWithoutPanelOnlyBlanksTheScreen) {
  put_cell(3, 3, 'z', 0x4E);
  set_cursor(9, 9);
  pan_destroy();
  EXPECT_EQ(get_char(3, 3), ' ');
  EXPECT_EQ(get_attr(3, 3), 0x07);
  EXPECT_EQ(lib.depth, 0);
  EXPECT_EQ(lib.cursor.row, 0);
}

TEST_F(StackTest, SavedCellsHoldCharacterAttributeAndMark) {
  pan_activate(def("tag $ 3\n$AB\n").c_str());
  set_marked(0, 0, true);
  pan_activate(def("size 0 0 1 2\ntag $\n$\n").c_str());
  // Cells are saved row by row from the covered rectangle's top left corner: indexes 0 to 2 are
  // columns 0 to 2 of row 0.
  const saved_cell *saved = lib.stack_top->saved_cells;
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved[0].cell.attr, 0x07);  // the start cell
  EXPECT_EQ(saved[0].cell.ch, 0U);
  EXPECT_EQ(saved[0].mark, 1);
  EXPECT_EQ(saved[1].cell.attr, 0x03);
  EXPECT_EQ(saved[1].cell.ch, U'A');
  EXPECT_EQ(saved[1].mark, 0);
  EXPECT_EQ(saved[2].cell.attr, 0x03);
  EXPECT_EQ(saved[2].cell.ch, U'B');
}

// A panel over a marked cell hides the marker; taken away, it shows again.
TEST_F(StackTest, AMarkGoesUnderACoveringPanelAndComesBack) {
  pan_activate(def("tag $\n$AB\n").c_str());
  set_marked(0, 0, true);
  EXPECT_EQ(shown_char(0, 0), marker_glyph);
  pan_activate(def("size 0 0 1 2\ntag $\n$\n").c_str());
  EXPECT_FALSE(is_marked(0, 0));
  EXPECT_EQ(shown_char(0, 0), 0);
  pan_destroy();
  EXPECT_TRUE(is_marked(0, 0));
  // The mark is kept apart from the character: the cell still holds 0 while the marker is what
  // shows.
  EXPECT_EQ(get_char(0, 0), 0);
  pan_destroy();
  EXPECT_FALSE(is_marked(0, 0));
}

}  // namespace
}  // namespace panel
