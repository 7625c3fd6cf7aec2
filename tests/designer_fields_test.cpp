// Unit tests of the designer's field commands: adding (F6) and deleting (F8)
// fields, and the attribute and name dialog (F7), driven through the editing
// loop with queued keys; the dialog is answered while it waits for a key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designer/designer.h"
#include "panel/checks.h"
#include "tests/designer_support.h"
#include "tests/support.h"

namespace {

using namespace panel;
using namespace panel::test;
using namespace designer;
using namespace designer::test;

// 3 rows x 12 columns at (5, 10) on background 1 (panel attribute 17h).
// Fields: 0 LAB (5,10) "abc" in 14h; 1 IN (5,14) "defg" in 1Ah; 2 LAB
// (5,19) over row 6 in 14h; 3 IN (7,10) to the bottom-right cell in 1Ah.
const char *const sample_pan =
    "size 5 10 7 21\n"
    "background 1\n"
    "tag $ p4 lab\n"
    "tag # u_h2 in\n"
    "$abc#defg$hi\n"
    " jklmnopqrst\n"
    "#uvwxyz    Q\n";

const std::string sample_start =
    "♦abc♦defg♦hi\n"
    " jklmnopqrst\n"
    "♦uvwxyz    Q";

constexpr uint8_t panel_attr_1 = 0x17, lab_attr = 0x14, in_attr = 0x1A;

std::string panel_text() {
  return screen_text(lib.active.area.top, lib.active.area.left, lib.active.area.bottom,
                     lib.active.area.right);
}

std::string panel_attrs() {
  std::string a;
  for (int r = lib.active.area.top; r <= lib.active.area.bottom; ++r)
    for (int c = lib.active.area.left; c <= lib.active.area.right; ++c)
      a += static_cast<char>(get_attr(r, c));
  return a;
}

std::vector<field_entry> table() { return {lib.active.table, lib.active.table + lib.active.count}; }

bool same_table(const std::vector<field_entry> &a) {
  return static_cast<int>(a.size()) == lib.active.count &&
         std::memcmp(a.data(), lib.active.table, a.size() * sizeof(field_entry)) == 0;
}

// The dialog's fields in reading order, joined with '|'.
std::string dialog_state() {
  std::string s;
  for (const char *name : {"prot", "under", "high", "dark", "blink", "color", "rev", "name"}) {
    char text[panel::line_size] = "";
    pan_get_field(name, 1, text);
    if (!s.empty()) s += '|';
    s += text;
  }
  return s;
}

// Typed characters, then the key that ends the dialog.
std::vector<uint16_t> answer(const std::string &typed, uint16_t end = PAN_KEY_ENTER) {
  std::vector<uint16_t> keys(typed.begin(), typed.end());
  keys.push_back(end);
  return keys;
}

// Tab steps from field to field: onto "name" without touching a switch.
std::vector<uint16_t> rename(const std::string &typed) {
  std::vector<uint16_t> keys(7, PAN_KEY_TAB);
  keys.insert(keys.end(), typed.begin(), typed.end());
  keys.push_back(PAN_KEY_ENTER);
  return keys;
}

struct place_case {
  const char *what;
  int row, col;
};

class FieldCommandsTest : public DesignerFileTest {
 protected:
  void SetUp() override {
    DesignerFileTest::SetUp();
    shoot = dialog_state;
  }

  // The designer started on a panel file holding the definition.
  void start(const std::string &definition) {
    shots.clear();
    DesignerFileTest::start(definition);
  }

  // A full-screen panel of n fields, one a cell from the top left on.
  void start_with_fields(int n) {
    std::string body;
    for (int i = 0; i < n; ++i) body += (i % 80 == 79) ? "$\n" : "$";
    start("tag $\n" + body + "\n");
    ASSERT_EQ(lib.active.count, n);
  }

