// Unit tests of the designer's saver, background, move and resize: the file
// written from the screen byte for byte, the grouping into tag lines, the
// save dialog and its failures, and a round trip over random panels.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <tuple>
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

// The keys that type text into a dialog field.
std::vector<uint16_t> typed(const std::string &text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(static_cast<uint8_t>(c));
  return keys;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Text as a field of 52 cells shows it.
std::string cells52(const std::string &text) {
  std::string s = text.substr(0, 52);
  return s + std::string(52 - s.size(), ' ');
}

// The save dialog's message field: 52 cells of row 23 after its start cell.
std::string msg_field() { return screen_text(23, 14, 23, 65); }

std::vector<std::string> dir_entries(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct cell_field {
  std::string name;
  std::string letters;
  int row, col;
  bool operator==(const cell_field &) const = default;
};

std::ostream &operator<<(std::ostream &os, const cell_field &f) {
  return os << "{" << f.name << " " << f.letters << " @" << f.row << "," << f.col << "}";
}

std::vector<cell_field> fields() {
  std::vector<cell_field> v;
  for (int k = 0; k < lib.active.count; ++k)
    v.push_back({lib.active.table[k].name, lib.active.table[k].attr_letters,
                 lib.active.table[k].row, lib.active.table[k].col});
  return v;
}

std::string attrs(int top, int left, int bottom, int right) {
  std::string a;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) a += static_cast<char>(get_attr(r, c));
  return a;
}

class SaveTest : public DesignerFileTest {
 protected:
  // The designer started as the program does, on work.pan holding the
  // definition (given readably in UTF-8).
  void start(const std::string &utf8) { DesignerFileTest::start(def(utf8)); }
};

// ---- the file written ---------------------------------------------------------

TEST_F(SaveTest, CityAndZipAreWrittenByteForByte) {
  // Tags on symbols that are no candidates, so the saver picks its own.
  start(
      "size 5 10 7 30\n"
      "background 1\n"
      "tag - P\n"
      "tag = U_ city zip\n"
      "tag . P\n"
      "-City =Springfield\n"
      " Zip  =12345 .  end\n");
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  EXPECT_EQ(file("work.pan"),
            "size 5 10 7 30\n"
            "background 1\n"
            "tag ~ P \n"
            "tag ! U_ CITY ZIP\n"
            "~City !Springfield   \n"
            " Zip  !12345 ~  end  \n"
            "                     \n");
  // Without the reload flag the edited panel stays, markers and all.
  EXPECT_EQ(lib.depth, 2);
  EXPECT_EQ(screen_text(5, 10, 5, 30), "♦City ♦Springfield   ");
  EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
}

struct grouping_case {
  const char *what;
  const char *definition;
  void (*edit)();  // changes made as the field commands would, or null
  const char *file;
  std::vector<cell_field> reloaded;  // the fields the loader gives back; empty: not checked
};

const grouping_case grouping_cases[] = {
    {"unnamed fields share a line per set of letters",
     "size 0 0 1 11\ntag - p\ntag = u\ntag , u\ntag . 3\n-ab=cd,ef.gh\n",
     nullptr,
     "size 0 0 1 11\nbackground 0\ntag ~ P \ntag ! U \ntag @ 3 \n~ab!cd!ef@gh\n            \n",
     {}},
    {"three TOTAL fields: one line for the two of the same letters, the third keeps its own",
     "size 0 0 1 11\ntag - p\ntag = u total\ntag , u_ total\n-a=bb=cc,dd\n",
     nullptr,
     "size 0 0 1 11\nbackground 0\ntag ~ U TOTAL\ntag ! P \ntag @ U_ TOTAL\n!a~bb~cc@dd \n"
     "            \n",
     {{"", "P", 0, 0}, {"TOTAL", "U", 0, 2}, {"TOTAL", "U", 0, 5}, {"TOTAL", "U_", 0, 8}}},
    {"a shared name between fields of other letters keeps every field's letters and subscript",
     "size 0 0 1 16\ntag - p\ntag = u amt\ntag , u2h amt\ntag . u4 zip\n-a=bb,cc=dd.ee,ff\n",
     nullptr,
     "size 0 0 1 16\nbackground 0\ntag ~ U AMT\ntag ! U2H AMT\ntag @ P \ntag # U4 ZIP\n"
     "@a~bb!cc~dd#ee!ff\n                 \n",
     {{"", "P", 0, 0},
      {"AMT", "U", 0, 2},
      {"AMT", "U2H", 0, 5},
      {"AMT", "U", 0, 8},
      {"ZIP", "U4", 0, 11},
      {"AMT", "U2H", 0, 14}}},
    {"names differing in case only are two names",
     "size 0 0 1 11\ntag - p\ntag = u a b\n-x=yy=zz\n",
     [] {
       std::strcpy(lib.active.table[1].name, "Total");
       std::strcpy(lib.active.table[2].name, "TOTAL");
     },
     "size 0 0 1 11\nbackground 0\ntag ~ P \ntag ! U Total TOTAL\n~x!yy!zz    \n            \n",
     {{"", "P", 0, 0}, {"TOTAL", "U", 0, 2}, {"TOTAL", "U", 0, 5}}},
    {"text holding the first two candidates",
     "size 0 0 1 11\ntag - p\ntag = u\n-~!=x\n",
     nullptr,
     "size 0 0 1 11\nbackground 0\ntag @ P \ntag # U \n@~!#x       \n            \n",
     {}},
    // The markers are drawn, not stored: a loaded 04h gained a field here.
    {"a character 4 held as text stays text",
     "size 0 0 1 11\ntag - p\ntag = u name\n-ab\x04"
     "cd=ef\n",
     nullptr,
     "size 0 0 1 11\nbackground 0\ntag ~ P \ntag ! U NAME\n~ab\x04"
     "cd!ef   \n            \n",
     {{"", "P", 0, 0}, {"NAME", "U", 0, 6}}},
    {"the background from the top-left cell alone",
     "size 0 0 1 11\nbackground 1\ntag - p\n-x\n",
     [] { put_cell(0, 0, 0, 0x57); },
     "size 0 0 1 11\nbackground 5\ntag ~ P \n~x          \n            \n",
     {}},
    {"names trimmed, and unnamed fields without letters",
     "size 0 0 1 11\ntag -\ntag = u\n-x=y\n",
     [] { std::strcpy(lib.active.table[1].name, "AB  "); },
     "size 0 0 1 11\nbackground 0\ntag ~  \ntag ! U AB\n~x!y        \n            \n",
     {{"", "", 0, 0}, {"AB", "U", 0, 2}}},
};

TEST_F(SaveTest, FieldsAreGroupedIntoTagLines) {
  for (const auto &c : grouping_cases) {
    SCOPED_TRACE(c.what);
    start(c.definition);
    if (c.edit != nullptr) c.edit();
    run({PAN_KEY_F3}, {PAN_KEY_ENTER});
    EXPECT_EQ(file("work.pan"), c.file);
    if (c.reloaded.empty()) continue;
    pan_activate("work");
    EXPECT_EQ(fields(), c.reloaded);
  }
}

TEST_F(SaveTest, ALineOfNamesPastEightyCharactersGoesOnInANewRecord) {
  // Nine fields with the same letters and names of eight characters: eight
  // names make a line of 79 characters, the ninth would pass 80.
  std::string def = "size 0 0 9 11\ntag = u", def2 = "tag , u";
  std::vector<std::string> names;
  for (int k = 1; k <= 9; ++k) names.push_back("NAMEAB0" + std::to_string(k));
  for (int k = 0; k < 5; ++k) def += " " + names[k];
  for (int k = 5; k < 9; ++k) def2 += " " + names[k];
  def += "\n" + def2 + "\n";
  for (int k = 0; k < 9; ++k) def += std::string(k < 5 ? "=" : ",") + "x\n";
  start(def);
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  std::string first = "tag ~ U";
  for (int k = 0; k < 8; ++k) first += " " + names[k];
  const std::string text = file("work.pan");
  EXPECT_EQ(first.size(), 79U);
  EXPECT_NE(text.find("\n" + first + "\ntag ! U NAMEAB09\n~x"), std::string::npos) << text;
  pan_activate("work");
  ASSERT_EQ(lib.active.count, 9);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(lib.active.table[k].name, names[k]);
}

// 25 or 26 unnamed fields with letters all different: one tag line each.
std::string many_fields(int n) {
  std::string def = "size 0 0 " + std::to_string((n - 1) / 2) + " 7\ntag - u\n";
  for (int k = 0; k < n; k += 2) def += k + 1 < n ? "-ab-cd\n" : "-ab\n";
  return def;
}

void distinct_letters() {
  const char *const groups[] = {"", "H", "B", "P"};
  for (int k = 0; k < lib.active.count; ++k)
    std::snprintf(lib.active.table[k].attr_letters, sizeof lib.active.table[k].attr_letters, "%s%d",
                  groups[k / 8], k % 8);
}

TEST_F(SaveTest, APanelNeedingMoreThanTwentyFiveTagLinesIsNotWritten) {
  start(many_fields(26));
  const std::string before = file("work.pan");
  distinct_letters();
  shoot = msg_field;
  run({PAN_KEY_F3}, {PAN_KEY_ENTER, PAN_KEY_ESC});
  ASSERT_EQ(shots.size(), 2U);
  EXPECT_EQ(shots[1], cells52("Too many tag lines: more than 25 would be needed."));
  EXPECT_EQ(file("work.pan"), before);
  EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
  EXPECT_EQ(lib.depth, 2);

  // Twenty-five are the most a definition holds, and are written.
  start(many_fields(25));
  distinct_letters();
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  pan_activate("work");
  ASSERT_EQ(lib.active.count, 25);
  EXPECT_STREQ(lib.active.table[24].attr_letters, "P0");
}

// ---- the save dialog ----------------------------------------------------------

const char *const small_pan =
    "size 5 10 7 21\n"
    "tag - p\n"
    "tag = u\n"
    "-Name=      \n"
    " ..........\n";

struct name_case {
  const char *what;
  const char *preset;  // state.panel_name before F3, or null for the command line's
  std::vector<uint16_t> keys;
  std::string panel_name;
  std::string written;
};

TEST_F(SaveTest, TheConfirmedNameIsTrimmedAndGetsTheExtension) {
  const std::string long_name(45, 'q');
  const name_case cases[] = {
      {"the name as it stands", nullptr, {PAN_KEY_ENTER}, "work", "work.pan"},
      {"trailing blanks dropped", nullptr,
       std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("ab c   ") +
           std::vector<uint16_t>{PAN_KEY_ENTER},
       "ab c", "ab c.pan"},
      {"an extension typed gets another", nullptr,
       std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("x.pan") +
           std::vector<uint16_t>{PAN_KEY_ENTER},
       "x.pan", "x.pan.pan"},
      // It was cut at the field's 39 cells, and saved to another file.
      {"a longer name is saved whole",
       long_name.c_str(),
       {PAN_KEY_ENTER},
       long_name,
       long_name + ".pan"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(small_pan);
    if (c.preset != nullptr) std::strcpy(state.panel_name, c.preset);
    const std::string before = file("work.pan");
    run({PAN_KEY_F3}, c.keys);
    EXPECT_EQ(state.panel_name, c.panel_name);
    EXPECT_EQ(state.panel_file, c.panel_name + ".pan");
    EXPECT_EQ(file(c.written).rfind("size 5 10 7 21\nbackground 0\ntag ", 0), 0U);
    if (c.written != "work.pan") {
      EXPECT_EQ(file("work.pan"), before);
      std::filesystem::remove(dir_.path() + "/" + c.written);
    }
    EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
  }
}

// The save dialog's 39 name cells, and the cursor's column in them.
std::string name_cells() {
  return screen_text(22, 25, 22, 63) + "|" + std::to_string(lib.cursor.col - 25);
}

// The name field held 39 characters: `tarvex projects/.../customer`, F3,
// Enter wrote custom.pan. Now it scrolls, the end of the name in view.
TEST_F(SaveTest, TheNameFieldScrollsOverANameOfAnyLength) {
  const std::string dir = "projects/application/form-panels";
  std::filesystem::create_directories(dir_.path() + "/" + dir);
  start(small_pan);
  std::filesystem::rename(dir_.path() + "/work.pan", dir_.path() + "/" + dir + "/customer.pan");
  const std::string loaded = dir + "/customer";
  reset_library();
  mem::set_on_empty(answer_waiting_command);
  ASSERT_EQ(start_up(loaded.c_str()), 0);
  shoot = name_cells;
  // The end in view, the cursor after it; Home shows the start.
  run({PAN_KEY_F3}, {PAN_KEY_HOME, PAN_KEY_END, PAN_KEY_ENTER});
  ASSERT_EQ(shots.size(), 3U);
  EXPECT_EQ(shots[0], loaded.substr(loaded.size() - 38) + " |38");
  EXPECT_EQ(shots[1], loaded.substr(0, 39) + "|0");
  EXPECT_EQ(shots[2], shots[0]);
  EXPECT_STREQ(state.panel_name, loaded.c_str());
  EXPECT_EQ(dir_entries(dir_.path() + "/" + dir), std::vector<std::string>{"customer.pan"});
  EXPECT_EQ(file(loaded + ".pan").rfind("size 5 10 7 21\n", 0), 0U);

  // Typed, a name scrolls as it grows, up to what a path can hold.
  shots.clear();
  const std::string deep = dir + "/" + std::string(200, 'd');
  run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_HOME, PAN_KEY_CTRL_END} + typed(deep) +
                        std::vector<uint16_t>{PAN_KEY_ENTER});
  EXPECT_EQ(shots.back(), std::string(38, 'd') + " |38");
  EXPECT_STREQ(state.panel_name, deep.c_str());
  EXPECT_EQ(file(deep + ".pan").rfind("size 5 10 7 21\n", 0), 0U);
  // A move reloads it, whatever its length.
  run({PAN_KEY_F2}, {PAN_KEY_ENTER, PAN_KEY_ENTER});
  EXPECT_EQ(lib.active.area.top, 0);
  EXPECT_EQ(file(deep + ".pan").rfind("size 0 0 2 11\n", 0), 0U);
  std::filesystem::remove(dir_.path() + "/" + deep + ".pan");

  std::string longest(max_saved_name, 'x');
  std::strcpy(state.panel_name, longest.c_str());
  run({PAN_KEY_F3}, {PAN_KEY_END, 'y', PAN_KEY_LEFT, 'z', PAN_KEY_ESC});
  EXPECT_EQ(mem::bells(), 1);  // no room for the y; the z replaces the last x
  EXPECT_EQ(shots.back(), std::string(37, 'x') + "z |38");
}

