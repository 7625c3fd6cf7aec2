// The field input engine: typing, editing, moving, response keys and the
// result variables, on panels loaded from definition strings.
#include <string>
#include <vector>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;
using test::screen_text;

constexpr uint16_t esc = PAN_KEY_ESC;

class InputTest : public test::LibraryTest {
 protected:
  static void load(const std::string &utf8) { pan_activate(def(utf8).c_str()); }
  // Runs the loop over keys, ended by Esc; returns where the cursor stood.
  static std::pair<int, int> run(std::vector<uint16_t> keys, const char *name = "", int sub = 1) {
    keys.push_back(esc);
    mem::push_keys(keys);
    EXPECT_EQ(pan_execute(name, sub, 0), esc);
    EXPECT_EQ(mem::keys_left(), 0u);
    return {pan_row, pan_col};
  }
  static std::string text(int row, int left, int right) {
    return screen_text(row, left, row, right);
  }
};

// Field 0 holds ABCD in row 0, columns 1-4; the rest is protected.
const char *abcd = "size 0 0 1 9\ntag $\ntag # p\n$ABCD#xxxx\n";

TEST_F(InputTest, AbcdEditing) {
  struct {
    const char *what;
    std::vector<uint16_t> keys;
    const char *after;
    int col;
  } cases[] = {
      {"overtype", {PAN_KEY_RIGHT, 'X'}, " AXCD", 3},
      {"insert", {PAN_KEY_RIGHT, PAN_KEY_INSERT, 'X'}, " AXBC", 3},
      {"delete", {PAN_KEY_RIGHT, PAN_KEY_DELETE}, " ACD ", 2},
      {"clear to end", {PAN_KEY_RIGHT, PAN_KEY_CTRL_END}, " A   ", 2},
      {"delete last cell", {PAN_KEY_END, PAN_KEY_DELETE}, " ABC ", 4},
      {"backspace deletes nothing", {PAN_KEY_RIGHT, PAN_KEY_BACKSPACE}, " ABCD", 1},
  };
  for (auto &c : cases) {
    load(abcd);
    auto [row, col] = run(c.keys);
    EXPECT_EQ(text(0, 0, 4), c.after) << c.what;
    EXPECT_EQ(row, 0) << c.what;
    EXPECT_EQ(col, c.col) << c.what;
    EXPECT_EQ(get_char(0, 0), 0) << c.what;
    EXPECT_EQ(get_char(0, 5), 0) << c.what;
  }
}

// A resize reaches the program only when it asked: then it ends the wait
// for a key and the input loop, whatever the checks say.
TEST_F(InputTest, AResizeIsAKeyOnlyAfterPanResizeKey) {
  pan_activate(def("tag $ p\ntag # u name\ncheck name required\n$ Name:#     $\n").c_str());
  int rows = 0, cols = 0;
  mem::push_resize(24, 80);
  mem::push_keys({'x'});
  EXPECT_EQ(pan_get_key(), 'x');
  pan_terminal_size(&rows, &cols);
  EXPECT_EQ(std::make_pair(rows, cols), std::make_pair(24, 80));

  pan_resize_key(1);
  mem::push_resize(20, 60);
  EXPECT_EQ(pan_get_key(), PAN_KEY_RESIZE);
  pan_terminal_size(&rows, &cols);
  EXPECT_EQ(std::make_pair(rows, cols), std::make_pair(20, 60));
  // The empty required field does not hold it: nothing was answered.
  mem::push_keys({PAN_KEY_RIGHT});
  mem::push_resize(40, 120);
  EXPECT_EQ(pan_execute("name", 1, 0), PAN_KEY_RESIZE);
  EXPECT_EQ(mem::bells(), 0);
  EXPECT_EQ(pan_row, 0);
  EXPECT_EQ(pan_col, 9);

  pan_resize_key(0);
  mem::push_resize(25, 80);
  mem::push_keys({esc});
  EXPECT_EQ(pan_execute("name", 1, 0), esc);
  EXPECT_EQ(mem::keys_left(), 0u);
}

