// The designer and UTF-8: the command line's --utf8, a UTF-8 panel saved in
// UTF-8 with the mark again, and the round trip (load, edit, save, load) in
// both encodings giving the same screen and field table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designer/designer.h"
#include "panel/cp437.h"
#include "panel/mem_display.h"
#include "tests/designer_support.h"
#include "tests/support.h"

namespace {

using namespace panel;
using namespace panel::test;
using namespace designer;
using namespace designer::test;

const std::string mark = "\xEF\xBB\xBF";

// A frame, a protected label with an accented letter, a named input field.
const char *const form_pan =
    "size 4 10 8 33\n"
    "background 1\n"
    "tag - p\n"
    "tag = r7 name\n"
    "-┌─────────────────────┐\n"
    " │ Café: =        -    │\n"
    " │ ♥ ░▒▓█ ½ ß          │\n"
    " └─────────────────────┘\n";

// The edited panel as the document: rectangle, field table and cells.
std::string document() {
  std::string d = std::to_string(lib.active.area.top) + " " + std::to_string(lib.active.area.left) +
                  " " + std::to_string(lib.active.area.bottom) + " " +
                  std::to_string(lib.active.area.right) + "\n";
  for (int k = 0; k < lib.active.count; ++k)
    d += std::string(lib.active.table[k].name) + "/" + lib.active.table[k].attr_letters + "/" +
         std::to_string(lib.active.table[k].protected_) + "@" +
         std::to_string(lib.active.table[k].row) + "," + std::to_string(lib.active.table[k].col) +
         "\n";
  for (int r = lib.active.area.top; r <= lib.active.area.bottom; ++r)
    for (int c = lib.active.area.left; c <= lib.active.area.right; ++c) {
      d += static_cast<char>(get_char(r, c));
      d += static_cast<char>(get_attr(r, c));
    }
  return d;
}

class DesignerUtf8Test : public DesignerFileTest {
 protected:
  void TearDown() override {
    state = editor_state{};
    DesignerFileTest::TearDown();
  }

  // Types into the label and the input field, then saves under the same
  // name; returns the file written.
  std::string edit_and_save() {
    state.edit_row = 5;
    state.edit_col = 17;
    // é and t over the label's colon and blank, ß into the field.
    run({0x82, 't', PAN_KEY_RIGHT, 0xE1});
    run({PAN_KEY_F3}, {PAN_KEY_ENTER});
    return file("work.pan");
  }