// File names are UTF-8: `tarvex café` showed caf├⌐, and a typed é made a
// file named with the byte 82h. A byte that is no UTF-8 goes back as it came.
TEST_F(SaveTest, FileNamesAreUtf8InAndOut) {
  const struct {
    std::string file;   // the panel's name on the command line
    std::string shown;  // in the name field
    std::size_t cells;  // that it takes
    std::vector<uint16_t> keys;
    std::string saved;  // the name written
  } cases[] = {
      {"café", "café", 4, {PAN_KEY_ENTER}, "café"},
      {"café", "café", 4, {PAN_KEY_CTRL_END, 't', 'h', 0x82, PAN_KEY_ENTER}, "thé"},
      // Beyond code page 437: shown as themselves, wide ones in two cells.
      {"日本", "日本", 4, {PAN_KEY_END, '1', PAN_KEY_ENTER}, "日本1"},
      {"łódź", "łódź", 4, {PAN_KEY_ENTER}, "łódź"},
      {"x\xFFy", "x?y", 3, {PAN_KEY_ENTER}, "x\xFFy"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.saved);
    start(small_pan);
    std::filesystem::rename(dir_.path() + "/work.pan", dir_.path() + "/" + c.file + ".pan");
    reset_library();
    mem::set_on_empty(answer_waiting_command);
    ASSERT_EQ(start_up(c.file.c_str()), 0);
    ASSERT_EQ(lib.active.area.bottom, 7);  // the file was found
    shoot = name_cells;
    shots.clear();
    run({PAN_KEY_F3}, c.keys);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0], c.shown + std::string(39 - c.cells, ' ') + "|0");
    EXPECT_STREQ(state.panel_name, c.saved.c_str());
    EXPECT_EQ(file(c.saved + ".pan").rfind("size 5 10 7 21\n", 0), 0U);
    for (const auto &e : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove(e.path());
  }
}