TEST_F(InputTest, InsertModeShapesAndIsNotCarriedIntoNextCall) {
  load(abcd);
  mem::set_on_empty([] {
    // Looked at while the loop waits after Insert.
    EXPECT_EQ(lib.insert_mode, 1);
    EXPECT_EQ(lib.cursor.shape, 1);
    mem::push_keys({esc});
  });
  mem::push_keys({PAN_KEY_INSERT});
  pan_execute("", 1, 0);
  mem::set_on_empty(nullptr);
  EXPECT_EQ(lib.insert_mode, 0);
  EXPECT_EQ(lib.cursor.shape, 0);
  EXPECT_EQ(lib.cursor.row, 25);  // hidden at the end
  run({'Z'});
  EXPECT_EQ(text(0, 0, 4), " ZBCD");  // overtype again
}

TEST_F(InputTest, RefusedKeysClickAndChangeNothing) {
  // Field 1 is protected; (0,5) is its start cell.
  struct {
    const char *what;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"typing on a start cell", {PAN_KEY_END, PAN_KEY_RIGHT, 'x'}},
      {"typing in a protected field", {PAN_KEY_DOWN, 'x'}},
      {"key without a character", {0x1E00}},
      {"End in a protected field", {PAN_KEY_DOWN, PAN_KEY_END}},
      {"Delete on a start cell", {PAN_KEY_LEFT, PAN_KEY_DELETE}},
      {"Ctrl+End in a protected field", {PAN_KEY_DOWN, PAN_KEY_CTRL_END}},
  };
  for (auto &c : cases) {
    load(abcd);
    std::string before = screen_text(0, 0, 1, 9);
    mem::reset_bells();
    run(c.keys);
    EXPECT_EQ(mem::bells(), 1) << c.what;
    EXPECT_EQ(screen_text(0, 0, 1, 9), before) << c.what;
  }
}

TEST_F(InputTest, MovementKeysWrapAtTheEdges) {
  // Rows 2-4, columns 10-19; one unprotected field covering everything.
  const char *box = "size 2 10 4 19\ntag $\n$\n";
  struct {
    const char *what;
    std::vector<uint16_t> keys;
    int row, col;
  } cases[] = {
      {"start", {}, 2, 11},
      {"left to the start cell", {PAN_KEY_LEFT}, 2, 10},
      {"left from top-left to bottom-right", {PAN_KEY_LEFT, PAN_KEY_LEFT}, 4, 19},
      {"backspace the same", {PAN_KEY_BACKSPACE, PAN_KEY_BACKSPACE}, 4, 19},
      {"right from bottom-right to top-left", {PAN_KEY_LEFT, PAN_KEY_LEFT, PAN_KEY_RIGHT}, 2, 10},
      {"right over a row end", {PAN_KEY_END, PAN_KEY_UP, PAN_KEY_UP, PAN_KEY_RIGHT}, 3, 10},
      {"up from the top row", {PAN_KEY_UP}, 4, 11},
      {"down from the bottom row", {PAN_KEY_UP, PAN_KEY_DOWN}, 2, 11},
      {"down", {PAN_KEY_DOWN}, 3, 11},
      {"end", {PAN_KEY_END}, 4, 19},
      {"home", {PAN_KEY_END, PAN_KEY_HOME}, 2, 11},
  };
  for (auto &c : cases) {
    load(box);
    auto [row, col] = run(c.keys);
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(col, c.col) << c.what;
  }
}

// Row 0: field 0 (protected label), field 1 input A at col 5, field 2
// protected at col 10, field 3 input B at col 15, field 4 protected at col
// 20. Row 1: field 5 protected label, field 6 input C at col 25, field 7
// protected from col 30 to the end.
const char *form =
    "size 0 0 2 39\n"
    "tag $ p\n"
    "tag # u a b c\n"
    "$ab  #xxx $cd  #yyy $ef\n"
    "$lbl                     #zzz $\n";