  // One command key at (row, col), the dialog answered with the replies.
  void command(uint16_t key, int row, int col, std::vector<uint16_t> answers = {}) {
    state.edit_row = static_cast<int16_t>(row);
    state.edit_col = static_cast<int16_t>(col);
    replies = std::move(answers);
    mem::push_keys({key});
    ASSERT_TRUE(edit_step());
    EXPECT_TRUE(replies.empty()) << "replies left over";
    EXPECT_EQ(lib.depth, 2) << "a dialog was left open";
    EXPECT_EQ(state.edit_row, row);
    EXPECT_EQ(state.edit_col, col);
    expect_markers_match_table();
  }

  // The command refused at each place: a click, and the sample panel's
  // text, colours and table as they were.
  void expect_refused(uint16_t key, const std::vector<place_case> &cases) {
    start(sample_pan);
    const auto before = table();
    const std::string looks = panel_attrs();
    int bells = 0;
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      command(key, c.row, c.col);
      EXPECT_EQ(mem::bells(), ++bells);
      EXPECT_TRUE(same_table(before));
      EXPECT_EQ(panel_text(), sample_start);
      EXPECT_EQ(panel_attrs(), looks);
    }
  }

  // The table in reading order from the top-left cell, one entry for each
  // marker on the screen.
  static void expect_markers_match_table() {
    expect_markers_drawn();
    ASSERT_GT(lib.active.count, 0);
    EXPECT_EQ(lib.active.table[0].row, lib.active.area.top);
    EXPECT_EQ(lib.active.table[0].col, lib.active.area.left);
    for (int k = 0; k < lib.active.count; ++k) {
      const field_entry &f = lib.active.table[k];
      if (k > 0) {
        EXPECT_LT(
            compare_pos(lib.active.table[k - 1].row, lib.active.table[k - 1].col, f.row, f.col), 0)
            << "entry " << k << " out of order";
      }
    }
  }
};

// The text of field k as the library reads it.
std::string field_text(int k) {
  char text[screen_rows * screen_cols + 1] = "";
  pan_get_field(lib.active.table[k].name, field_subscript(k), text);
  return text;
}

// ---- F6 -----------------------------------------------------------------------

TEST_F(FieldCommandsTest, NewFieldIsRefusedOnAndRightBehindAStartCell) {
  const std::vector<place_case> cases = {
      {"the top-left cell", 5, 10},
      {"right behind the top-left cell", 5, 11},
      {"another start cell", 5, 14},
      {"right behind it", 5, 15},
      {"right behind the last start cell", 7, 11},
  };
  expect_refused(PAN_KEY_F6, cases);
}

struct new_case {
  const char *what;
  int row, col;
  int index;  // of the new entry
  std::string text;
};