// The dialog read keys in code page 437 text, which refused Ł and 東 with a
// click; typed, they make the file's UTF-8 name.
TEST_F(SaveTest, NamesTypedBeyondCodePage437MakeUtf8FileNames) {
  const struct {
    std::string typed;
    std::string shown;  // in the name field, the cursor after it
    int cells;
  } cases[] = {
      {"łódź", "łódź", 4},
      {"東京", "東京", 4},
      {"Ωμέγα-東", "Ωμέγα-東", 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    start(small_pan);
    shoot = name_cells;
    shots.clear();
    mem::reset_bells();
    replies = {PAN_KEY_ENTER};
    mem::push_keys({PAN_KEY_F3, PAN_KEY_CTRL_END});
    mem::push_chars(c.typed);
    while (mem::keys_left() > 0) ASSERT_TRUE(edit_step());
    EXPECT_EQ(mem::bells(), 0);
    ASSERT_EQ(shots.size(), 1U);
    EXPECT_EQ(shots[0], c.shown + std::string(static_cast<std::size_t>(39 - c.cells), ' ') + "|" +
                            std::to_string(c.cells));
    EXPECT_STREQ(state.panel_name, c.typed.c_str());
    EXPECT_EQ(file(c.typed + ".pan").rfind("size 5 10 7 21\n", 0), 0U);
    for (const auto &e : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::remove(e.path());
  }
}

// A name of wide characters longer than the field scrolls by whole
// characters: the cursor after the end, no half character shown.
TEST_F(SaveTest, ANameOfWideCharactersScrollsByWholeCharacters) {
  start(small_pan);
  shoot = name_cells;
  shots.clear();
  replies = {PAN_KEY_HOME, PAN_KEY_ENTER};
  mem::push_keys({PAN_KEY_F3, PAN_KEY_CTRL_END});
  std::string name;
  for (int i = 0; i < 25; ++i) name += "東";
  mem::push_chars(name);
  while (mem::keys_left() > 0) ASSERT_TRUE(edit_step());
  ASSERT_EQ(shots.size(), 2U);
  // 19 wide characters (38 cells) and the cursor's cell after them.
  std::string tail;
  for (int i = 0; i < 19; ++i) tail += "東";
  EXPECT_EQ(shots[0], tail + " |38");
  EXPECT_EQ(shots[1], tail + " |0");
  EXPECT_STREQ(state.panel_name, name.c_str());
}

TEST_F(SaveTest, EscInTheDialogWritesNothing) {
  start(small_pan);
  const std::string before = file("work.pan");
  const std::string screen = screen_text();
  run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("other") +
                        std::vector<uint16_t>{PAN_KEY_ESC});
  EXPECT_EQ(file("work.pan"), before);
  EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
  EXPECT_STREQ(state.panel_name, "work");
  EXPECT_EQ(screen_text(), screen);
  EXPECT_EQ(lib.depth, 2);
}

TEST_F(SaveTest, AFailedOpenKeepsTheDialogWithTheMessage) {
  start(small_pan);
  shoot = msg_field;
  // A directory that does not exist: nothing can be created there, root or not.
  const std::string missing = "nodir/" + std::string(33, 'z');
  run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("nodir/x") +
                        std::vector<uint16_t>{PAN_KEY_ENTER, PAN_KEY_CTRL_END} + typed(missing) +
                        std::vector<uint16_t>{PAN_KEY_ENTER, PAN_KEY_CTRL_END} + typed("good") +
                        std::vector<uint16_t>{PAN_KEY_ENTER});
  const std::size_t after_first = 1 + 7 + 1;
  ASSERT_GT(shots.size(), after_first + 1);
  EXPECT_EQ(shots[after_first], cells52("Unable to open nodir/x.pan for output."));
  const std::string full = "Unable to open " + missing + ".pan for output.";
  EXPECT_EQ(shots[after_first + 1 + missing.size() + 1], cells52(full));
  EXPECT_STREQ(state.save_message, full.c_str());
  // The retry with a good name writes it and closes the dialog.
  EXPECT_STREQ(state.panel_name, "good");
  EXPECT_EQ(file("good.pan").substr(0, 15), "size 5 10 7 21\n");
  EXPECT_EQ(lib.depth, 2);

  // Esc after a failure leaves the name that failed.
  run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("nodir/y") +
                        std::vector<uint16_t>{PAN_KEY_ENTER, PAN_KEY_ESC});
  EXPECT_STREQ(state.panel_name, "nodir/y");
  EXPECT_EQ(dir_entries(dir_.path()), (std::vector<std::string>{"good.pan", "work.pan"}));
}

TEST_F(SaveTest, ADirectoryOfTheTargetsNameCannotBeOpened) {
  start(small_pan);
  std::filesystem::create_directory(dir_.path() + "/box.pan");
  shoot = msg_field;
  run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("box") +
                        std::vector<uint16_t>{PAN_KEY_ENTER, PAN_KEY_ESC});
  EXPECT_EQ(shots.back(), cells52("Unable to open box.pan for output."));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() + "/box.pan"));
  EXPECT_EQ(dir_entries(dir_.path()), (std::vector<std::string>{"box.pan", "work.pan"}));
}

TEST_F(SaveTest, ANameWithAControlCharacterIsNotWritten) {
  // Found by the key storm: Ctrl+J in the name made the reload after a move
  // read the name as a definition, a fatal error.
  start(small_pan);
  shoot = msg_field;
  run({PAN_KEY_F2}, std::vector<uint16_t>{PAN_KEY_ENTER, PAN_KEY_CTRL_END, 'a', PAN_KEY_CTRL_ENTER,
                                          'b', PAN_KEY_ENTER, PAN_KEY_ESC});
  EXPECT_EQ(shots.back().rfind("Unable to open a◙b.pan for output.  ", 0), 0u) << shots.back();
  EXPECT_EQ(dir_entries(dir_.path()), (std::vector<std::string>{"work.pan"}));
  EXPECT_EQ(lib.depth, 2);
  EXPECT_EQ(lib.active.area.top, 5);  // not moved
}

TEST_F(SaveTest, LineFeedsTypedAsTextOrIntoANameKeepTheFileWhole) {
  // Found by the key storm: a Ctrl+J typed into a cell, or into a field name
  // in the attribute dialog, was written as a line end, and the file read
  // back shifted or failed. Typed into a cell it is refused now, as a
  // name holding one is.
  start(small_pan);
  state.edit_row = 5;
  state.edit_col = 17;
  std::vector<uint16_t> to_name(7, PAN_KEY_TAB);
  // A name holding one is refused (no name the loader takes has one).
  run({PAN_KEY_CTRL_ENTER, PAN_KEY_LEFT, PAN_KEY_F7},
      to_name + std::vector<uint16_t>{PAN_KEY_CTRL_END, 'q', PAN_KEY_CTRL_ENTER, 't', PAN_KEY_ENTER,
                                      PAN_KEY_CTRL_END, 'q', 't', PAN_KEY_ENTER});
  EXPECT_EQ(mem::bells(), 2);
  EXPECT_STREQ(lib.active.table[1].name, "qt      ");
  run({PAN_KEY_F3},
      std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("lf") + std::vector<uint16_t>{PAN_KEY_ENTER});
  const std::string saved = file("lf.pan");
  EXPECT_EQ(saved,
            "size 5 10 7 21\nbackground 0\ntag ~ P \ntag ! U7 qt\n"
            "~Name!      \n .......... \n            \n");
  pan_destroy();
  pan_activate("lf");
  EXPECT_EQ(lib.active.count, 2);
  EXPECT_STREQ(lib.active.table[1].name, "QT");
}