TEST_F(InputTest, FieldMovesFromOrdinaryCellsAndStartCells) {
  struct {
    const char *what;
    std::vector<uint16_t> keys;
    int row, col;
  } cases[] = {
      {"start in the first unprotected field", {}, 0, 6},
      {"tab", {PAN_KEY_TAB}, 0, 16},
      {"keypad enter is tab", {PAN_KEY_KP_ENTER}, 0, 16},
      {"tab wraps over protected fields", {PAN_KEY_TAB, PAN_KEY_TAB, PAN_KEY_TAB}, 0, 6},
      {"shift-tab wraps backwards", {PAN_KEY_SHIFT_TAB}, 1, 26},
      {"enter goes to the next row's field", {PAN_KEY_ENTER}, 1, 26},
      {"enter from the last row wraps", {PAN_KEY_ENTER, PAN_KEY_ENTER}, 0, 6},
      {"home", {PAN_KEY_TAB, PAN_KEY_HOME}, 0, 6},
      // Arrowing onto field 3's start cell (0,15): it counts with field 2.
      {"tab from a start cell", {PAN_KEY_TAB, PAN_KEY_LEFT, PAN_KEY_TAB}, 0, 16},
      {"shift-tab from a start cell", {PAN_KEY_TAB, PAN_KEY_LEFT, PAN_KEY_SHIFT_TAB}, 0, 6},
      {"typing runs on over protected fields", {'1', '2', '3', '4'}, 0, 16},
      {"end in an input field", {PAN_KEY_END}, 0, 9},
  };
  for (auto &c : cases) {
    load(form);
    auto [row, col] = run(c.keys);
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(col, c.col) << c.what;
  }
  load(form);
  run({'1', '2', '3', '4', '5'});
  EXPECT_EQ(text(0, 5, 17), " 1234 cd   5y");
}

TEST_F(InputTest, TypingIntoBottomRightCellWrapsToFieldOne) {
  // Field 0 input at the top-left; field 1 input runs to the bottom-right.
  load("size 0 0 1 4\ntag $\ntag #\n$ab#x\n");
  // Start in field 0 (0,1); go to field 1's last cell (1,4), type.
  auto [row, col] = run({PAN_KEY_TAB, PAN_KEY_END, 'z'});
  EXPECT_EQ(get_char(1, 4), 'z');
  // From the top-left start cell (owned by field 0) the search starts at
  // field 1 and tries field 0 last.
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 4);
}

TEST_F(InputTest, OnlyUnprotectedFieldComesBackToItsFirstCell) {
  load(abcd);
  auto [row, col] = run({'1', '2', '3', '4'});
  EXPECT_EQ(text(0, 0, 4), " 1234");
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 1);
}

TEST_F(InputTest, FieldWithoutCellsIsReachedAndRefusesTyping) {
  // Field 1 (col 3) has no cells: field 2's start cell follows at once.
  load("size 0 0 1 9\ntag $ p\ntag #\ntag ! p\n$ab#!cd\n");
  mem::reset_bells();
  auto [row, col] = run({'x'});
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_EQ(get_char(0, 4), 0);
}

TEST_F(InputTest, AllProtectedPanelParksCursorAtScreenTopLeft) {
  load("size 5 10 7 20\ntag $ p\n$text\n");
  struct {
    std::vector<uint16_t> keys;
    int row, col;
    int bells;
  } cases[] = {
      {{}, 0, 0, 0},
      {{PAN_KEY_TAB, PAN_KEY_SHIFT_TAB, PAN_KEY_KP_ENTER}, 0, 0, 0},
      {{'a', PAN_KEY_DELETE, PAN_KEY_CTRL_END}, 0, 0, 3},
      {{PAN_KEY_ENTER}, 0, 20, 0},
      {{PAN_KEY_ENTER, PAN_KEY_HOME}, 0, 0, 0},
      // Outside the panel, the column steps without the row being pulled in.
      {{PAN_KEY_RIGHT}, 0, 1, 0},
  };
  for (auto &c : cases) {
    mem::reset_bells();
    auto [row, col] = run(c.keys);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(mem::bells(), c.bells);
  }
}