TEST_F(FieldCommandsTest, NewFieldTakesItsPlaceInReadingOrder) {
  const new_case cases[] = {
      {"one further: a one-cell field before it", 5, 16, 2,
       "♦abc♦d♦fg♦hi\n jklmnopqrst\n♦uvwxyz    Q"},
      {"at the start of a row", 6, 10, 3, "♦abc♦defg♦hi\n♦jklmnopqrst\n♦uvwxyz    Q"},
      {"on the bottom-right cell", 7, 21, 4, "♦abc♦defg♦hi\n jklmnopqrst\n♦uvwxyz    ♦"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(sample_pan);
    const auto before = table();
    const std::string looks = panel_attrs();
    const int k = c.index - 1;        // the field the cursor was in
    lib.active.table[k].grouped = 1;  // copied with the rest of the entry
    command(PAN_KEY_F6, c.row, c.col);
    EXPECT_EQ(mem::bells(), 0);
    EXPECT_EQ(panel_text(), c.text);
    ASSERT_EQ(lib.active.count, 5);

    const field_entry &added = lib.active.table[c.index];
    EXPECT_STREQ(added.name, "");
    EXPECT_STREQ(added.attr_letters, before[k].attr_letters);
    EXPECT_EQ(added.protected_, before[k].protected_);
    EXPECT_EQ(added.grouped, 1);
    EXPECT_EQ(added.row, c.row);
    EXPECT_EQ(added.col, c.col);
    for (int i = 0; i < 4; ++i) {
      const field_entry &now = lib.active.table[i < c.index ? i : i + 1];
      EXPECT_STREQ(now.name, before[i].name);
      EXPECT_EQ(now.row, before[i].row);
      EXPECT_EQ(now.col, before[i].col);
    }
    // Only the new start cell changed its look: the panel attribute.
    const std::size_t at = (c.row - lib.active.area.top) * 12 + (c.col - lib.active.area.left);
    EXPECT_EQ(get_attr(c.row, c.col), panel_attr_1);
    std::string expected = looks;
    expected[at] = static_cast<char>(panel_attr_1);
    EXPECT_EQ(panel_attrs(), expected);
  }
  // The one-cell field is what the library reads.
  start(sample_pan);
  command(PAN_KEY_F6, 5, 16);
  EXPECT_EQ(field_text(1), "d");
  EXPECT_EQ(field_text(2), "fg");
}

TEST_F(FieldCommandsTest, NewFieldIsRefusedWhenTheTableIsFull) {
  for (int fields : {499, 500}) {
    SCOPED_TRACE(fields);
    // Full screen; the start cells fill the first rows.
    ASSERT_NO_FATAL_FAILURE(start_with_fields(fields));
    command(PAN_KEY_F6, 20, 40);
    EXPECT_EQ(lib.active.count, 500);
    EXPECT_EQ(mem::bells(), fields == 500 ? 1 : 0);
    EXPECT_EQ(shown_char(20, 40), fields == 500 ? ' ' : field_marker);
  }
}

// A table holds as many entries as the panel needed: a new field makes room.
TEST_F(FieldCommandsTest, NewFieldGrowsATableLoadedFull) {
  for (int fields : {32, 64}) {
    SCOPED_TRACE(fields);
    ASSERT_NO_FATAL_FAILURE(start_with_fields(fields));
    command(PAN_KEY_F6, 20, 40);
    ASSERT_EQ(lib.active.count, fields + 1);
    EXPECT_EQ(mem::bells(), 0);
    EXPECT_EQ(shown_char(20, 40), field_marker);
    for (int k = 0; k < fields; ++k) {
      EXPECT_EQ(table_entry(k).row, k / 80);
      EXPECT_EQ(table_entry(k).col, k % 80);
    }
    EXPECT_EQ(table_entry(fields).row, 20);
    EXPECT_EQ(table_entry(fields).col, 40);
  }
}

// ---- F8 -----------------------------------------------------------------------

TEST_F(FieldCommandsTest, DeleteFieldGivesItsCellsToTheFieldBefore) {
  start(sample_pan);
  // The last field: its region, up to the bottom-right cell, takes the
  // colours of field 2; the top-left marker ends the walk.
  command(PAN_KEY_F8, 7, 10);
  EXPECT_EQ(mem::bells(), 0);
  EXPECT_EQ(panel_text(), "♦abc♦defg♦hi\n jklmnopqrst\n uvwxyz    Q");
  ASSERT_EQ(lib.active.count, 3);
  for (int c = 10; c <= 21; ++c) EXPECT_EQ(get_attr(7, c), lab_attr) << c;
  EXPECT_EQ(get_attr(5, 10), panel_attr_1);
  EXPECT_EQ(get_attr(5, 11), lab_attr);
  EXPECT_EQ(field_text(2), "hi jklmnopqrst uvwxyz    Q");

  // A middle field: the walk stops at the next marker.
  command(PAN_KEY_F8, 5, 14);
  EXPECT_EQ(panel_text(), "♦abc defg♦hi\n jklmnopqrst\n uvwxyz    Q");
  ASSERT_EQ(lib.active.count, 2);
  for (int c = 11; c <= 18; ++c) EXPECT_EQ(get_attr(5, c), lab_attr) << c;
  EXPECT_EQ(get_attr(5, 19), panel_attr_1);
  EXPECT_EQ(lib.active.table[1].row, 5);
  EXPECT_EQ(lib.active.table[1].col, 19);
  EXPECT_STREQ(lib.active.table[1].name, "LAB");
  EXPECT_EQ(field_text(0), "abc defg");
}

TEST_F(FieldCommandsTest, DeleteFieldIsRefusedAwayFromAStartCellAndOnTheTopLeft) {
  const std::vector<place_case> cases = {
      {"the top-left cell", 5, 10},
      {"inside a field", 5, 16},
      {"right behind a start cell", 5, 20},
      {"the bottom-right cell", 7, 21},
  };
  expect_refused(PAN_KEY_F8, cases);
}

TEST_F(FieldCommandsTest, AFieldAddedThenDeletedLeavesThePanelAsBefore) {
  start(sample_pan);
  const auto before = table();
  const std::string looks = panel_attrs();
  command(PAN_KEY_F6, 6, 14);
  EXPECT_EQ(lib.active.count, 5);
  command(PAN_KEY_F8, 6, 14);
  EXPECT_TRUE(same_table(before));
  EXPECT_EQ(panel_text(),
            "♦abc♦defg♦hi\n"
            " jkl nopqrst\n"  // the marker's cell is a blank now
            "♦uvwxyz    Q");
  EXPECT_EQ(panel_attrs(), looks);
  EXPECT_EQ(mem::bells(), 0);
}

// ---- F7 -----------------------------------------------------------------------

struct which_case {
  const char *what;
  int row, col;
  int edited;
  const char *shown;  // the dialog as it opens
};

TEST_F(FieldCommandsTest, ModifyFieldEditsTheFieldTheCursorIsIn) {
  const which_case cases[] = {
      {"a start cell: the field before", 5, 19, 1, "N|Y|Y|N|N|2|N|IN      "},
      {"the top-left cell: field 0", 5, 10, 0, "Y|N|N|N|N|4|N|LAB     "},
      {"inside the second LAB", 6, 15, 2, "Y|N|N|N|N|4|N|LAB     "},
      {"the bottom-right cell", 7, 21, 3, "N|Y|Y|N|N|2|N|IN      "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(sample_pan);
    const auto before = table();
    const std::string text = panel_text();
    // Protected, nothing else, colour 5.
    command(PAN_KEY_F7, c.row, c.col, answer("YNNNN5N"));
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0], c.shown);
    for (int k = 0; k < lib.active.count; ++k) {
      SCOPED_TRACE(k);
      if (k == c.edited) {
        EXPECT_STREQ(lib.active.table[k].attr_letters, "P5");
        EXPECT_EQ(lib.active.table[k].protected_, 1);
      } else {
        EXPECT_STREQ(lib.active.table[k].attr_letters, before[k].attr_letters);
        EXPECT_EQ(lib.active.table[k].protected_, before[k].protected_);
      }
      EXPECT_STREQ(lib.active.table[k].name, before[k].name);
    }
    EXPECT_EQ(panel_text(), text);
    // Every cell of the edited field, and no other, in 15h.
    const int16_t start_row = lib.active.table[c.edited].row,
                  start_col = lib.active.table[c.edited].col;
    const int next = (c.edited + 1) % lib.active.count;
    for (pos at = cursor_next({start_row, start_col});
         at.row != lib.active.table[next].row || at.col != lib.active.table[next].col;
         at = cursor_next(at))
      EXPECT_EQ(get_attr(at), 0x15) << at.row << "," << at.col;
    EXPECT_EQ(get_attr(start_row, start_col), panel_attr_1);
    EXPECT_EQ(get_attr(lib.active.table[next].row, lib.active.table[next].col), panel_attr_1);
    for (int k = 0; k < lib.active.count; ++k)
      if (k != c.edited) {
        EXPECT_NE(get_attr(cursor_next({lib.active.table[k].row, lib.active.table[k].col})), 0x15)
            << "field " << k << " repainted";
      }
  }
}