// A symbol is drawn only when a record needs one: a panel whose text leaves
// exactly as many candidates as it needs tag lines is written.
TEST_F(SaveTest, APanelNeedingExactlyTheFreeSymbolsIsWritten) {
  const std::string candidates = candidate_symbols;
  for (std::size_t tags : {1, 2, 3}) {
    SCOPED_TRACE(tags);
    const std::string free = candidates.substr(candidates.size() - tags);
    std::string def = "size 0 0 1 40\ntag - p\ntag = u\ntag . u_\n-" +
                      candidates.substr(0, candidates.size() - tags);
    if (tags > 1) def += "=x";
    if (tags > 2) def += ".y";
    start(def + "\n");
    const std::vector<cell_field> table = fields();
    run({PAN_KEY_F3}, {PAN_KEY_ENTER});
    const std::string text = file("work.pan");
    for (std::size_t t = 0; t < tags; ++t)
      EXPECT_NE(text.find(std::string("\ntag ") + free[t] + " "), std::string::npos) << text;
    pan_destroy();
    pan_activate("work");
    EXPECT_EQ(fields(), table);
  }
}

TEST_F(SaveTest, NoUniqueSymbolLeftIsSaidInTheDialogAndTheOldFileStays) {
  // The text holds every candidate symbol.
  const std::string def = "size 0 0 1 40\ntag - p\n-" + std::string(candidate_symbols) + "\n";
  start(def);
  const std::string before = file("work.pan");
  const std::string screen = screen_text();
  shoot = msg_field;
  run({PAN_KEY_F3}, {PAN_KEY_ENTER, PAN_KEY_ESC});
  ASSERT_EQ(shots.size(), 2U);
  EXPECT_EQ(shots[1], cells52("Unable to find a unique tag symbol."));
  EXPECT_EQ(file("work.pan"), before);
  EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
  // Editing goes on with nothing lost.
  EXPECT_EQ(lib.depth, 2);
  EXPECT_EQ(screen_text(), screen);
}

TEST_F(SaveTest, ANameOfNothingButBlanksIsRefusedInTheDialog) {
  start(small_pan);
  std::filesystem::create_directory(dir_.path() + "/sub");
  shoot = msg_field;
  for (const std::string name : {"", "   ", "sub/"}) {
    SCOPED_TRACE("'" + name + "'");
    shots.clear();
    run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed(name) +
                          std::vector<uint16_t>{PAN_KEY_ENTER, PAN_KEY_ESC});
    EXPECT_EQ(shots.back(), cells52("A panel file needs a name."));
    EXPECT_EQ(dir_entries(dir_.path()), (std::vector<std::string>{"sub", "work.pan"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path() + "/sub"));
    EXPECT_EQ(lib.depth, 2);
  }
}

// Ctrl+D types character 4, the marker's glyph: while markers were stored
// in the cells, F5, Right, Ctrl+D, x saved a new field and lost the letter.
TEST_F(SaveTest, ACharacterFourTypedInTheTryOutStaysText) {
  start(small_pan);
  const std::vector<cell_field> table = fields();
  run({PAN_KEY_F5}, {PAN_KEY_RIGHT, 0x0004, 'x', PAN_KEY_ESC});
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  EXPECT_EQ(file("work.pan"),
            "size 5 10 7 21\nbackground 0\ntag ~ P \ntag ! U \n"
            "~Name! \x04x   \n .......... \n            \n");
  EXPECT_EQ(fields(), table);
  pan_destroy();
  pan_activate("work");
  EXPECT_EQ(fields(), table);
  EXPECT_EQ(get_char(5, 17), 4);
}

// A monochrome display (NO_COLOR) paints without the background line, and
// the save took the colour from the cells: background 1 came back as 0.
TEST_F(SaveTest, AMonochromeDisplayKeepsTheFilesBackground) {
  const std::string pan = "size 5 10 6 15\nbackground 1\ntag - p\n-ab\n";
  for (const auto &[keys, answers, saved] :
       std::vector<std::tuple<std::vector<uint16_t>, std::vector<uint16_t>, int>>{
           {{PAN_KEY_F3}, {PAN_KEY_ENTER}, 1},
           // F4 shows the file's colour; a new one is kept as well.
           {{PAN_KEY_F4, PAN_KEY_F3}, {PAN_KEY_CTRL_END, '3', PAN_KEY_ENTER, PAN_KEY_ENTER}, 3},
       }) {
    SCOPED_TRACE(saved);
    env_.reset();
    panel::test::reset_library(false);
    mem::set_on_empty(answer_waiting_command);
    dir_.write("work.pan", pan);
    env_ = std::make_unique<scoped_env>(dir_.path(), nullptr);
    ASSERT_EQ(start_up("work"), 0);
    shoot = [] { return screen_text(20, 11, 24, 68); };
    replies = answers;
    for (uint16_t k : keys) {
      mem::push_keys({k});
      ASSERT_TRUE(edit_step());
    }
    if (saved == 3) {
      ASSERT_FALSE(shots.empty());
      EXPECT_NE(shots[0].find("color code: 1"), std::string::npos) << shots[0];
    }
    EXPECT_EQ(file("work.pan"), "size 5 10 6 15\nbackground " + std::to_string(saved) +
                                    "\ntag ~ P \n~ab   \n      \n");
    shots.clear();
  }
}

// A CR last in a row was written before the line feed, where the loader
// drops it; Ctrl+J typed a line feed, which the save turned into a blank.
TEST_F(SaveTest, ARowEndingInACarriageReturnLoadsBackTheSame) {
  const struct {
    std::string definition;
    std::string row;  // the first row as saved
    uint8_t last;     // its last cell after loading the saved file
  } cases[] = {
      // The character past the right edge puts the CR in the last column.
      {"size 0 0 1 3\ntag - p\n-ab\rX\n", "~ab\r \n", '\r'},
      // The whole screen's width leaves no column for the blank after it.
      {"size 0 0 1 79\ntag - p\n-" + std::string(78, 'a') + "\rX\n",
       "~" + std::string(78, 'a') + " \n", ' '},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row.size());
    start(c.definition);
    const int right = lib.active.area.right;
    ASSERT_EQ(get_char(0, right), '\r');
    state.edit_row = 1;
    state.edit_col = 1;
    run({0x000A});  // Ctrl+J
    EXPECT_EQ(mem::bells(), 1);
    EXPECT_EQ(get_char(1, 1), ' ');
    run({PAN_KEY_F3}, {PAN_KEY_ENTER});
    const std::string saved = file("work.pan");
    EXPECT_NE(saved.find("\n" + c.row), std::string::npos) << saved;
    pan_destroy();
    pan_activate("work");
    EXPECT_EQ(get_char(0, right), c.last);
  }
}

// The loader expands a tab to the next multiple of 8: saved as a tab, the
// rest of its row would come back moved right.
TEST_F(SaveTest, ATabTypedAsTextIsSavedAsABlank) {
  start(small_pan);
  const std::vector<cell_field> table = fields();
  state.edit_row = 6;
  state.edit_col = 11;
  run({'\t'});
  EXPECT_EQ(get_char(6, 11), '\t');
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  EXPECT_EQ(file("work.pan"),
            "size 5 10 7 21\nbackground 0\ntag ~ P \ntag ! U \n"
            "~Name!      \n  ......... \n            \n");
  pan_destroy();
  pan_activate("work");
  show_markers(true);
  EXPECT_EQ(screen_text(5, 10, 7, 21), "♦Name♦      \n  ......... \n            ");
  EXPECT_EQ(fields(), table);
}

// A 1Ah (the arrow's byte) would end a code page 437 file there, losing the
// rows after it: it is saved as a blank. A UTF-8 file carries the arrow.
TEST_F(SaveTest, TheEndOfFileByteIsSavedAsABlankInCodePage437) {
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
    start(small_pan);
    state.save_utf8 = utf8;
    state.edit_row = 6;
    state.edit_col = 11;
    run({0x1A});
    EXPECT_EQ(get_char(6, 11), 0x1A);
    run({PAN_KEY_F3}, {PAN_KEY_ENTER});
    state.save_utf8 = false;
    const std::string body = "~Name!      \n  ......... \n            \n";
    const std::string head = "size 5 10 7 21\nbackground 0\ntag ~ P \ntag ! U \n";
    EXPECT_EQ(file("work.pan"),
              utf8 ? "\xEF\xBB\xBF" + head + "~Name!      \n \u2192......... \n            \n"
                   : head + body);
    pan_destroy();
    pan_activate("work");
    EXPECT_EQ(screen_text(6, 10, 7, 21),
              utf8 ? " →......... \n            " : "  ......... \n            ");
    pan_destroy();
  }
}