TEST(DefaultResponseKeys, AreEveryFunctionKeyThePagingKeysEscAndCtrlEnter) {
  const std::vector<uint16_t> expected = {
      0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400,
      0x8500, 0x8600, 0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00,
      0x5C00, 0x5D00, 0x8700, 0x8800, 0x4900, 0x5100, 0x001B, 0x000A, 0x0000,
  };
  EXPECT_EQ(std::vector<uint16_t>(std::begin(default_resp_keys), std::end(default_resp_keys)),
            expected);
}

TEST_F(InputTest, ResponseListsBuiltInOwnAndRestored) {
  load(abcd);
  for (uint16_t key : std::vector<uint16_t>{PAN_KEY_ESC, PAN_KEY_F12, PAN_KEY_CTRL_ENTER,
                                            PAN_KEY_PGDN, PAN_KEY_SHIFT_F1}) {
    mem::push_keys({key});
    EXPECT_EQ(pan_execute("", 1, 0), key);
  }
  mem::push_keys({PAN_KEY_ENTER, PAN_KEY_F1});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_F1);  // Enter moved instead

  static const uint16_t own[] = {PAN_KEY_TAB, 'q', 0};
  pan_resp_keys(own);
  mem::push_keys({PAN_KEY_RIGHT, PAN_KEY_TAB});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_TAB);
  EXPECT_EQ(pan_col, 2);
  mem::push_keys({PAN_KEY_ESC, 'q'});  // Esc is typed as text now
  EXPECT_EQ(pan_execute("", 1, 0), 'q');
  EXPECT_EQ(get_char(0, 1), 0x1B);

  pan_resp_keys(nullptr);
  EXPECT_EQ(lib.resp_keys, default_resp_keys);
  mem::push_keys({PAN_KEY_TAB, esc});
  EXPECT_EQ(pan_execute("", 1, 0), esc);
}

TEST_F(InputTest, ControlCharactersAreTypedAsText) {
  load(abcd);
  run({0x0001, 0x0007});
  EXPECT_EQ(get_char(0, 1), 0x01);
  EXPECT_EQ(get_char(0, 2), 0x07);
}

TEST_F(InputTest, ResultVariablesNameTheOwnerField) {
  load("size 0 0 1 29\ntag $ p\ntag # u amount\ntag ! u\n$#aa$#bb$!cc$!dd\n");
  // Fields: 0 $ (0,0); 1 # AMOUNT (0,1); 2 $; 3 # AMOUNT; 4 $; 5 ! unnamed; 6 $; 7 !.
  run({PAN_KEY_TAB});
  EXPECT_STREQ(pan_field_name, "AMOUNT");
  EXPECT_EQ(pan_field_sub, 2);
  EXPECT_EQ(pan_col, 6);
  run({PAN_KEY_TAB, PAN_KEY_TAB, PAN_KEY_TAB});
  EXPECT_STREQ(pan_field_name, "");
  EXPECT_EQ(pan_field_sub, 6);  // the sixth unnamed field (0, 2, 4, 5, 6, 7)
  // On a start cell the field before it is reported.
  run({PAN_KEY_LEFT});
  EXPECT_STREQ(pan_field_name, "");
  EXPECT_EQ(pan_field_sub, 1);
}