// A panel on background 0: field 0 with the letters under test, field 1
// after it in 03h.
std::string letters_pan(const std::string &letters, const std::string &name = "") {
  std::string tag = "tag $";
  if (!letters.empty() || !name.empty()) tag += " " + (letters.empty() ? "u" : letters);
  if (!name.empty()) tag += " " + name;
  return "size 5 10 6 21\n" + tag + "\ntag # 3\n$abc#def\n";
}

struct shown_case {
  const char *letters;
  const char *name;
  const char *shown;
};

TEST_F(FieldCommandsTest, TheDialogShowsTheLettersAsSwitches) {
  const shown_case cases[] = {
      {"", "", "N|N|N|N|N|7|N|        "},        {"P_HDBR3", "zip", "Y|Y|Y|Y|Y|3|Y|ZIP     "},
      {"U2", "", "N|N|N|N|N|2|N|        "},      {"h", "", "N|N|Y|N|N|7|N|        "},
      {"RP", "total", "Y|N|N|N|N|7|Y|TOTAL   "}, {"0b", "abcdefgh", "N|N|N|N|Y|0|N|ABCDEFGH"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.letters);
    start(letters_pan(c.letters, c.name));
    command(PAN_KEY_F7, 5, 12, {PAN_KEY_ESC});
    ASSERT_EQ(shots.size(), 1U);
    EXPECT_EQ(shots[0], c.shown);
  }
}