// ---- where the file goes: links, owners, permissions ------------------------

class SaveTargetTest : public SaveTest {
 protected:
  std::string path(const std::string &name) const { return dir_.path() + "/" + name; }
  // F3 and Enter: the panel saved under its own name.
  void save() { run({PAN_KEY_F3}, {PAN_KEY_ENTER}); }
  static bool saved_text(const std::string &text) {
    return text.rfind("size 5 10 7 21\nbackground 0\ntag ~ P \n", 0) == 0;
  }
};

TEST_F(SaveTargetTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
  struct link_case {
    const char *what;
    const char *link;    // what work.pan points at, relative to the directory
    const char *target;  // the file that must be written
  };
  const link_case cases[] = {
      {"a relative link into a directory", "real/target.pan", "real/target.pan"},
      {"a chain of links", "chain.pan", "real/target.pan"},
      {"a link to a file not there yet", "real/new.pan", "real/new.pan"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(small_pan);
    std::filesystem::remove_all(path("real"));
    std::filesystem::remove(path("chain.pan"));
    std::filesystem::create_directory(path("real"));
    dir_.write("real/target.pan", "old\n");
    std::filesystem::create_symlink("real/target.pan", path("chain.pan"));
    std::filesystem::remove(path("work.pan"));
    std::filesystem::create_symlink(c.link, path("work.pan"));
    save();
    EXPECT_TRUE(std::filesystem::is_symlink(path("work.pan")));
    EXPECT_EQ(std::filesystem::read_symlink(path("work.pan")), c.link);
    EXPECT_TRUE(saved_text(file(c.target))) << file(c.target);
    // No temporary file is left beside the link or the target.
    EXPECT_EQ(dir_entries(dir_.path()),
              (std::vector<std::string>{"chain.pan", "real", "work.pan"}));
    const std::size_t in_real = std::string(c.target) == "real/new.pan" ? 2 : 1;
    EXPECT_EQ(dir_entries(path("real")).size(), in_real);
  }
}

TEST_F(SaveTargetTest, AHardLinkedFileIsWrittenInPlace) {
  start(small_pan);
  ASSERT_EQ(link(path("work.pan").c_str(), path("other.pan").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(path("work.pan").c_str(), &before), 0);
  // A longer old file: the new one must not keep its tail.
  std::ofstream(path("other.pan"), std::ios::app) << std::string(500, '#') << "\n";
  save();
  struct stat after {};
  ASSERT_EQ(stat(path("work.pan").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2U);
  EXPECT_TRUE(saved_text(file("other.pan")));
  EXPECT_EQ(file("other.pan"), file("work.pan"));
  EXPECT_EQ(file("work.pan").find('#'), std::string::npos);
  EXPECT_EQ(dir_entries(dir_.path()), (std::vector<std::string>{"other.pan", "work.pan"}));
}

TEST_F(SaveTargetTest, OwnerAndGroupOfAnOldFileAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  start(small_pan);
  ASSERT_EQ(chown(path("work.pan").c_str(), 1234, 5678), 0);
  ASSERT_EQ(chmod(path("work.pan").c_str(), 0664), 0);
  save();
  struct stat st {};
  ASSERT_EQ(stat(path("work.pan").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234U);
  EXPECT_EQ(st.st_gid, 5678U);
  EXPECT_EQ(st.st_mode & 07777, 0664U);
  EXPECT_TRUE(saved_text(file("work.pan")));
}

// A user who may write the file but not give a new one its owner, or not
// create a file beside it, still saves: into the file itself.
TEST_F(SaveTargetTest, AWritableFileIsWrittenInPlaceWhereNoTemporaryCanReplaceIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  struct user_case {
    const char *what;
    mode_t dir_mode;
  };
  for (const user_case c : {user_case{"another user's file", 0777},
                            user_case{"a directory without write permission", 0555}}) {
    SCOPED_TRACE(c.what);
    start(small_pan);
    ASSERT_EQ(chmod(path("work.pan").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), c.dir_mode), 0);
    fatal_result r = run_fatal([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) std::exit(2);
      shoot = msg_field;
      replies = {PAN_KEY_ENTER};
      mem::push_keys({PAN_KEY_F3});
      edit_step();
      std::printf("%d|%zu", lib.depth, replies.size());
    });
    chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "2|0") << "the dialog closed after one Enter";
    struct stat st {};
    ASSERT_EQ(stat(path("work.pan").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0U);
    EXPECT_EQ(st.st_mode & 07777, 0666U);
    EXPECT_TRUE(saved_text(file("work.pan"))) << file("work.pan");
    EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
  }
}

TEST_F(SaveTest, AFailedWriteKeepsTheOldFileAndTheDialog) {
  start(small_pan);
  const std::string before = file("work.pan");
  // A file size limit holds for root too: the write into the temporary
  // file fails after it was opened.
  fatal_result r = run_fatal([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{20, 20};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(2);
    shoot = msg_field;
    replies = {PAN_KEY_ENTER, PAN_KEY_ESC};
    mem::push_keys({PAN_KEY_F3});
    edit_step();
    std::printf("%s|%d|%s", shots.back().c_str(), lib.depth, state.save_message);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, cells52("Unable to write work.pan.") + "|2|Unable to write work.pan.");
  EXPECT_EQ(file("work.pan"), before);
  EXPECT_EQ(dir_entries(dir_.path()), std::vector<std::string>{"work.pan"});
}

TEST_F(SaveTest, PermissionBitsOfAnOldFileAreKept) {
  start(small_pan);
  const std::string work = dir_.path() + "/work.pan";
  chmod(work.c_str(), 0640);
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  struct stat st {};
  ASSERT_EQ(stat(work.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640U);

  // A new file gets the usual bits under the umask.
  const mode_t old_mask = umask(027);
  run({PAN_KEY_F3}, std::vector<uint16_t>{PAN_KEY_CTRL_END} + typed("fresh") +
                        std::vector<uint16_t>{PAN_KEY_ENTER});
  umask(old_mask);
  ASSERT_EQ(stat((dir_.path() + "/fresh.pan").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640U);
}

TEST(SaveHelpers, TrimDropsTrailingBlanksAndNewlines) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab \n \n", "ab"}, {"   ", ""}, {"", ""}, {" a b  ", " a b"}, {"x\ty", "x\ty"},
  };
  for (const auto &[in, out] : cases) {
    std::string s = in;
    trim(s.data());
    EXPECT_STREQ(s.c_str(), out.c_str()) << '"' << in << '"';
  }
}

// ---- background ---------------------------------------------------------------

// Letters of every kind the recolouring tells apart: plain, reverse with and
// without a colour, a colour, intensity and blink.
std::string looks_pan(int background) {
  return "size 3 4 5 20\nbackground " + std::to_string(background) +
         "\ntag - p\ntag = pr\ntag , u2\ntag . pr1\ntag ; uh5b\n"
         "-ab=cd,ef.gh;ij\n"
         " kl  mn=op\n"
         ",qr\n";
}

struct back_case {
  uint16_t key;
  int colour;
};

TEST_F(SaveTest, BackgroundRepaintsAsTheLoaderWouldPaint) {
  const back_case cases[] = {{'0', 0}, {'3', 3}, {'6', 6}, {'7', 7},
                             {'8', 0}, {'9', 1}, {' ', 0}, {'x', 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    start(looks_pan(c.colour));
    const std::string expected = attrs(3, 4, 5, 20);
    start(looks_pan(1));
    const std::vector<cell_field> table = fields();
    shoot = [] {
      char back[8];
      pan_get_field("back", 1, back);
      return std::string(back);
    };
    shots.clear();
    run({PAN_KEY_F4}, {c.key, PAN_KEY_ENTER});
    ASSERT_EQ(shots.size(), 2U);
    EXPECT_EQ(shots[0], "1");  // the current colour, offered
    EXPECT_EQ(attrs(3, 4, 5, 20), expected);
    EXPECT_EQ(fields(), table);
    EXPECT_EQ(lib.depth, 2);
    // The next save takes the colour from the top-left cell.
    shoot = [] { return std::string(); };
    run({PAN_KEY_F3}, {PAN_KEY_ENTER});
    EXPECT_NE(file("work.pan").find("\nbackground " + std::to_string(c.colour) + "\n"),
              std::string::npos);
  }
  // 8 and 9 show light markers; 7 black ones.
  start(looks_pan(1));
  run({PAN_KEY_F4}, {'8', PAN_KEY_ENTER});
  EXPECT_EQ(get_attr(3, 4), 0x07);
  run({PAN_KEY_F4}, {'7', PAN_KEY_ENTER});
  EXPECT_EQ(get_attr(3, 4), 0x70);
}

TEST_F(SaveTest, EscInTheBackgroundDialogChangesNothing) {
  start(looks_pan(2));
  const std::string before = attrs(0, 0, 24, 79);
  const std::string screen = screen_text();
  run({PAN_KEY_F4}, {'5', PAN_KEY_ESC});
  EXPECT_EQ(attrs(0, 0, 24, 79), before);
  EXPECT_EQ(screen_text(), screen);
}

// ---- move and resize ----------------------------------------------------------

struct pointer_case {
  const char *what;
  uint16_t command;
  std::vector<uint16_t> keys;  // in the prompt and the save dialog
  int bells;
  int top, left, bottom, right;  // the rectangle afterwards
  bool saved;
};

const char *const geometry_pan =
    "size 5 10 7 21\n"
    "background 2\n"
    "tag - p\n"
    "tag = u4\n"
    "-abc=defg-hi\n"
    " jklmnopqrst\n"
    "=uvwxyz    Q\n";

const std::string geometry_text =
    "♦abc♦defg♦hi\n"
    " jklmnopqrst\n"
    "♦uvwxyz    Q";

TEST_F(SaveTest, MoveAndResizeFollowThePointer) {
  const uint16_t up = PAN_KEY_UP, down = PAN_KEY_DOWN, left = PAN_KEY_LEFT, right = PAN_KEY_RIGHT,
                 enter = PAN_KEY_ENTER, esc = PAN_KEY_ESC;
  const std::vector<uint16_t> downs(30, down), rights(90, right), lefts(20, left);
  const pointer_case cases[] = {
      {"move: Enter at once goes to the top-left corner",
       PAN_KEY_F2,
       {enter, enter},
       0,
       0,
       0,
       2,
       11,
       true},
      {"move: the pointer stops at row 0 and column 0",
       PAN_KEY_F2,
       {up, left, enter, enter},
       0,
       0,
       0,
       2,
       11,
       true},
      {"move: refused where it would not fit, then one row up", PAN_KEY_F2,
       downs + std::vector<uint16_t>{enter, up, enter, up, enter, enter}, 2, 22, 0, 24, 11, true},
      {"move: refused past the right edge", PAN_KEY_F2,
       rights + std::vector<uint16_t>{enter} + std::vector<uint16_t>(10, left) +
           std::vector<uint16_t>{enter, left, enter, enter},
       2, 0, 68, 2, 79, true},
      {"move: keypad Enter is ignored, Esc cancels",
       PAN_KEY_F2,
       {PAN_KEY_KP_ENTER, down, esc},
       0,
       5,
       10,
       7,
       21,
       false},
      {"move: Esc in the save dialog cancels",
       PAN_KEY_F2,
       {down, enter, esc},
       0,
       5,
       10,
       7,
       21,
       false},
      {"size: Enter at once keeps the size", PAN_KEY_F9, {enter, enter}, 0, 5, 10, 7, 21, true},
      {"size: refused on the top row and the left column", PAN_KEY_F9,
       std::vector<uint16_t>{up, up, enter, down} + lefts + std::vector<uint16_t>{enter} +
           std::vector<uint16_t>(10, right) + std::vector<uint16_t>{enter, enter},
       2, 5, 10, 6, 11, true},
      {"size: growing to the screen's corner", PAN_KEY_F9,
       downs + rights + std::vector<uint16_t>{enter, enter}, 0, 5, 10, 24, 79, true},
      {"size: Esc cancels", PAN_KEY_F9, {up, esc}, 0, 5, 10, 7, 21, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(geometry_pan);
    const std::string before = file("work.pan");
    const std::string looks = attrs(5, 10, 7, 21);
    run({c.command}, c.keys);
    EXPECT_EQ(mem::bells(), c.bells);
    EXPECT_EQ(lib.active.area.top, c.top);
    EXPECT_EQ(lib.active.area.left, c.left);
    EXPECT_EQ(lib.active.area.bottom, c.bottom);
    EXPECT_EQ(lib.active.area.right, c.right);
    EXPECT_EQ(lib.depth, 2);
    // The loop puts the editing cursor on the corner the command is about.
    EXPECT_EQ(state.edit_row,
              c.command == PAN_KEY_F2 ? lib.active.area.top : lib.active.area.bottom);
    EXPECT_EQ(state.edit_col,
              c.command == PAN_KEY_F2 ? lib.active.area.left : lib.active.area.right);
    const std::string text = file("work.pan");
    if (!c.saved) {
      EXPECT_EQ(text, before);
      EXPECT_EQ(screen_text(5, 10, 7, 21), geometry_text);
      continue;
    }
    char size[40];
    std::snprintf(size, sizeof size, "size %d %d %d %d\n", c.top, c.left, c.bottom, c.right);
    EXPECT_EQ(text.substr(0, std::strlen(size)), size);
    // The body is what the new rectangle shows: the old one cut to it.
    const int h = c.bottom - c.top + 1, w = c.right - c.left + 1;
    const std::string rows[] = {"~abc!defg~hi", " jklmnopqrst", "!uvwxyz    Q"};
    std::string body;
    for (int r = 0; r < std::min(h, 3); ++r) body += rows[r].substr(0, std::min(w, 12)) + "\n";
    EXPECT_EQ(text.substr(text.find("\n~") + 1), body);
    if (h == 3 && w == 12) {
      EXPECT_EQ(screen_text(c.top, c.left, c.bottom, c.right), geometry_text);
      EXPECT_EQ(attrs(c.top, c.left, c.bottom, c.right), looks);
    }
  }
}

TEST_F(SaveTest, TheMovedPanelLeavesTheDesktopBehind) {
  start(geometry_pan);
  shoot = [] { return std::to_string(lib.cursor.row) + "," + std::to_string(lib.cursor.col); };
  run({PAN_KEY_F2}, {PAN_KEY_DOWN, PAN_KEY_RIGHT, PAN_KEY_ENTER, PAN_KEY_ENTER});
  // The pointer is shown where it stands, from row 0, column 0.
  ASSERT_GE(shots.size(), 3U);
  EXPECT_EQ(shots[0], "0,0");
  EXPECT_EQ(shots[1], "1,0");
  EXPECT_EQ(shots[2], "1,1");
  EXPECT_EQ(screen_text(1, 1, 3, 12), geometry_text);
  // The old place shows the desktop again.
  EXPECT_EQ(get_attr(6, 20) >> 4, 3);
  EXPECT_EQ(lib.active.count, 4);
  EXPECT_EQ(lib.active.table[3].row, 3);
  EXPECT_EQ(lib.active.table[3].col, 1);
}

TEST_F(SaveTest, GrowingAndShrinkingThePanel) {
  start(geometry_pan);
  const uint8_t last = get_attr(7, 12), row5 = get_attr(5, 21);
  run({PAN_KEY_F9}, {PAN_KEY_DOWN, PAN_KEY_RIGHT, PAN_KEY_ENTER, PAN_KEY_ENTER});
  EXPECT_EQ(screen_text(5, 10, 8, 22),
            "♦abc♦defg♦hi \n"
            " jklmnopqrst \n"
            "♦uvwxyz    Q \n"
            "             ");
  // New cells are blanks in the look of the region they join.
  EXPECT_EQ(get_attr(5, 22), row5);
  EXPECT_EQ(get_attr(8, 10), last);
  EXPECT_EQ(get_attr(8, 22), last);
}

// The save wrote every tag line under the old body, and the loader, which
// drops the cut-off field, gave its name to the next one (B became C's).
TEST_F(SaveTest, ShrinkingDropsAFieldAndTheOthersKeepTheirNames) {
  start(
      "size 5 10 7 21\n"
      "tag - p\n"
      "tag = u a b c\n"
      "-ab=cd\n"
      " xx    =ef\n"
      "-gh=ij\n");
  ASSERT_EQ(lib.active.count, 5);
  EXPECT_STREQ(lib.active.table[2].name, "B");
  std::vector<uint16_t> keys(6, PAN_KEY_LEFT);
  keys.push_back(PAN_KEY_ENTER);
  keys.push_back(PAN_KEY_ENTER);
  run({PAN_KEY_F9}, keys);
  EXPECT_EQ(lib.active.area.right, 15);
  EXPECT_EQ(fields(),
            (std::vector<cell_field>{
                {"", "P", 5, 10}, {"A", "U", 5, 13}, {"", "P", 7, 10}, {"C", "U", 7, 13}}));
  // Exactly what the new rectangle shows: the body cut to it.
  EXPECT_EQ(file("work.pan"),
            "size 5 10 7 15\nbackground 0\ntag ~ P \ntag ! U A C\n~ab!cd\n xx   \n~gh!ij\n");
}

// ---- check and skip lines -----------------------------------------------------

// NAME and two OPTs, each checked; PIN masked.
const char *const checked_pan =
    "size 5 10 7 40\n"
    "tag - p\n"
    "tag = u name\n"
    "tag , u opt\n"
    "tag . um pin\n"
    "check name required\n"
    "check Name message Who are you?\n"
    "check OPT_2 oneof a, b\n"
    "check opt_1 same OPT_2\n"
    "check PIN chars 0-9\n"
    "skip esc F3\n"
    "-Name=          -\n"
    " Opt ,   -,   -\n"
    " Pin .    -\n";

TEST_F(SaveTest, CheckAndSkipLinesAreKeptThroughASave) {
  start(checked_pan);
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  const std::string saved = file("work.pan");
  // Right after the tag lines, before the body.
  EXPECT_NE(saved.find(" UM PIN\n"
                       "check NAME required\n"
                       "check NAME message Who are you?\n"
                       "check OPT_2 oneof a, b\n"
                       "check OPT_1 same OPT_2\n"
                       "check PIN chars 0-9\n"
                       "skip Esc F3\n"
                       "!Name"),
            std::string::npos)
      << saved;
  // And the file saved loads with the same checks.
  pan_activate(saved.c_str());
  EXPECT_EQ(pan_validate(), 2);
  EXPECT_EQ(failed_checks(false).at(0).message, "Who are you?");
  pan_destroy();
}

TEST_F(SaveTest, ARenamedFieldTakesItsChecksAlongAndADeletedOneDropsThem) {
  start(checked_pan);
  // F7 on the second OPT: Tab past the switches to the name.
  state.edit_row = 6;
  state.edit_col = 21;
  std::vector<uint16_t> rename(7, PAN_KEY_TAB);
  rename = rename + typed("kind") + std::vector<uint16_t>{PAN_KEY_ENTER};
  run({PAN_KEY_F7}, rename);
  // F8 on PIN's start cell.
  state.edit_row = 7;
  state.edit_col = 15;
  run({PAN_KEY_F8});
  shoot = msg_field;
  shots.clear();
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0], cells52("1 check is dropped: its field is gone or unnamed."));
  const std::string saved = file("work.pan");
  EXPECT_NE(saved.find("check NAME required\n"
                       "check NAME message Who are you?\n"
                       "check KIND oneof a, b\n"
                       "check OPT same KIND\n"
                       "skip Esc F3\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("check PIN"), std::string::npos);
  // Said once: the next save drops nothing.
  shots.clear();
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0], cells52(""));
  EXPECT_EQ(file("work.pan"), saved);
}

TEST_F(SaveTest, ANewFieldKeepsTheChecksOnTheirFields) {
  start(checked_pan);
  // F6 inside NAME's cells splits it; the checks stay with NAME and the OPTs.
  state.edit_row = 5;
  state.edit_col = 20;
  run({PAN_KEY_F6});
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  pan_activate(file("work.pan").c_str());
  pan_put_field("name", 1, "Ada");
  pan_put_field("opt", 1, "c");
  pan_put_field("opt", 2, "c");
  EXPECT_EQ(pan_validate(), find_field("opt", 2) + 1);
  EXPECT_EQ(failed_checks(false).at(0).message, "One of: a, b");
  pan_destroy();
}

TEST_F(SaveTest, AResizeDropsTheChecksOfTheFieldsItCutsOff) {
  start(checked_pan);
  // Up one row: the PIN row goes.
  shoot = msg_field;
  shots.clear();
  run({PAN_KEY_F9}, {PAN_KEY_UP, PAN_KEY_ENTER, PAN_KEY_ENTER});
  ASSERT_EQ(shots.size(), 3U);  // the last in the save dialog
  EXPECT_EQ(shots[2], cells52("1 check is dropped: its field is gone or unnamed."));
  EXPECT_EQ(lib.active.area.bottom, 6);
  const std::string saved = file("work.pan");
  EXPECT_EQ(saved.find("check PIN"), std::string::npos) << saved;
  EXPECT_NE(saved.find("check OPT_1 same OPT_2\n"), std::string::npos) << saved;
  // The reloaded panel has the checks that were kept.
  EXPECT_EQ(pan_validate(), 2);
}

TEST_F(SaveTest, AResizeKeepsTheNamesAndTheChecksOfTheFieldsThatRemain) {
  // Shrinking drops B's field; C's field keeps its name and its check.
  start(
      "size 5 10 7 21\n"
      "tag - p\n"
      "tag = u a b c\n"
      "check c required\n"
      "-ab=cd\n"
      " xx    =ef\n"
      "-gh=ij\n");
  std::vector<uint16_t> keys(6, PAN_KEY_LEFT);
  keys.push_back(PAN_KEY_ENTER);
  keys.push_back(PAN_KEY_ENTER);
  run({PAN_KEY_F9}, keys);
  EXPECT_NE(file("work.pan").find("check C required\n"), std::string::npos) << file("work.pan");
  pan_put_field("c", 1, "");
  EXPECT_EQ(pan_validate(), 4);
}

// ---- round trip ---------------------------------------------------------------

// A random panel definition: rectangle, background, tags with letters and
// names, and a body of text with tag symbols in it. Text never holds a tag
// symbol, nor the characters a definition line cannot carry (tab, LF, CR,
// the 1Ah that ends a file); it may hold the character 4 a marker is drawn
// with, which stays text.
std::string random_panel(std::mt19937 &rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string punct;
  for (int c = 0x21; c <= 0x7E; ++c)
    if (!std::isalnum(c)) punct += static_cast<char>(c);
  std::shuffle(punct.begin(), punct.end(), rng);
  const int tag_count = pick(1, 8);
  const std::string tag_syms = punct.substr(0, static_cast<std::size_t>(tag_count));
  // A few candidate symbols may stand in the text; the saver must avoid them.
  const std::string text_punct = punct.substr(static_cast<std::size_t>(tag_count), 4);

  const int top = pick(0, 23), left = pick(0, 78);
  const int bottom = pick(top + 1, 24), right = pick(left + 1, 79);
  std::string def = "size " + std::to_string(top) + " " + std::to_string(left) + " " +
                    std::to_string(bottom) + " " + std::to_string(right) + "\n";
  def += "background " + std::to_string(pick(0, 7)) + "\n";

  int next_name = 0;
  std::vector<std::string> used_names;
  for (char sym : tag_syms) {
    std::string letters;
    if (pick(0, 1)) letters += static_cast<char>('0' + pick(0, 7));
    if (pick(0, 3) == 0) letters += 'b';
    if (const int i = pick(0, 2); i > 0) letters += i == 1 ? 'H' : 'L';
    if (const int p = pick(0, 2); p > 0) letters += p == 1 ? 'P' : 'u';
    if (pick(0, 3) == 0) letters += 'R';
    if (pick(0, 5) == 0) letters += 'D';
    if (pick(0, 3) == 0) letters += '_';
    if (letters.empty() && pick(0, 1)) letters = "U";
    def += std::string("tag ") + sym;
    // Names need a letters word before them. Now and then a name of an
    // earlier tag comes again: fields that share a name but not letters.
    const int names = letters.empty() ? 0 : pick(0, 3);
    if (!letters.empty()) def += " " + letters;
    for (int n = 0; n < names; ++n) {
      if (!used_names.empty() && pick(0, 3) == 0) {
        def += " " + used_names[static_cast<std::size_t>(pick(0, int(used_names.size()) - 1))];
        continue;
      }
      // Two letters from a counter keep names apart, the rest is random.
      std::string name{static_cast<char>('A' + next_name % 26),
                       static_cast<char>('A' + next_name / 26)};
      ++next_name;
      const int len = pick(0, 6);
      for (int i = 0; i < len; ++i)
        name += static_cast<char>(pick(0, 1) ? 'a' + pick(0, 25) : '0' + pick(0, 9));
      used_names.push_back(name);
      def += " " + name;
    }
    def += "\n";
  }

  auto text_char = [&]() -> char {
    for (;;) {
      switch (pick(0, 5)) {
        case 0:
          return ' ';
        case 1:
          return static_cast<char>(pick(0, 1) ? 'a' + pick(0, 25) : '0' + pick(0, 9));
        case 2:
          return text_punct[static_cast<std::size_t>(pick(0, 3))];
        case 3:
          return static_cast<char>(pick(0x80, 0xFF));
        case 4: {
          const int c = pick(1, 0x1F);
          if (c == '\t' || c == '\n' || c == '\r' || c == 0x1A) continue;
          return static_cast<char>(c);
        }
        default:
          return static_cast<char>(pick(0x41, 0x5A));
      }
    }
  };
  const int rows = pick(1, bottom - top + 1), width = right - left + 1;
  const int density = pick(2, 30);
  for (int r = 0; r < rows; ++r) {
    const int len = pick(r == 0 ? 1 : 0, width);
    std::string line;
    for (int j = 0; j < len; ++j)
      line += (r == 0 && j == 0) || pick(0, density) == 0
                  ? tag_syms[static_cast<std::size_t>(pick(0, tag_count - 1))]
                  : text_char();
    def += line + "\n";
  }
  return def;
}

struct snapshot {
  std::string cells;
  std::vector<cell_field> table;
  std::vector<int> protection;
  int top, left, bottom, right;
};

snapshot take() {
  snapshot s{"",
             fields(),
             {},
             lib.active.area.top,
             lib.active.area.left,
             lib.active.area.bottom,
             lib.active.area.right};
  for (int r = 0; r < screen_rows; ++r)
    for (int c = 0; c < screen_cols; ++c) {
      s.cells += static_cast<char>(get_char(r, c));
      s.cells += static_cast<char>(get_attr(r, c));
    }
  for (int k = 0; k < lib.active.count; ++k) s.protection.push_back(lib.active.table[k].protected_);
  return s;
}

// The text cells of the edited panel (no start cell), in reading order.
std::vector<std::pair<int, int>> text_cells() {
  std::vector<std::pair<int, int>> cells;
  for (int r = lib.active.area.top; r <= lib.active.area.bottom; ++r)
    for (int c = lib.active.area.left; c <= lib.active.area.right; ++c)
      if (entry_starting_at(r, c) < 0) cells.push_back({r, c});
  return cells;
}

// Overwrites text cells with candidate symbols until only `keep` of them
// occur nowhere in the panel; false where the panel has too few cells.
bool leave_free_symbols(std::size_t keep, std::mt19937 &rng) {
  std::string missing;
  for (const char *s = candidate_symbols; *s != '\0'; ++s) {
    bool found = false;
    for (int r = lib.active.area.top; !found && r <= lib.active.area.bottom; ++r)
      for (int c = lib.active.area.left; !found && c <= lib.active.area.right; ++c)
        found = get_char(r, c) == static_cast<uint8_t>(*s);
    if (!found) missing += *s;
  }
  if (missing.size() < keep) return false;
  std::shuffle(missing.begin(), missing.end(), rng);
  std::vector<std::pair<int, int>> cells = text_cells();
  std::shuffle(cells.begin(), cells.end(), rng);
  const std::size_t to_place = missing.size() - keep;
  if (cells.size() < to_place + 8) return false;
  for (std::size_t i = 0; i < to_place; ++i)
    put_char(static_cast<int16_t>(cells[i].first), static_cast<int16_t>(cells[i].second),
             static_cast<uint8_t>(missing[i]));
  return true;
}

TEST_F(SaveTest, RandomPanelsComeBackTheSameAfterSaveAndLoad) {
  int squeezed = 0, tabbed = 0, mixed = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    const std::string def = random_panel(rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + def);
    env_.reset();
    reset_library();
    mem::set_on_empty(answer_waiting_command);
    dir_.write("work.pan", def);
    env_ = std::make_unique<scoped_env>(dir_.path(), nullptr);
    ASSERT_EQ(start_up("work"), 0);

    const int variant = std::uniform_int_distribution<int>(0, 2)(rng);
    if (variant == 1) {
      // As many free symbols as the panel needs tag lines, and no more: a
      // first save tells how many that is.
      mem::push_keys({PAN_KEY_ENTER});
      save_panel(lib.active.area.top, lib.active.area.left, lib.active.area.bottom,
                 lib.active.area.right, 1);
      const std::string text = file("work.pan");
      std::size_t tags = 0;
      for (std::size_t at = 0; (at = text.find("\ntag ", at)) != std::string::npos; ++at) ++tags;
      if (leave_free_symbols(tags, rng)) ++squeezed;
    }
    std::vector<std::pair<int, int>> tabs;
    if (variant == 2) {
      // Tabs typed into the text come back as blanks.
      std::vector<std::pair<int, int>> cells = text_cells();
      std::shuffle(cells.begin(), cells.end(), rng);
      tabs.assign(cells.begin(), cells.begin() + std::min<std::ptrdiff_t>(3, cells.size()));
      for (auto [r, c] : tabs) put_char(static_cast<int16_t>(r), static_cast<int16_t>(c), '\t');
      tabbed += !tabs.empty();
    }
    snapshot before = take();
    bool mixed_here = false;
    for (const auto &a : before.table)
      for (const auto &b : before.table)
        mixed_here = mixed_here || (!a.name.empty() && a.name == b.name && a.letters != b.letters);
    mixed += mixed_here;
    for (auto [r, c] : tabs)
      before.cells[static_cast<std::size_t>((r * screen_cols + c) * 2)] = ' ';

    mem::push_keys({PAN_KEY_ENTER});
    save_panel(lib.active.area.top, lib.active.area.left, lib.active.area.bottom,
               lib.active.area.right, 1);
    const snapshot after = take();
    EXPECT_EQ(after.table, before.table);
    EXPECT_EQ(after.protection, before.protection);
    const auto diff = std::mismatch(after.cells.begin(), after.cells.end(), before.cells.begin());
    if (diff.first != after.cells.end()) {
      const auto at = (diff.first - after.cells.begin()) / 2;
      ADD_FAILURE() << "cell " << at / screen_cols << "," << at % screen_cols << " differs";
    }
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);

    // Saving what was loaded back writes the same bytes again.
    const std::string first = file("work.pan");
    mem::push_keys({PAN_KEY_ENTER});
    save_panel(lib.active.area.top, lib.active.area.left, lib.active.area.bottom,
               lib.active.area.right, 0);
    EXPECT_EQ(file("work.pan"), first);
    if (HasFailure()) return;
  }
  // The variants did come up.
  EXPECT_GT(squeezed, 30);
  EXPECT_GT(tabbed, 30);
  EXPECT_GT(mixed, 30) << "seeds with a name shared by fields of other letters";
}

}  // namespace