TEST_F(InputTest, NamedStartField) {
  load("size 0 0 1 29\ntag $ p\ntag # u amount\ntag ! p lock\n$#aa$#bb$!cc\n");
  auto [row, col] = run({}, "amount", 2);
  EXPECT_EQ(col, 6);
  mem::reset_bells();
  std::tie(row, col) = run({'x'}, "LOCK", 1);
  EXPECT_EQ(col, 10);  // a protected start field is still where the cursor starts
  EXPECT_EQ(mem::bells(), 1);
  for (int sub : {3, 0, -1}) {
    auto r = run_fatal([sub] { pan_execute("amount", sub, 0); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report(11, 0, "amount"));
  }
}

TEST_F(InputTest, OpeningSoundOnlyWhenAsked) {
  load(abcd);
  mem::reset_bells();
  run({});
  EXPECT_EQ(mem::bells(), 0);
  mem::push_keys({esc});
  pan_execute("", 1, 1);
  EXPECT_EQ(mem::bells(), 1);
}

TEST_F(InputTest, WithoutActivePanelIsError10) {
  auto r = run_fatal([] { pan_execute("", 1, 0); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(10, 0, ""));
  load(abcd);
  pan_destroy();
  r = run_fatal([] { pan_execute("", 1, 0); });
  EXPECT_EQ(r.err, report(10, 0, ""));
}

TEST_F(InputTest, PositionOperations) {
  EXPECT_EQ(compare_pos(4, 79, 5, 0), -1);
  EXPECT_EQ(compare_pos(6, 0, 5, 79), 1);
  EXPECT_EQ(compare_pos(5, 10, 5, 10), 0);
  load(form);
  EXPECT_EQ(field_at(0, 0), 0);  // the top-left cell counts with field 0
  EXPECT_EQ(field_at(0, 5), 0);  // a start cell counts with the field before it
  EXPECT_EQ(field_at(0, 6), 1);
  EXPECT_EQ(field_at(2, 39), 7);
  EXPECT_EQ(find_field("A", 1), 1);
  EXPECT_EQ(find_field("b", 1), 3);
  EXPECT_EQ(find_field("c", 1), 6);
  EXPECT_EQ(find_field("", 2), 2);
  EXPECT_EQ(find_field("", 5), 7);
  EXPECT_EQ(find_field("", 6), -1);
  EXPECT_EQ(find_field("A", 0), -1);
  EXPECT_EQ(field_subscript(4), 3);
}

// ---- Clicks and pasted text ---------------------------------------------------

// Two input fields (row 0 and row 1, columns 7-14) between protected labels.
const char *two_inputs =
    "size 0 0 2 19\ntag $\ntag # p\n"
    "#Name $        #    \n"
    " Mail $        #    \n";

TEST_F(InputTest, AClickOnAnInputFieldCellMovesTheCursorThere) {
  load(two_inputs);
  mem::push_click(1, 9);
  auto [row, col] = run({'Z'});
  EXPECT_EQ(text(1, 7, 14), "  Z     ");
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 10);
}

TEST_F(InputTest, OtherMouseEventsAndClicksElsewhereDoNothing) {
  using kind = mouse_report::kind;
  struct {
    const char *what;
    kind type;
    int row, col, button;
  } cases[] = {
      {"protected label", kind::press, 0, 2, 0},   {"start cell", kind::press, 1, 6, 0},
      {"outside the panel", kind::press, 5, 9, 0}, {"right of the panel", kind::press, 1, 30, 0},
      {"right button", kind::press, 1, 9, 2},      {"release alone", kind::release, 1, 9, 0},
      {"wheel", kind::wheel_down, 1, 9, 0},
  };
  for (const auto &c : cases) {
    load(two_inputs);
    mem::reset_bells();
    mem::push_mouse(c.type, c.row, c.col, c.button);
    run({'Z'});
    EXPECT_EQ(text(0, 7, 14), "Z       ") << c.what;
    EXPECT_EQ(text(1, 7, 14), "        ") << c.what;
    EXPECT_EQ(mem::bells(), 0) << c.what;
  }
}

TEST_F(InputTest, PastedLinesGoIntoTheNextFieldsWithoutEndingTheLoop) {
  // The built-in list ends on Ctrl+Enter and Esc: neither a pasted line end
  // nor a pasted Esc glyph may end it.
  for (const char *paste : {"Ada\nada@x\nB", "Ada\r\nada@x\rB"}) {
    load(two_inputs);
    mem::push_paste(paste);
    auto [row, col] = run({});
    EXPECT_EQ(text(0, 7, 14), "Bda     ") << paste;
    EXPECT_EQ(text(1, 7, 14), "ada@x   ") << paste;
    EXPECT_EQ(row, 0) << paste;
    EXPECT_EQ(col, 8) << paste;
  }
}

TEST_F(InputTest, PastedCharactersActAsNoKey) {
  load(two_inputs);
  mem::reset_bells();
  mem::push_paste("a\u2190\u25D8b\tc\x1b");
  run({});
  // ← and ◘ are refused with the click, the Tab is a blank, the ESC refused.
  EXPECT_EQ(text(0, 7, 14), "ab c    ");
  EXPECT_EQ(mem::bells(), 3);
}

// Keys already waiting (a long paste, key repeat) are taken without a
// repaint each: the screen is brought up to date before the loop waits, so
// a paste costs time in proportion to its length, not its length times the
// screen's. Characters refused still click, one by one.
TEST_F(InputTest, KeysAlreadyWaitingAreTakenWithoutARepaintEach) {
  std::string arrows;
  for (int i = 0; i < 10000; ++i) arrows += "\u2190";
  struct {
    std::string paste;
    const char *first, *second;
    int bells;
  } cases[] = {{std::string(10000, 'x'), "xxxxxxxx", "xxxxxxxx", 0},
               {arrows, "        ", "        ", 10000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    load(two_inputs);
    mem::reset_bells();
    const int before = mem::refreshes();
    mem::push_paste(c.paste);
    run({});
    EXPECT_EQ(text(0, 7, 14), c.first);
    EXPECT_EQ(text(1, 7, 14), c.second);
    EXPECT_EQ(mem::bells(), c.bells);
    EXPECT_LE(mem::refreshes() - before, 2);
  }
}

// ---- line editing ------------------------------------------------------------

// Fields A (row 0, columns 3-7) and B (columns 11-15) between protected labels.
const char *two_fields = "size 0 0 1 19\ntag $ p\ntag # u a b\n$x#     $y#     $z\n";

constexpr uint16_t ctrl(char letter) { return static_cast<uint16_t>(letter & 0x1F); }

class LineEditingTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    pan_line_editing(1);
  }
  static std::string field(const char *name) {
    char buffer[8];
    pan_get_field(name, 1, buffer);
    return buffer;
  }
};