struct built_case {
  const char *from;
  std::string typed;  // prot under high dark blink color rev
  const char *letters;
  int protected_;
  uint8_t attr;
};

TEST_F(FieldCommandsTest, NewLettersAreBuiltInTheirFixedOrder) {
  const built_case cases[] = {
      // Dark wins over reverse: the text takes the background colour.
      {"", "YYYYY7Y", "P_HDBR7", 1, 0x88},
      {"P_HDBR7", "NNNNN N", "U", 0, 0x07},
      {"", "yNyNN4y", "PHR4", 1, 0x48},
      // Neither P nor U shows "N" and writes U; no digit shows 7, kept.
      {"h", "", "UH7", 0, 0x0F},
      {"P1", "", "P1", 1, 0x01},
      {"", "NYNNN2N", "U_2", 0, 0x02},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " <- " + c.typed);
    start(letters_pan(c.from));
    command(PAN_KEY_F7, 5, 12, answer(c.typed));
    EXPECT_STREQ(lib.active.table[0].attr_letters, c.letters);
    EXPECT_EQ(lib.active.table[0].protected_, c.protected_);
    for (int col = 11; col <= 13; ++col) EXPECT_EQ(get_attr(5, col), c.attr) << col;
    // The repaint stops at field 1, whose marker is back.
    EXPECT_EQ(get_attr(5, 14), 0x07);
    for (int col = 15; col <= 21; ++col) EXPECT_EQ(get_attr(5, col), 0x03) << col;
    EXPECT_EQ(screen_text(5, 10, 6, 21), "♦abc♦def    \n            ");
  }
}

struct typo_case {
  int tabs;           // from Protected to the field, in reading order
  const char *typed;  // refused keys, then the one taken
  const char *letters;
};

// A typo in a switch or the colour is refused with a click and the field
// keeps what it held, so the next key still lands there: read as "No", a
// slip would drop the attribute (a password field saved unmasked).
TEST_F(FieldCommandsTest, SwitchesTakeOnlyYesOrNoAndTheColourOnlyADigit0To7) {
  const typo_case cases[] = {
      {0, "xy", "P7"},   {1, "tY", "U_7"},  {2, "1y", "UH7"}, {3, "-y", "UD7"},
      {4, "by", "UB7"},  {6, "ty", "UR7"},  {8, "ry", "UM7"}, {5, "z8-3", "U3"},
      {5, "9 ", "U"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.tabs) + " " + c.typed);
    start(letters_pan(""));
    mem::reset_bells();
    std::vector<uint16_t> keys(static_cast<std::size_t>(c.tabs), PAN_KEY_TAB);
    for (const char *t = c.typed; *t != '\0'; ++t) keys.push_back(static_cast<uint8_t>(*t));
    keys.push_back(PAN_KEY_ENTER);
    command(PAN_KEY_F7, 5, 12, keys);
    EXPECT_EQ(mem::bells(), static_cast<int>(std::strlen(c.typed)) - 1);
    EXPECT_STREQ(lib.active.table[0].attr_letters, c.letters);
  }
  // What they were stays when a typo is all that was typed.
  start(letters_pan("pm2"));
  mem::reset_bells();
  std::vector<uint16_t> keys(8, PAN_KEY_TAB);
  keys.push_back('r');
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 12, keys);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_STREQ(lib.active.table[0].attr_letters, "PM2");
}

