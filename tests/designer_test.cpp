// Unit tests of the designer tarvex: start-up, the editing loop's keys,
// markers, insert mode, the try-out, the quit question, the help window and
// the built-in screens, driven by queued keys through the in-memory display.
#include "designer/designer.h"
#include "panel/checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panel/cp437.h"
#include "tests/designer_support.h"
#include "tests/support.h"

namespace {

using namespace panel;
using namespace panel::test;
using namespace designer;
using namespace designer::test;

// 3 rows x 12 columns at (5, 10). Fields: 0 at (5,10) "abc", 1 at (5,14)
// "defg", 2 at (5,19) running over row 6, 3 at (7,10) to the bottom-right.
const char *const sample_pan =
    "size 5 10 7 21\n"
    "tag $ p\n"
    "tag # u\n"
    "$abc#defg$hi\n"
    " jklmnopqrst\n"
    "#uvwxyz    Q\n";

const std::string sample_start =
    "♦abc♦defg♦hi\n"
    " jklmnopqrst\n"
    "♦uvwxyz    Q";

// The active panel's rectangle as text.
std::string panel_text() {
  return screen_text(lib.active.area.top, lib.active.area.left, lib.active.area.bottom,
                     lib.active.area.right);
}

class DesignerTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    reset_designer();
  }
  void TearDown() override {
    env_.reset();
    LibraryTest::TearDown();
  }

  // Starts the designer as the program does, on a panel file written from
  // the definition.
  void start(const char *definition) {
    env_.reset();
    dir_.write("work.pan", definition);
    env_ = std::make_unique<scoped_env>(dir_.path(), nullptr);
    ASSERT_EQ(start_up("work"), 0);
  }

  // Queues keys and runs the loop until they are used up, with the given
  // replies for commands that wait; false when the loop ended.
  bool run(std::initializer_list<uint16_t> keys, std::vector<uint16_t> answers = {}) {
    replies = std::move(answers);
    mem::push_keys(keys);
    while (mem::keys_left() > 0)
      if (!edit_step()) return false;
    EXPECT_TRUE(replies.empty()) << "replies left over";
    return true;
  }

  void place(int row, int col) {
    state.edit_row = static_cast<int16_t>(row);
    state.edit_col = static_cast<int16_t>(col);
  }

  temp_dir dir_;
  std::unique_ptr<scoped_env> env_;
};

std::string attrs() {
  std::string a;
  for (int r = 0; r < screen_rows; ++r)
    for (int c = 0; c < screen_cols; ++c) a += static_cast<char>(get_attr(r, c));
  return a;
}

// ---- start-up -----------------------------------------------------------------

TEST_F(DesignerTest, WithoutNameTheDefaultPanelCoversTheScreenWithItsMarker) {
  ASSERT_EQ(start_up(nullptr), 0);
  EXPECT_EQ(lib.depth, 2);
  EXPECT_EQ(lib.active.area.top, 0);
  EXPECT_EQ(lib.active.area.left, 0);
  EXPECT_EQ(lib.active.area.bottom, 24);
  EXPECT_EQ(lib.active.area.right, 79);
  ASSERT_EQ(lib.active.count, 1);
  EXPECT_STREQ(state.panel_name, "");
  EXPECT_EQ(screen_row(0), "♦" + std::string(79, ' '));
  for (int r = 1; r < screen_rows; ++r) EXPECT_EQ(screen_row(r), std::string(80, ' '));
  EXPECT_EQ(state.edit_row, 0);
  EXPECT_EQ(state.edit_col, 0);

  // The cursor stands on the marker: typing there is refused.
  EXPECT_TRUE(run({'a'}));
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_EQ(shown_char(0, 0), field_marker);
  EXPECT_EQ(get_char(0, 0), 0);
}