TEST_F(LineEditingTest, EditingKeys) {
  struct {
    const char *what;
    const char *a, *b;  // put in first
    std::vector<uint16_t> keys;
    const char *a_after;
    int col;  // where the cursor ends
    int bells;
  } cases[] = {
      {"starts after the text", "Ada", "", {'m'}, "Adam ", 7, 0},
      {"a blank field from its start", "", "", {'B'}, "B    ", 4, 0},
      {"pre-filled value edited at its end", "Bob", "", {'b', 'y'}, "Bobby", 7, 0},
      {"a full field refuses a character", "Bob", "", {'b', 'y', '!'}, "Bobby", 7, 1},
      {"no run-on into the next field", "", "", {'a', 'b', 'c', 'd', 'e', 'f'}, "abcde", 7, 1},
      {"backspace deletes before the cursor", "Adam", "", {PAN_KEY_BACKSPACE}, "Ada  ", 6, 0},
      {"backspace closes up the rest",
       "Adam",
       "",
       {PAN_KEY_LEFT, PAN_KEY_LEFT, PAN_KEY_BACKSPACE},
       "Aam  ",
       4,
       0},
      {"backspace at the field's start", "", "", {PAN_KEY_BACKSPACE}, "     ", 3, 1},
      {"backspace in a full field", "Bobby", "", {PAN_KEY_BACKSPACE, 'i'}, "Bobbi", 7, 0},
      {"ctrl+u clears the field", "Adam", "", {ctrl('U'), 'Z'}, "Z    ", 4, 0},
      {"ctrl+k clears to the end", "Adam", "", {PAN_KEY_LEFT, PAN_KEY_LEFT, ctrl('K')}, "Ad   ", 5, 0},
      {"ctrl+k past the end changes nothing", "Bobby", "", {ctrl('K')}, "Bobby", 7, 0},
      {"ctrl+a to the start", "Adam", "", {ctrl('A'), 'E'}, "Edam ", 4, 0},
      {"home to the field's start", "Adam", "", {PAN_KEY_HOME}, "Adam ", 3, 0},
      {"ctrl+e after the text", "Adam", "", {ctrl('A'), ctrl('E')}, "Adam ", 7, 0},
      {"end after the text", "Ad m", "", {PAN_KEY_HOME, PAN_KEY_END, '!'}, "Ad m!", 7, 0},
      {"control characters are refused",
       "Ad",
       "",
       {ctrl('B'), ctrl('G'), ctrl('_'), 0x0E},
       "Ad   ",
       5,
       4},
      {"insert mode opens a blank", "abc", "", {ctrl('A'), PAN_KEY_INSERT, 'x'}, "xabc ", 4, 0},
      {"insert refuses to push a character out",
       "abcde",
       "",
       {ctrl('A'), PAN_KEY_INSERT, 'x'},
       "abcde",
       3,
       1},
      {"delete past the end is refused", "Bobby", "", {PAN_KEY_DELETE}, "Bobby", 7, 1},
      {"left from past the end onto the last cell", "Bobby", "", {PAN_KEY_LEFT, 'Y'}, "BobbY", 7, 0},
      {"tab lands after the next field's text", "Ada", "Bo", {PAN_KEY_TAB}, "Ada  ", 13, 0},
      {"shift+tab the same backwards", "Ada", "Bo", {PAN_KEY_SHIFT_TAB, PAN_KEY_SHIFT_TAB}, "Ada  ", 6, 0},
      {"enter moves on as tab does", "Ada", "Bob", {PAN_KEY_ENTER}, "Ada  ", 6, 0},
      {"typing in a protected label", "", "", {PAN_KEY_LEFT, PAN_KEY_LEFT, 'q'}, "     ", 1, 1},
  };
  for (auto &c : cases) {
    load(two_fields);
    pan_put_field("a", 1, c.a);
    pan_put_field("b", 1, c.b);
    const std::string b_before = field("b");
    mem::reset_bells();
    auto [row, col] = run(c.keys);
    EXPECT_EQ(field("a"), c.a_after) << c.what;
    EXPECT_EQ(field("b"), b_before) << c.what;
    EXPECT_EQ(row, 0) << c.what;
    EXPECT_EQ(col, c.col) << c.what;
    EXPECT_EQ(mem::bells(), c.bells) << c.what;
    EXPECT_EQ(text(0, 0, 2), " x ") << c.what;  // the start cells and labels stay
  }
}