TEST_F(FieldCommandsTest, TheMaskedSwitchShowsAndSetsTheLetterM) {
  shoot = [] {
    char text[4] = "";
    pan_get_field("masked", 1, text);
    return std::string(text);
  };
  start(letters_pan("pm2"));
  command(PAN_KEY_F7, 5, 12, {PAN_KEY_ENTER});
  EXPECT_EQ(shots.at(0), "Y");
  EXPECT_STREQ(lib.active.table[0].attr_letters, "PM2");

  // Tab past the seven switches and the name onto Masked.
  start(letters_pan(""));
  std::vector<uint16_t> keys(8, PAN_KEY_TAB);
  keys.push_back('y');
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 12, keys);
  EXPECT_EQ(shots.at(0), "N");
  EXPECT_STREQ(lib.active.table[0].attr_letters, "UM7");
  EXPECT_EQ(lib.active.table[0].protected_, 0);
}

// AGE with two rules; CITY with none.
const char *const checked_pan =
    "size 5 10 6 40\n"
    "tag $ p\n"
    "tag # u age city\n"
    "check AGE required\n"
    "check age int 18 130\n"
    "$Age #     $City #          \n";

// The dialog's three check lines, joined with '|', trailing blanks gone.
std::string check_lines_shown() {
  std::string s;
  for (int i = 1; i <= 3; ++i) {
    // The dialog runs in UTF-8 text: up to 4 bytes a cell.
    std::string text(pan_field_size("check", i), '\0');
    pan_get_field("check", i, text.data());
    if (i > 1) s += '|';
    s += std::string(without_trailing_blanks(text.c_str()));
  }
  return s;
}

// Tab past the switches, the name and Masked onto check line n, clear it,
// type the rule.
std::vector<uint16_t> rule_on_line(int n, const std::string &rule) {
  std::vector<uint16_t> keys(static_cast<std::size_t>(8 + n), PAN_KEY_TAB);
  keys.push_back(PAN_KEY_CTRL_END);
  keys.insert(keys.end(), rule.begin(), rule.end());
  return keys;
}

std::vector<std::string> rules_of(int k) {
  std::vector<std::string> out;
  for (const auto &r : lib.active.checks->rules)
    if (r.field == k) out.push_back(r.text);
  return out;
}

TEST_F(FieldCommandsTest, TheCheckLinesShowAndEditTheFieldsRules) {
  shoot = check_lines_shown;
  start(checked_pan);
  command(PAN_KEY_F7, 5, 16, {PAN_KEY_ESC});
  EXPECT_EQ(shots.at(0), "required|int 18 130|");
  // A third rule for AGE.
  auto keys = rule_on_line(3, "message Your age");
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(rules_of(1), (std::vector<std::string>{"required", "int 18 130", "message Your age"}));
  // The first line cleared: the rule goes, the others stay in order.
  keys = rule_on_line(1, "");
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(rules_of(1), (std::vector<std::string>{"int 18 130", "message Your age"}));
  // CITY gets one that names AGE.
  keys = rule_on_line(1, "same age");
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 30, keys);
  EXPECT_EQ(rules_of(3), (std::vector<std::string>{"same age"}));
  EXPECT_EQ(lib.active.checks->rules.back().other, 1);
  command(PAN_KEY_F7, 5, 30, {PAN_KEY_ESC});
  EXPECT_EQ(shots.back(), "same AGE||");
}