TEST_F(DesignerTest, WithNameThePanelStandsOverTheDesktop) {
  start(sample_pan);
  EXPECT_STREQ(state.panel_name, "work");
  EXPECT_EQ(lib.depth, 2);
  EXPECT_EQ(panel_text(), sample_start);
  EXPECT_EQ(state.edit_row, 5);
  EXPECT_EQ(state.edit_col, 10);
  EXPECT_FALSE(state.edit_insert);
  // The desktop around it: ruler, title box, key summary.
  EXPECT_EQ(screen_text(0, 0, 0, 12), " ┬┬┬┼┬┬┬┬1┬┬┬");
  EXPECT_EQ(screen_text(10, 28, 10, 47), "    Tarvex          ");
  EXPECT_EQ(screen_text(24, 0, 24, 39), "    [F7]-Modify Field Attributes  [F8]-D");
  EXPECT_EQ(get_attr(20, 0) >> 4, 3);
}

struct bad_start {
  std::string name;
  std::string out;
  std::string err;
};

TEST_F(DesignerTest, BadNamesEndTheProgramWithStatusOne) {
  temp_dir empty;
  scoped_env env(empty.path(), nullptr);
  const std::string n81(81, 'a'), n80(80, 'a'), n77(77, 'a');
  const bad_start cases[] = {
      {n81, "Argument is longer than 80 characters.\n", ""},
      // Within the designer's limit, beyond the library's.
      {n80, "", report(err_name_too_long, 0, n80)},
      {n77, "", report(err_name_too_long, 0, n77)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fatal_result r = run_fatal([&] { std::exit(start_up(c.name.c_str())); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// A name whose file does not exist was error 6; now it is a new panel, the
// blank one with its base field protected, saved under that name.
TEST_F(DesignerTest, ANameWithoutAFileStartsANewPanelOfThatName) {
  dir_.write("form.pan", "size 5 10 6 20\ntag $ p\n$Form\n");
  env_ = std::make_unique<scoped_env>(dir_.path(), nullptr);
  const struct {
    const char *arg;
    const char *name;  // state.panel_name afterwards
    bool loaded;       // form.pan loaded rather than a new panel
  } cases[] = {
      {"fresh", "fresh", false},
      {"fresh.pan", "fresh", false},  // as a shell completes it
      {"form", "form", true},
      {"form.pan", "form", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arg);
    reset_library();
    reset_designer();
    ASSERT_EQ(start_up(c.arg), 0);
    EXPECT_STREQ(state.panel_name, c.name);
    EXPECT_EQ(lib.active.area.bottom, c.loaded ? 6 : 24);
    if (c.loaded) continue;
    ASSERT_EQ(lib.active.count, 1);
    EXPECT_EQ(lib.active.table[0].protected_, 1);
    ASSERT_TRUE(run({PAN_KEY_F3}, {PAN_KEY_ENTER}));
    std::string body;
    for (int r = 0; r < screen_rows; ++r) body += (r == 0 ? "~" : " ") + std::string(79, ' ') + "\n";
    EXPECT_EQ(read_file(dir_.path() + "/fresh.pan"),
              "size 0 0 24 79\nbackground 0\ntag ~ P \n" + body);
    std::filesystem::remove(dir_.path() + "/fresh.pan");
  }
}

TEST_F(DesignerTest, TheProgramQuitsWithStatusZero) {
  mem::push_keys({PAN_KEY_ESC, 'y'});
  fatal_result r = run_fatal([] {
    if (start_up(nullptr) != 0) std::exit(2);
    int status = edit_loop();
    // Every panel gone, the screen left cleared.
    std::exit(lib.depth == 0 && screen_row(0) == std::string(80, ' ') ? status : 3);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
}

// ---- the mouse and pasted text --------------------------------------------------

TEST_F(DesignerTest, AClickPutsTheEditingCursorOnThatCellOfThePanel) {
  using kind = mouse_report::kind;
  start(sample_pan);
  struct {
    const char *what;
    kind type;
    int row, col, button;
    int to_row, to_col;
  } cases[] = {
      {"a cell of the panel", kind::press, 6, 15, 0, 6, 15},
      {"a field marker", kind::press, 5, 14, 0, 5, 14},
      {"the desktop beside the panel", kind::press, 6, 30, 0, 7, 21},
      {"the ruler above it", kind::press, 0, 12, 0, 7, 21},
      {"right button", kind::press, 6, 15, 2, 7, 21},
      {"release alone", kind::release, 6, 15, 0, 7, 21},
      {"wheel", kind::wheel_up, 6, 15, 0, 7, 21},
  };
  for (const auto &c : cases) {
    place(7, 21);
    mem::push_mouse(c.type, c.row, c.col, c.button);
    EXPECT_TRUE(run({}));
    EXPECT_EQ(state.edit_row, c.to_row) << c.what;
    EXPECT_EQ(state.edit_col, c.to_col) << c.what;
  }
  EXPECT_EQ(panel_text(), sample_start);
  EXPECT_EQ(mem::bells(), 0);
}

TEST_F(DesignerTest, PastedLinesAreTypedOntoTheRowsBelow) {
  start(sample_pan);
  place(5, 11);
  mem::push_paste("AB\r\n1\u21902\n");
  EXPECT_TRUE(run({}));
  EXPECT_EQ(panel_text(),
            "♦ABc♦defg♦hi\n"
            "12klmnopqrst\n"
            "♦uvwxyz    Q");
  EXPECT_EQ(state.edit_row, 7);
  EXPECT_EQ(state.edit_col, 10);
  EXPECT_EQ(mem::bells(), 1);  // the pasted ←, refused
}

// ---- movement -----------------------------------------------------------------

struct move_case {
  const char *what;
  int row, col;
  uint16_t key;
  int to_row, to_col;
};

TEST_F(DesignerTest, MovementKeysWrapInsideThePanel) {
  start(sample_pan);
  const move_case cases[] = {
      {"Right, bottom-right to top-left", 7, 21, PAN_KEY_RIGHT, 5, 10},
      {"Right, end of a row", 5, 21, PAN_KEY_RIGHT, 6, 10},
      {"Left, top-left to bottom-right", 5, 10, PAN_KEY_LEFT, 7, 21},
      {"Left, start of a row", 6, 10, PAN_KEY_LEFT, 5, 21},
      {"Backspace, top-left to bottom-right", 5, 10, PAN_KEY_BACKSPACE, 7, 21},
      {"Backspace inside a row", 6, 15, PAN_KEY_BACKSPACE, 6, 14},
      {"Up, top row to bottom row", 5, 15, PAN_KEY_UP, 7, 15},
      {"Up inside", 7, 12, PAN_KEY_UP, 6, 12},
      {"Down, bottom row to top row", 7, 15, PAN_KEY_DOWN, 5, 15},
      {"Down inside", 5, 21, PAN_KEY_DOWN, 6, 21},
      {"Enter, bottom row to top row", 7, 15, PAN_KEY_ENTER, 5, 10},
      {"Enter inside", 5, 17, PAN_KEY_ENTER, 6, 10},
      {"keypad Enter, bottom row", 7, 21, PAN_KEY_KP_ENTER, 5, 10},
      {"Home", 6, 17, PAN_KEY_HOME, 6, 10},
      {"End", 6, 12, PAN_KEY_END, 6, 21},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    place(c.row, c.col);
    EXPECT_TRUE(run({c.key}));
    EXPECT_EQ(state.edit_row, c.to_row);
    EXPECT_EQ(state.edit_col, c.to_col);
    // The loop shows the cursor where the next key will act.
    mem::push_keys({PAN_KEY_HOME});
    edit_step();
    EXPECT_EQ(lib.cursor.row, c.to_row);
    EXPECT_EQ(lib.cursor.col, c.to_col);
  }
  EXPECT_EQ(panel_text(), sample_start);
  EXPECT_EQ(mem::bells(), 0);
}

// ---- typing -------------------------------------------------------------------

TEST_F(DesignerTest, TypingOverwritesAndKeepsTheFieldsLook) {
  start(sample_pan);
  const std::string before = attrs();
  place(5, 11);
  EXPECT_TRUE(run({'X', 'Y', PAN_KEY_TAB}));
  EXPECT_EQ(get_char(5, 13), 9);  // a control character is text like any other
  EXPECT_EQ(screen_text(5, 10, 5, 12), "♦XY");
  EXPECT_EQ(attrs(), before);
  EXPECT_EQ(state.edit_row, 5);
  EXPECT_EQ(state.edit_col, 14);

  // Now on field 1's marker: refused, and the cursor stays.
  EXPECT_TRUE(run({'Z'}));
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_EQ(shown_char(5, 14), field_marker);
  EXPECT_EQ(get_char(5, 14), 0);
  EXPECT_EQ(state.edit_col, 14);
}

TEST_F(DesignerTest, KeysWithoutACharacterAndCharacterFourAreRefused) {
  start(sample_pan);
  const uint16_t refused[] = {
      0x0004,       PAN_KEY_F10,  PAN_KEY_F11, PAN_KEY_F12,       0x2D00 /* Alt+X */,
      PAN_KEY_PGUP, PAN_KEY_PGDN, PAN_KEY_F8,  PAN_KEY_SHIFT_F12,
  };
  place(6, 12);
  int bells = 0;
  for (uint16_t key : refused) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(run({key}));
    EXPECT_EQ(mem::bells(), ++bells);
    EXPECT_EQ(state.edit_row, 6);
    EXPECT_EQ(state.edit_col, 12);
  }
  EXPECT_EQ(panel_text(), sample_start);
  EXPECT_EQ(lib.depth, 2);
}

TEST_F(DesignerTest, InsertModeShiftsTheRegionUpToTheNextMarker) {
  start(sample_pan);
  place(5, 15);
  EXPECT_TRUE(run({PAN_KEY_INSERT, 'Z'}));
  EXPECT_EQ(lib.cursor.shape, 1);
  // "defg" -> "Zdef": the region's last character is dropped, the marker stays.
  EXPECT_EQ(screen_text(5, 10, 5, 21), "♦abc♦Zdef♦hi");

  // On the region's last cell the typed character just replaces it.
  place(5, 18);
  EXPECT_TRUE(run({'Q'}));
  EXPECT_EQ(screen_text(5, 10, 5, 21), "♦abc♦ZdeQ♦hi");

  // A region over two rows moves on across the row end.
  place(5, 20);
  EXPECT_TRUE(run({'W'}));
  EXPECT_EQ(panel_text(),
            "♦abc♦ZdeQ♦Wh\n"
            "i jklmnopqrs\n"
            "♦uvwxyz    Q");

  // The last field's region ends at the bottom-right cell.
  place(7, 11);
  EXPECT_TRUE(run({'V'}));
  EXPECT_EQ(screen_text(7, 10, 7, 21), "♦Vuvwxyz    ");
  EXPECT_EQ(shown_char(5, 10), field_marker);
  EXPECT_EQ(get_char(5, 10), 0);

  EXPECT_TRUE(run({PAN_KEY_INSERT, 'o'}));
  EXPECT_EQ(lib.cursor.shape, 0);
  EXPECT_EQ(screen_text(7, 10, 7, 21), "♦Vovwxyz    ");
  EXPECT_EQ(mem::bells(), 0);
}

TEST_F(DesignerTest, MakeSpaceOpensABlankWithinTheRegion) {
  start(sample_pan);
  make_space(5, 11);
  EXPECT_EQ(screen_text(5, 10, 5, 21), "♦ ab♦defg♦hi");
}

// ---- Delete -------------------------------------------------------------------

struct delete_case {
  const char *what;
  int row, col;
  std::string after;
};

TEST_F(DesignerTest, DeletePullsTheRegionBack) {
  const delete_case cases[] = {
      {"in the last field's region, up to the bottom-right cell", 7, 12,
       "♦abc♦defg♦hi\n jklmnopqrst\n♦uwxyz    Q "},
      {"on a region's last cell", 5, 18, "♦abc♦def ♦hi\n jklmnopqrst\n♦uvwxyz    Q"},
      {"on the bottom-right cell", 7, 21, "♦abc♦defg♦hi\n jklmnopqrst\n♦uvwxyz     "},
      {"in a region over two rows", 5, 20, "♦abc♦defg♦i \njklmnopqrst \n♦uvwxyz    Q"},
      {"on a marker, refused", 5, 19, sample_start},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    reset_library();
    mem::set_on_empty(answer_waiting_command);
    start(sample_pan);
    const std::string before = attrs();
    place(c.row, c.col);
    EXPECT_TRUE(run({PAN_KEY_DELETE}));
    EXPECT_EQ(panel_text(), c.after);
    EXPECT_EQ(attrs(), before);
    EXPECT_EQ(mem::bells(), c.after == sample_start ? 1 : 0);
    EXPECT_EQ(state.edit_row, c.row);
    EXPECT_EQ(state.edit_col, c.col);
  }
}

// ---- drawing characters -------------------------------------------------------

TEST_F(DesignerTest, ShiftFunctionKeysTypeTheCurrentDrawingSet) {
  // Horizontal, vertical, four corners, tees and cross of each set, CP437.
  const uint8_t sets[4][11] = {
      {0xCD, 0xBA, 0xC9, 0xCB, 0xBB, 0xCC, 0xB9, 0xC8, 0xCA, 0xBC, 0xCE},
      {0xC4, 0xB3, 0xDA, 0xC2, 0xBF, 0xC3, 0xB4, 0xC0, 0xC1, 0xD9, 0xC5},
      {0xC4, 0xBA, 0xD6, 0xD2, 0xB7, 0xC7, 0xB6, 0xD3, 0xD0, 0xBD, 0xD7},
      {0xCD, 0xB3, 0xD5, 0xD1, 0xB8, 0xC6, 0xB5, 0xD4, 0xCF, 0xBE, 0xD8},
  };
  start(sample_pan);
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    state.current_set = static_cast<int16_t>(s);
    place(6, 10);
    EXPECT_TRUE(run({0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00,
                     PAN_KEY_SHIFT_F11}));
    for (int n = 0; n < 11; ++n) EXPECT_EQ(get_char(6, 10 + n), sets[s][n]) << "position " << n;
  }
  EXPECT_EQ(mem::bells(), 0);
}

// ---- try-out ------------------------------------------------------------------

TEST_F(DesignerTest, TryOutKeepsTypedTextAndBringsTheMarkersBack) {
  start(sample_pan);
  place(6, 12);
  // The input engine starts in field 1 and, at its end, goes on to field 3:
  // it can tell where field 1 ends only while the markers are hidden.
  shoot = [] { return panel_text(); };
  EXPECT_TRUE(run({PAN_KEY_F5}, {'W', 'X', 'Y', 'Z', 'Q', PAN_KEY_ENTER}));
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0],
            " abc defg hi\n"
            " jklmnopqrst\n"
            " uvwxyz    Q");
  EXPECT_EQ(panel_text(),
            "♦abc♦WXYZ♦hi\n"
            " jklmnopqrst\n"
            "♦Qvwxyz    Q");
  EXPECT_EQ(lib.depth, 2);
  // The editing cursor is where it was.
  EXPECT_EQ(state.edit_row, 6);
  EXPECT_EQ(state.edit_col, 12);
}

TEST_F(DesignerTest, TheTryOutRunsThePanelsChecksButEscAlwaysLeaves) {
  start(
      "size 5 10 6 30\ntag $ p\ntag # u age\ncheck age int 18 130\nskip F3\n"
      "$Age #    $\n");
  // A letter is refused as typed, Enter checks the 5 (refused), Esc leaves.
  EXPECT_TRUE(run({PAN_KEY_F5}, {'x', '5', PAN_KEY_ENTER, PAN_KEY_ESC}));
  EXPECT_EQ(mem::bells(), 2);
  EXPECT_EQ(lib.depth, 2);
  // The panel's own skip keys are as the file gave them.
  ASSERT_NE(lib.active.checks, nullptr);
  EXPECT_EQ(lib.active.checks->skip, std::vector<uint16_t>{PAN_KEY_F3});
}

TEST_F(DesignerTest, TheKeyEndingTheTryOutIsIgnored) {
  start(sample_pan);
  EXPECT_TRUE(run({PAN_KEY_INSERT, PAN_KEY_F5}, {PAN_KEY_ESC}));
  EXPECT_EQ(shots.size(), 1U);  // no quit question after the Esc
  EXPECT_EQ(panel_text(), sample_start);
  // The designer's insert mode outlasts the try-out, cursor shape included.
  EXPECT_EQ(lib.cursor.shape, 1);
  place(5, 11);
  EXPECT_TRUE(run({'_'}));
  EXPECT_EQ(screen_text(5, 10, 5, 13), "♦_ab");
}

// Ctrl+J typed a line feed into the field, which the save turned into a
// blank; it ends the trial now, as Ctrl+Enter ends a panel in vistrel.
TEST_F(DesignerTest, CtrlJEndsTheTryOut) {
  start(sample_pan);
  EXPECT_TRUE(run({PAN_KEY_F5}, {PAN_KEY_RIGHT, PAN_KEY_CTRL_ENTER}));
  EXPECT_EQ(shots.size(), 2U);
  EXPECT_EQ(panel_text(), sample_start);
  // The dialogs still take Esc and Enter only.
  EXPECT_EQ(lib.resp_keys, dialog_keys);
}

// The insert shape came back after F5 and F7 only: the move and size
// prompts and the save and background dialogs left the overtype shape.
TEST_F(DesignerTest, InsertModeKeepsItsCursorShapeThroughEveryCommand) {
  start(sample_pan);
  ASSERT_TRUE(run({PAN_KEY_INSERT}));
  const struct {
    uint16_t key;
    std::vector<uint16_t> answers;
  } commands[] = {
      {PAN_KEY_F1, {PAN_KEY_ESC}}, {PAN_KEY_F2, {PAN_KEY_ESC}}, {PAN_KEY_F3, {PAN_KEY_ESC}},
      {PAN_KEY_F4, {PAN_KEY_ESC}}, {PAN_KEY_F5, {PAN_KEY_ESC}}, {PAN_KEY_F7, {PAN_KEY_ESC}},
      {PAN_KEY_F9, {PAN_KEY_ESC}}, {PAN_KEY_ESC, {'n'}},
  };
  for (const auto &c : commands) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(run({c.key}, c.answers));
    EXPECT_EQ(lib.cursor.shape, 1);
  }
  EXPECT_EQ(panel_text(), sample_start);
}

// ---- quit question ------------------------------------------------------------

TEST_F(DesignerTest, AnythingButYesReturnsToEditing) {
  start(sample_pan);
  place(6, 13);
  const std::string screen = screen_text();
  const std::string looks = attrs();
  const uint16_t answers[] = {'n', 'N', PAN_KEY_ENTER, PAN_KEY_ESC, 'q', PAN_KEY_F1};
  for (uint16_t answer : answers) {
    SCOPED_TRACE(answer);
    shots.clear();
    EXPECT_TRUE(run({PAN_KEY_ESC}, {answer}));
    ASSERT_EQ(shots.size(), 1U);
    EXPECT_NE(shots[0].find("Quit tarvex? (Y/N)"), std::string::npos);
    EXPECT_EQ(screen_text(), screen);
    EXPECT_EQ(attrs(), looks);
    EXPECT_EQ(lib.depth, 2);
    EXPECT_EQ(state.edit_row, 6);
    EXPECT_EQ(state.edit_col, 13);
  }
  // Editing goes on over the same panel.
  EXPECT_TRUE(run({'*'}));
  EXPECT_EQ(get_char(6, 13), '*');
}

TEST_F(DesignerTest, YesClearsTheScreenAndEndsTheLoop) {
  for (uint16_t answer : {uint16_t('y'), uint16_t('Y')}) {
    SCOPED_TRACE(answer);
    reset_library();
    mem::set_on_empty(answer_waiting_command);
    start(sample_pan);
    EXPECT_FALSE(run({PAN_KEY_ESC}, {answer}));
    EXPECT_EQ(lib.depth, 0);
    for (int r = 0; r < screen_rows; ++r)
      for (int c = 0; c < screen_cols; ++c) {
        ASSERT_EQ(get_char(r, c), ' ');
        ASSERT_EQ(get_attr(r, c), 0x07);
      }
  }
}

// ---- help window --------------------------------------------------------------

// The help window's sample, read in reading order: the cell after each SF
// field's start cell.
std::string help_sample() {
  std::string s;
  for (int k = 0; k < lib.active.count; ++k) {
    const field_entry &f = lib.active.table[k];
    if (std::string(f.name).rfind("SF", 0) != 0) continue;
    append_utf8(s, cp437_glyph(get_char(f.row, f.col + 1)));
  }
  return s;
}

TEST_F(DesignerTest, HelpShowsTheSampleAndF10CyclesTheSets) {
  start(sample_pan);
  place(6, 11);
  const std::string screen = screen_text();
  shoot = help_sample;
  EXPECT_TRUE(run({PAN_KEY_F1}, {PAN_KEY_F10, PAN_KEY_F10, PAN_KEY_F10, PAN_KEY_F10, PAN_KEY_ESC}));
  // SF1 SF2 / SF3 SF4 SF5 / SF6 SF11 SF7 / SF8 SF9 SF10.
  const std::vector<std::string> expected = {
      "═║╔╦╗╠╬╣╚╩╝", "─│┌┬┐├┼┤└┴┘", "─║╓╥╖╟╫╢╙╨╜", "═│╒╤╕╞╪╡╘╧╛", "═║╔╦╗╠╬╣╚╩╝",
  };
  EXPECT_EQ(shots, expected);
  EXPECT_EQ(state.current_set, 0);
  // The Esc closed the window and did not reach the loop.
  EXPECT_EQ(screen_text(), screen);
  EXPECT_EQ(lib.depth, 2);
  EXPECT_EQ(state.edit_row, 6);
  EXPECT_EQ(state.edit_col, 11);
}

TEST_F(DesignerTest, HelpWindowStandsWhereItsDefinitionSays) {
  start(sample_pan);
  shoot = [] { return screen_text(1, 5, 17, 73); };
  EXPECT_TRUE(run({PAN_KEY_F1}, {PAN_KEY_F1}));  // F1 inside closes it too
  ASSERT_EQ(shots.size(), 1U);
  std::vector<std::string> rows;
  for (std::size_t at = 0, nl = 0; nl != std::string::npos; at = nl + 1) {
    nl = shots[0].find('\n', at);
    rows.push_back(shots[0].substr(at, nl == std::string::npos ? nl : nl - at));
  }
  ASSERT_EQ(rows.size(), 17U);
  std::string top = " ╔", bottom = " ╚";
  for (int i = 0; i < 65; ++i) top += "═", bottom += "═";
  EXPECT_EQ(rows[0], top + "╗ ");
  EXPECT_EQ(rows[1], " ║     Tarvex                                                      ║ ");
  EXPECT_EQ(rows[3], " ║                                               ═    ║            ║ ");
  EXPECT_EQ(rows[9], " ║  [F5]  - Execute panel                     ╠     ╬     ╣        ║ ");
  EXPECT_EQ(rows[16], bottom + "╝ ");
  EXPECT_EQ(panel_text(), sample_start);
  EXPECT_EQ(lib.depth, 2);
}

TEST_F(DesignerTest, TheSetChosenInHelpStaysForShiftF1) {
  start(sample_pan);
  place(6, 10);
  EXPECT_TRUE(run({PAN_KEY_F1}, {PAN_KEY_F10, PAN_KEY_ESC}));
  EXPECT_TRUE(run({PAN_KEY_SHIFT_F1, PAN_KEY_SHIFT_F11}));
  EXPECT_EQ(state.current_set, 1);
  EXPECT_EQ(get_char(6, 10), 0xC4);
  EXPECT_EQ(get_char(6, 11), 0xC5);
}

// ---- built-in screens ---------------------------------------------------------

// Each screen with the file it is embedded from (designer/NAME.pan) and the
// rectangle it stands in.
struct builtin {
  const char *file;
  const char *text;
  int top, left, bottom, right;
};

const builtin builtins[] = {
    {"desktop", desktop, 0, 0, 24, 79},
    {"blank_panel", blank_panel, 0, 0, 24, 79},
    {"quit_dialog", quit_dialog, 22, 28, 24, 51},
    {"field_dialog", field_dialog, 9, 11, 24, 68},
    {"background_dialog", background_dialog, 18, 11, 24, 68},
    {"move_prompt", move_prompt, 21, 3, 24, 75},
    {"size_prompt", size_prompt, 21, 3, 24, 76},
    {"save_dialog", save_dialog, 20, 11, 24, 68},
    {"help_window", help_window, 1, 5, 17, 73},
};

std::string designer_file(const char *name) {
  const std::string path = std::string(PANEL_SOURCE_DIR "/designer/") + name + ".pan";
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "(" + path + " cannot be read)";
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

TEST(DesignerScreens, BuiltInScreensAreTheirPanelFilesByteForByte) {
  for (const auto &b : builtins) {
    SCOPED_TRACE(b.file);
    EXPECT_EQ(std::string(b.text), designer_file(b.file));
  }
  // The quit question as the user reads it, through the code page.
  EXPECT_EQ(utf8_from_cp437(quit_dialog),
            "size 22 28 24 51\n"
            "tag $\n"
            "tag % b\n"
            "$╔════════════════════╗\n"
            " ║%Quit tarvex? (Y/N)$║\n"
            " ╚════════════════════╝\n");
  // Protected, so that labels painted on it cannot be typed over.
  EXPECT_STREQ(blank_panel, "tag $ p\n$\n");
}

TEST(DesignerScreens, DesktopBodyIsTwentyFiveLinesUnderARuler) {
  const std::string d = desktop;
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.back(), '\n');
  std::vector<std::string> lines;
  for (std::size_t at = 0, nl; (nl = d.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(d.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 4U + 25U);
  const std::string &ruler = lines[4];
  ASSERT_EQ(ruler.size(), 79U);
  EXPECT_EQ(ruler[0], '~');
  for (std::size_t c = 1; c < ruler.size(); ++c) {
    SCOPED_TRACE(c);
    const auto ch = static_cast<uint8_t>(ruler[c]);
    if ((c + 1) % 10 == 0)
      EXPECT_EQ(ch, '0' + (c + 1) / 10);
    else if ((c + 1) % 5 == 0)
      EXPECT_EQ(ch, 0xC5);
    else
      EXPECT_EQ(ch, 0xC2);
  }
}

TEST_F(DesignerTest, BuiltInScreensLoadAtTheirPlaces) {
  for (const auto &b : builtins) {
    SCOPED_TRACE(b.file);
    pan_activate(b.text);
    EXPECT_EQ(lib.active.area.top, b.top);
    EXPECT_EQ(lib.active.area.left, b.left);
    EXPECT_EQ(lib.active.area.bottom, b.bottom);
    EXPECT_EQ(lib.active.area.right, b.right);
    pan_destroy();
  }
  // The dialogs' named fields are there to be filled.
  pan_activate(help_window);
  for (const char *name :
       {"SF1", "SF2", "SF3", "SF4", "SF5", "SF6", "SF7", "SF8", "SF9", "SF10", "SF11"})
    EXPECT_GE(find_field(name, 1), 0) << name;
  pan_destroy();
}

TEST(DesignerGlobals, TagSymbolsAndResponseKeys) {
  EXPECT_STREQ(candidate_symbols, "~!@#$%^&*()_+`{}[]|\\?/<>:;\"'");
  EXPECT_EQ(std::string(candidate_symbols).size(), 28U);
  EXPECT_EQ(dialog_keys[0], 0x001B);
  EXPECT_EQ(dialog_keys[1], 0x000D);
  EXPECT_EQ(dialog_keys[2], 0);
}

}  // namespace