// Typed characters beyond ASCII (PAN_KEY_CHAR in UTF-8 text) under line
// editing: before, they went the plain way, ran on into the next field and
// ignored the insert rule; Backspace split a wide character.
TEST_F(LineEditingTest, EditingKeysOverWideCharacters) {
  struct step {
    uint16_t key;
    const char *text = nullptr;  // typed as the terminal gives UTF-8 instead
  };
  const step insert{PAN_KEY_INSERT}, home{PAN_KEY_HOME}, end{PAN_KEY_END}, left{PAN_KEY_LEFT};
  const step backspace{PAN_KEY_BACKSPACE}, del{PAN_KEY_DELETE}, right{PAN_KEY_RIGHT};
  const auto typed = [](const char *t) { return step{0, t}; };
  struct {
    const char *what;
    const char *a;  // put in first
    std::vector<step> keys;
    const char *a_after;
    int col;
    int bells;
  } cases[] = {
      {"typed after the text", "ł", {typed("東")}, "ł東  ", 6, 0},
      {"no run-on: the field's end keeps the cursor", "", {typed("東京xy")}, "東京x", 7, 1},
      {"a wide character where one cell is left is refused", "abcd", {typed("東e")}, "abcde", 7, 1},
      {"a wide character in the last two cells: past the end, on it", "abc", {typed("東x")}, "abc東", 6, 1},
      {"the cursor starts on a wide character that ends the field", "abc東", {typed("Ł")}, "abc東", 6, 1},
      {"backspace deletes a wide character whole", "ab東", {backspace}, "ab   ", 5, 0},
      {"backspace past the end deletes the wide character there", "abc東", {backspace}, "abc  ", 6, 0},
      {"backspace closes up over a wide character", "a東bc", {left, left, backspace}, "abc  ", 4, 0},
      {"backspace then a narrow character in its place", "abc東", {backspace, typed("ł")}, "abcł ", 7, 0},
      {"ctrl+u clears wide characters", "東京x", {{ctrl('U')}, typed("Ł")}, "Ł    ", 4, 0},
      {"ctrl+k from a wide character", "a東京", {home, right, {ctrl('K')}}, "a    ", 4, 0},
      {"end after wide text", "東京", {home, end, typed("!")}, "東京!", 7, 0},
      {"end onto a wide character at the field's end", "abc東", {home, end, left, typed("x")}, "abcx ", 7, 0},
      {"insert mode opens room for a wide character", "abc", {home, insert, typed("東x")}, "東abc", 5, 1},
      {"insert refuses to push a wide character out", "ab東", {home, insert, typed("xy")}, "xab東", 4, 1},
      {"delete takes a wide character whole", "東京", {home, del}, "京   ", 3, 0},
      {"a mark composes with the character before, past the end too", "abcd", {typed("e\u0301")}, "abcdé", 7, 0},
  };
  pan_text_encoding(PAN_TEXT_UTF8);
  const auto value = [] {
    std::string v(pan_field_size("a", 1), '\0');
    pan_get_field("a", 1, v.data());
    return std::string(v.c_str());
  };
  for (auto &c : cases) {
    load(two_fields);
    pan_put_field("a", 1, c.a);
    pan_put_field("b", 1, "Bo");
    mem::reset_bells();
    for (const step &k : c.keys) {
      if (k.text != nullptr)
        mem::push_chars(k.text);
      else
        mem::push_keys({k.key});
    }
    auto [row, col] = run({});
    EXPECT_EQ(value(), c.a_after) << c.what;
    EXPECT_EQ(text(0, 8, 15), " y Bo   ") << c.what;  // the next field untouched
    EXPECT_EQ(row, 0) << c.what;
    EXPECT_EQ(col, c.col) << c.what;
    EXPECT_EQ(mem::bells(), c.bells) << c.what;
    EXPECT_NE(get_code(0, static_cast<int16_t>(col)), wide_tail) << c.what;
  }
}

TEST_F(LineEditingTest, NamedStartFieldAndClicksLandAfterTheText) {
  load(two_fields);
  pan_put_field("b", 1, "Bo");
  EXPECT_EQ(run({}, "b").second, 13);
  // A click into the blanks after A's text lands after it; one on the text stays.
  pan_put_field("a", 1, "Ad");
  mem::push_click(0, 7);
  EXPECT_EQ(run({}).second, 5);
  mem::push_click(0, 3);
  EXPECT_EQ(run({}).second, 3);
}

TEST_F(LineEditingTest, OffAgainTheKeysArePlain) {
  pan_line_editing(0);
  load(two_fields);
  pan_put_field("a", 1, "Adalbert");
  mem::reset_bells();
  // The cursor starts on the first cell, Backspace deletes nothing and
  // Ctrl+U is typed.
  auto [row, col] = run({'B', 'o', 'b', PAN_KEY_BACKSPACE, ctrl('U')});
  EXPECT_EQ(col, 6);
  EXPECT_EQ(field("a"), "Bo\x15lb");
  EXPECT_EQ(mem::bells(), 0);
  EXPECT_FALSE(lib.line_editing);
}

}  // namespace
}  // namespace panel