// The dialog ran in code page 437 text: Ł could not be typed into a rule,
// and a rule holding it showed as '?' and was saved so.
TEST_F(FieldCommandsTest, RulesBeyondCodePage437AreTypedShownAndSavedAsUtf8) {
  shoot = check_lines_shown;
  start(checked_pan);
  state.edit_row = 5;
  state.edit_col = 30;
  const std::vector<uint16_t> to_line = rule_on_line(1, "");
  mem::push_keys({PAN_KEY_F7});
  mem::push_keys(to_line);
  mem::push_chars("chars a-zął-ż東");
  mem::push_keys({PAN_KEY_ENTER});
  ASSERT_TRUE(edit_step());
  EXPECT_EQ(mem::bells(), 0);
  EXPECT_EQ(rules_of(3), (std::vector<std::string>{"chars a-zął-ż東"}));
  command(PAN_KEY_F7, 5, 30, {PAN_KEY_ESC});
  EXPECT_EQ(shots.back(), "chars a-zął-ż東||");
  // Saved in UTF-8 (code page 437 has no Ł), and loaded back the same.
  shoot = [] { return std::string(); };
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  const std::string saved = file("work.pan");
  EXPECT_EQ(saved.rfind("\xEF\xBB\xBF", 0), 0U);
  EXPECT_NE(saved.find("check CITY chars a-zął-ż東\n"), std::string::npos) << saved;
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_activate(saved.c_str());
  pan_put_field("age", 1, "20");
  pan_put_field("city", 1, "łódź");
  EXPECT_EQ(pan_validate(), 4);  // ó and d are not in the set
  pan_put_field("city", 1, "żal東");
  EXPECT_EQ(pan_validate(), 0);
  pan_destroy();
  pan_text_encoding(PAN_TEXT_CP437);
}

TEST_F(FieldCommandsTest, ARuleTheLoaderWouldRefuseKeepsTheDialogOnItsLine) {
  shoot = check_lines_shown;
  start(checked_pan);
  // Line 2 made "int 18 x", then Enter; the dialog comes back on line 2.
  auto keys = rule_on_line(2, "int 18 x");
  keys.push_back(PAN_KEY_ENTER);
  keys.push_back(PAN_KEY_CTRL_END);
  for (char c : std::string("length 1 3")) keys.push_back(static_cast<uint8_t>(c));
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_EQ(rules_of(1), (std::vector<std::string>{"required", "length 1 3"}));
  // A field no rule can name, and Esc after the refusal, change nothing.
  keys = rule_on_line(1, "same nobody");
  keys.push_back(PAN_KEY_ENTER);
  keys.push_back(PAN_KEY_ESC);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(mem::bells(), 2);
  EXPECT_EQ(rules_of(1), (std::vector<std::string>{"required", "length 1 3"}));
}

TEST_F(FieldCommandsTest, RulesThatDoNotFitTheLinesAreShownButKept) {
  shoot = check_lines_shown;
  start(
      "size 5 10 6 40\ntag $ p\ntag # u age\ncheck age required\ncheck age int 1 2\n"
      "check age length 1 2\ncheck age message four\n$Age #     \n");
  auto keys = rule_on_line(1, "oneof x");  // Tab passes over the protected lines
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(shots.at(0), "required|int 1 2|length 1 2");
  EXPECT_EQ(rules_of(1).size(), 4U);
  EXPECT_EQ(rules_of(1).front(), "required");
}

TEST_F(FieldCommandsTest, EscInTheDialogChangesNothing) {
  start(sample_pan);
  const auto before = table();
  const std::string looks = panel_attrs();
  mem::push_keys({PAN_KEY_INSERT});
  ASSERT_TRUE(edit_step());
  std::vector<uint16_t> keys = answer("YYYYY1YNEWNAME", PAN_KEY_ESC);
  command(PAN_KEY_F7, 6, 12, keys);
  EXPECT_TRUE(same_table(before));
  EXPECT_EQ(panel_text(), sample_start);
  EXPECT_EQ(panel_attrs(), looks);
  EXPECT_EQ(mem::bells(), 0);
  // The designer's insert mode keeps its cursor shape over the dialog.
  EXPECT_EQ(lib.cursor.shape, 1);
}

struct name_case {
  const char *what;
  int row, col;  // cursor, in the field renamed
  std::string typed;
  const char *name;
};