  // The document after loading the file again, as the designer shows it.
  std::string reloaded() {
    pan_destroy();
    pan_activate("work");
    show_markers(true);
    return document();
  }
};

TEST_F(DesignerUtf8Test, CommandLineTakesUtf8AnywhereAndTheFirstOtherArgument) {
  struct {
    std::vector<const char *> args;
    const char *first;  // nullptr: none
    bool utf8;
    bool option = false;
  } cases[] = {
      {{"tarvex"}, nullptr, false},
      {{"tarvex", "form"}, "form", false},
      {{"tarvex", "--utf8"}, nullptr, true},
      {{"tarvex", "--utf8", "form"}, "form", true},
      {{"tarvex", "form", "--utf8", "more"}, "form", true},
      {{"tarvex", "--utf8", "--help"}, "--help", true, true},
      {{"tarvex", "--utf-8", "form"}, "--utf-8", false, true},  // an unknown option for main
      // "--" ends the options: after it every argument is a name.
      {{"tarvex", "--", "-form"}, "-form", false},
      {{"tarvex", "--", "--utf8"}, "--utf8", false},
      {{"tarvex", "--utf8", "--", "--help"}, "--help", true},
      {{"tarvex", "--", "--", "x"}, "--", false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "");
    state.save_utf8 = false;
    std::vector<char *> argv;
    for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
    bool option = !c.option;
    const char *first = read_command_line(static_cast<int>(argv.size()), argv.data(), &option);
    if (c.first == nullptr)
      EXPECT_EQ(first, nullptr) << c.args.size();
    else
      EXPECT_STREQ(first, c.first);
    EXPECT_EQ(state.save_utf8, c.utf8) << c.args.size();
    EXPECT_EQ(option, c.option) << c.args.size();
  }
}

TEST_F(DesignerUtf8Test, CharactersBeyondCp437AreTypedSavedInUtf8AndReloaded) {
  // A code page 437 panel: typing Łódź, a wide 東京 and € makes it UTF-8.
  start(def(form_pan));
  EXPECT_FALSE(state.save_utf8);
  state.edit_row = 6;
  state.edit_col = 12;
  mem::push_chars("Łódź 東京€e\u0301");
  run({});
  EXPECT_EQ(screen_text(6, 11, 6, 26), "│Łódź 東京€é    ");
  EXPECT_EQ(get_code(6, 18), wide_tail);
  // Overtyping the second half of 東 leaves no half character behind.
  state.edit_row = 6;
  state.edit_col = 18;
  mem::push_chars("x");
  run({});
  EXPECT_EQ(get_code(6, 17), U' ');
  EXPECT_EQ(screen_text(6, 11, 6, 26), "│Łódź  x京€é    ");
  // A wide character with one cell left on the row is refused.
  state.edit_row = 6;
  state.edit_col = 33;
  mem::reset_bells();
  mem::push_chars("東");
  run({});
  EXPECT_EQ(mem::bells(), 1);
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  EXPECT_TRUE(state.save_utf8);
  const std::string saved = file("work.pan");
  ASSERT_EQ(saved.substr(0, 3), mark);
  EXPECT_NE(saved.find(" │Łódź  x京€é"), std::string::npos) << saved;
  const std::string doc = document();
  EXPECT_EQ(reloaded(), doc);
  EXPECT_EQ(lib.loaded_utf8, 1);
  EXPECT_EQ(get_code(6, 19), U'京');
}

TEST_F(DesignerUtf8Test, AUtf8PanelIsSavedInUtf8AndRoundTripsAsItsCp437Twin) {
  // The same panel once in code page 437 and once in UTF-8 with the mark,
  // edited alike: the two files say the same, each in its own encoding, and
  // each loads back to the document that was saved.
  start(def(form_pan));
  EXPECT_FALSE(state.save_utf8);
  const std::string cp437_file = edit_and_save();
  const std::string cp437_doc = document();
  EXPECT_EQ(reloaded(), cp437_doc);

  start(mark + form_pan);
  EXPECT_TRUE(state.save_utf8);
  const std::string utf8_file = edit_and_save();
  EXPECT_EQ(document(), cp437_doc);
  EXPECT_EQ(reloaded(), cp437_doc);

  ASSERT_EQ(utf8_file.substr(0, 3), mark);
  EXPECT_EQ(cp437_from_utf8(utf8_file.substr(3)), cp437_file);
  EXPECT_NE(utf8_file.find(" │ Caféét"), std::string::npos) << utf8_file;
  EXPECT_NE(utf8_file.find("♥ ░▒▓█ ½ ß"), std::string::npos) << utf8_file;
  EXPECT_EQ(cp437_file.find('\xEF'), std::string::npos);
}

TEST_F(DesignerUtf8Test, Utf8OptionSavesACp437PanelInUtf8) {
  start(def(form_pan));
  const std::string loaded = document();
  state.save_utf8 = true;  // as --utf8 sets it
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  const std::string saved = file("work.pan");
  ASSERT_EQ(saved.substr(0, 3), mark);
  EXPECT_NE(saved.find("┌─────"), std::string::npos) << saved;
  EXPECT_EQ(reloaded(), loaded);
}

TEST_F(DesignerUtf8Test, MoveKeepsUtf8) {
  start(mark + form_pan);
  run({PAN_KEY_F2}, {PAN_KEY_DOWN, PAN_KEY_ENTER, PAN_KEY_ENTER});
  // The pointer starts top-left: one row down.
  EXPECT_EQ(lib.active.area.top, 1);  // moved and loaded again from the file written
  EXPECT_EQ(lib.active.area.left, 0);
  const std::string moved = file("work.pan");
  ASSERT_EQ(moved.substr(0, 3), mark);
  EXPECT_EQ(moved.substr(3, 14), "size 1 0 5 23\n");
  EXPECT_TRUE(state.save_utf8);
  run({PAN_KEY_F3}, {PAN_KEY_ENTER});
  EXPECT_EQ(file("work.pan"), moved);
}

}  // namespace
