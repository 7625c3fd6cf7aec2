// The field table's edits and the cell shifts of panel/table.cpp: entries
// stay in reading order with one start cell each, entry 0 stays, and the
// shifts stop where a field region ends.
#include "panel/table.h"

#include <string>
#include <vector>

#include "tests/support.h"

namespace panel {
namespace {

using test::screen_text;

// 2 rows x 10 columns at (3, 5). Field 0 "ab" (protected, P), field 1 at
// (3, 8) "cdefghijk" over into row 4 (unprotected, named CITY), field 2 at
// (4, 8) to the bottom-right cell (protected).
const char *const three_fields =
    "size 3 5 4 14\n"
    "tag $ p\n"
    "tag # ur2 city\n"
    "tag % p\n"
    "$ab#cdefgh\n"
    "ijk%lmno\n";

class TableTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    pan_activate(three_fields);
  }
  static std::vector<std::pair<int, int>> starts() {
    std::vector<std::pair<int, int>> s;
    for (int k = 0; k < table_size(); ++k) s.emplace_back(table_entry(k).row, table_entry(k).col);
    return s;
  }
  static std::string rows() { return screen_text(3, 5, 4, 14); }
};

TEST_F(TableTest, InsertKeepsReadingOrderAndCopiesTheFieldItLandsIn) {
  const uint8_t field1_start_attr = get_attr(3, 8);
  // Into field 1, behind the field 2 start in reading order: entry 2.
  EXPECT_EQ(insert_entry(3, 12, 4), 2);
  EXPECT_EQ(starts(), (std::vector<std::pair<int, int>>{{3, 5}, {3, 8}, {3, 12}, {4, 8}}));
  const field_entry &added = table_entry(2);
  EXPECT_STREQ(added.name, "");
  EXPECT_STREQ(added.attr_letters, table_entry(1).attr_letters);
  EXPECT_EQ(added.protected_, 0);
  EXPECT_STREQ(table_entry(1).name, "CITY");
  EXPECT_EQ(get_char(3, 12), 4);
  EXPECT_EQ(get_attr(3, 12), field1_start_attr);
  // Into field 2, the last: appended.
  EXPECT_EQ(insert_entry(4, 12, 0), 4);
  EXPECT_EQ(table_entry(4).protected_, 1);
}

TEST_F(TableTest, InsertRefusesStartCellsCellsBehindThemAndAFullTable) {
  const std::string before = rows();
  struct {
    const char *what;
    int16_t row, col;
  } cases[] = {
      {"the top-left start cell", 3, 5},
      {"another start cell", 3, 8},
      {"right behind a start cell", 3, 9},
      {"right behind the last start cell", 4, 9},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(insert_entry(c.row, c.col, 4), -1) << c.what;
    EXPECT_EQ(table_size(), 3) << c.what;
  }
  EXPECT_EQ(rows(), before);

  pan_activate("tag $\n$\n");
  for (int i = 1; i < max_fields; ++i)
    ASSERT_EQ(insert_entry(static_cast<int16_t>(i * 2 / screen_cols),
                           static_cast<int16_t>(i * 2 % screen_cols), 0),
              i);
  EXPECT_EQ(insert_entry(24, 79, 0), -1);
  EXPECT_EQ(table_size(), max_fields);
}

TEST_F(TableTest, RemoveTakesOnlyALaterStartCellAndBlanksItInTheColoursBefore) {
  EXPECT_FALSE(remove_entry_at(3, 5));  // entry 0
  EXPECT_FALSE(remove_entry_at(3, 9));  // no start cell
  EXPECT_EQ(table_size(), 3);

  const uint8_t before_attr = get_attr(3, 7);
  ASSERT_TRUE(remove_entry_at(3, 8));
  EXPECT_EQ(starts(), (std::vector<std::pair<int, int>>{{3, 5}, {4, 8}}));
  EXPECT_EQ(get_char(3, 8), ' ');
  EXPECT_EQ(get_attr(3, 8), before_attr);
  // What was entry 2 moved down whole.
  EXPECT_EQ(table_entry(1).protected_, 1);
}

TEST_F(TableTest, NamesAreCutToEightCharacters) {
  set_entry_name(1, "LONGERTHANEIGHT");
  EXPECT_STREQ(table_entry(1).name, "LONGERTH");
  set_entry_grouped(1, 1);
  EXPECT_EQ(table_entry(1).grouped, 1);
}

TEST_F(TableTest, ShiftsStopWhereTheFieldRegionEnds) {
  struct {
    const char *what;
    bool on;
    int16_t row, col;
    uint8_t stop;
    const char *after;
  } cases[] = {
      // Start cells show as blanks; the loader put character 0 in them.
      {"on, inside field 1, to the field 2 start", true, 3, 10, 0, " ab c defg\nhij lmno  "},
      {"on, from the first cell of field 1", true, 3, 9, 0, " ab  cdefg\nhij lmno  "},
      {"on, in the last field, to the wrap", true, 4, 10, 0, " ab cdefgh\nijk l mno "},
      {"back, inside field 1", false, 3, 10, 0, " ab cefghi\njk  lmno  "},
      {"back, on the last cell of field 1", false, 4, 7, 0, " ab cdefgh\nij  lmno  "},
      {"back, the last field to the bottom-right cell", false, 4, 11, 0, " ab cdefgh\nijk lmo   "},
  };
  for (const auto &c : cases) {
    pan_destroy();
    pan_activate(three_fields);
    if (c.on)
      shift_cells_on(c.row, c.col, c.stop);
    else
      shift_cells_back(c.row, c.col);
    EXPECT_EQ(rows(), c.after) << c.what;
  }
}

TEST_F(TableTest, ShiftOnStopsAtTheStopByteNotAtTheTable) {
  // The designer's markers are character 4; a 4 written as text stops the
  // shift too, the way the designer treats one.
  put_char(3, 12, 4);
  shift_cells_on(3, 9, 4);
  EXPECT_EQ(rows(), " ab  cd\u2666gh\nijk lmno  ");
}

TEST_F(TableTest, LastCellOfAFieldIsBeforeTheNextStartOrTheBottomRight) {
  const std::pair<int, int> expected[] = {{3, 7}, {4, 7}, {4, 14}};
  for (int k = 0; k < 3; ++k) {
    const pos last = last_cell_of(k);
    EXPECT_EQ(std::make_pair(int{last.row}, int{last.col}), expected[k]) << "field " << k;
  }
}

}  // namespace
}  // namespace panel