TEST_F(FieldCommandsTest, NamesAreTakenAsTypedUnlessOnlyTheCaseChanged) {
  const name_case cases[] = {
      {"case only", 5, 12, "lab", "LAB"},
      {"case only, second of its name", 6, 12, "Lab", "LAB"},
      {"nothing typed", 5, 12, "", "LAB"},
      {"a new name keeps its trailing blanks", 5, 12, "NEW", "NEW     "},
      {"a longer name", 5, 12, "LABEL", "LABEL   "},
      {"eight characters", 7, 12, "ABCDEFGH", "ABCDEFGH"},
      {"lower case, kept as typed", 5, 16, "zip", "zip     "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(sample_pan);
    const auto before = table();
    const int k = field_at(c.row, c.col);
    command(PAN_KEY_F7, c.row, c.col, rename(c.typed));
    EXPECT_STREQ(lib.active.table[k].name, c.name);
    // The letters come back as they were: no switch was touched.
    for (int i = 0; i < lib.active.count; ++i) {
      EXPECT_STREQ(lib.active.table[i].attr_letters, before[i].attr_letters);
      if (i != k) {
        EXPECT_STREQ(lib.active.table[i].name, before[i].name);
      }
    }
  }
}

// A name the loader would refuse gave a file that could not be read back,
// and a move or resize then ended the designer: the click, and the dialog
// waits on its name field for a better one.
TEST_F(FieldCommandsTest, NamesTheLoaderRefusesAreRefusedWithTheDialogKept) {
  const char *const refused[] = {"1x", "a b", " ab", "a_b", "x-y", "ab\n", "\xC9x"};
  std::vector<uint16_t> keys;
  for (const char *typed : refused) {
    SCOPED_TRACE(typed);
    start(sample_pan);
    const auto before = table();
    const std::string looks = panel_attrs();
    keys = rename(typed);
    keys.push_back(PAN_KEY_ESC);
    shoot = [] { return std::to_string(lib.depth) + "|" + dialog_state(); };
    command(PAN_KEY_F7, 5, 16, keys);
    EXPECT_EQ(mem::bells(), 1);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots.back().substr(0, 2), "3|") << "the dialog is still up";
    EXPECT_TRUE(same_table(before));
    EXPECT_EQ(panel_attrs(), looks);
  }
  // The dialog says why, as the save dialog does; a click alone said nothing.
  start(sample_pan);
  shoot = [] { return screen_text(23, 12, 23, 67); };
  keys = rename("1x");
  keys.push_back(PAN_KEY_ESC);
  command(PAN_KEY_F7, 5, 16, keys);
  ASSERT_GE(shots.size(), 2U);
  EXPECT_EQ(shots.front(), "║" + std::string(54, ' ') + "║");
  EXPECT_EQ(shots.back(), "║ A name is a letter, then letters and digits.         ║");
  shoot = [] { return screen_text(); };
  // Put right in the same dialog: the cursor waits in the name field.
  start(sample_pan);
  keys = rename("1x");
  keys.push_back(PAN_KEY_CTRL_END);
  for (char c : std::string("zip9")) keys.push_back(static_cast<uint8_t>(c));
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_STREQ(lib.active.table[1].name, "zip9    ");
  // Blanks make an unnamed field, which is allowed.
  keys.assign(7, PAN_KEY_TAB);
  keys.push_back(PAN_KEY_CTRL_END);
  keys.push_back(PAN_KEY_ENTER);
  command(PAN_KEY_F7, 5, 16, keys);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_STREQ(lib.active.table[1].name, "        ");
}

TEST_F(FieldCommandsTest, ANewFieldCanBeNamedAndColouredAtOnce) {
  start(sample_pan);
  command(PAN_KEY_F6, 6, 14);
  ASSERT_EQ(lib.active.count, 5);
  // The new field is unnamed and carries field 2's letters.
  command(PAN_KEY_F7, 6, 16, answer("NNYNN6NQTY"));
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0], "Y|N|N|N|N|4|N|        ");
  EXPECT_STREQ(lib.active.table[3].name, "QTY     ");
  EXPECT_STREQ(lib.active.table[3].attr_letters, "UH6");
  EXPECT_EQ(lib.active.table[3].protected_, 0);
  for (int c = 15; c <= 21; ++c) EXPECT_EQ(get_attr(6, c), 0x1E) << c;
  EXPECT_EQ(get_attr(6, 13), lab_attr);  // field 2 keeps its looks
  EXPECT_EQ(field_text(3), "nopqrst");
  EXPECT_STREQ(lib.active.table[2].name, "LAB");
}

}  // namespace
