// vistrel's dialogs through the in-memory display: the keys of each box,
// the answers and statuses, the password kept off the screen, the lists'
// type-ahead, default item and ticks.
#include <string>
#include <vector>

#include "panel/render.h"
#include "tests/support.h"
#include "viewer/dialog.h"
#include "viewer/pick.h"

namespace panel {
namespace {

using vistrel::dialog_kind;
using vistrel::dialog_result;
using vistrel::settings;

settings dialog(dialog_kind kind, const std::string &text) {
  settings s;
  s.dialog = kind;
  s.text = text;
  return s;
}

// Every row of the screen in one string.
std::string whole_screen() { return test::screen_text(); }

class ViewerDialogTest : public test::LibraryTest {
 protected:
  void TearDown() override {
    pan_resp_keys(nullptr);
    test::LibraryTest::TearDown();
  }
  dialog_result run(const settings &s, const std::vector<uint16_t> &keys) {
    pan_text_encoding(PAN_TEXT_UTF8);  // as vistrel runs them
    mem::push_keys(keys);
    dialog_result r = vistrel::run_box_dialog(s);
    EXPECT_EQ(mem::keys_left(), 0u) << "keys left over";
    return r;
  }
};

constexpr uint16_t enter = PAN_KEY_ENTER, esc = PAN_KEY_ESC, tab = PAN_KEY_TAB,
                   back_tab = PAN_KEY_SHIFT_TAB, left = PAN_KEY_LEFT, right = PAN_KEY_RIGHT;

TEST_F(ViewerDialogTest, YesNoKeys) {
  struct {
    std::vector<uint16_t> keys;
    int status;
  } cases[] = {
      {{enter}, 0},
      {{PAN_KEY_KP_ENTER}, 0},
      {{' '}, 0},
      {{tab, enter}, 1},
      {{right, enter}, 1},
      {{tab, tab, enter}, 0},  // round to Yes again
      {{left, enter}, 1},
      {{back_tab, enter}, 1},
      {{right, left, enter}, 0},
      {{'y'}, 0},
      {{'Y'}, 0},
      {{'n'}, 1},
      {{tab, 'N'}, 1},
      {{tab, 'y'}, 0},  // y answers whichever button has the focus
      {{esc}, 1},
      {{'x', PAN_KEY_F1, enter}, 0},  // refused, with a click each
  };
  for (const auto &c : cases) {
    test::reset_library();
    const dialog_result r = run(dialog(dialog_kind::yesno, "Delete?"), c.keys);
    EXPECT_EQ(r.status, c.status) << c.keys.size() << " keys, first " << c.keys[0];
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(mem::bells(), 2);
}

TEST_F(ViewerDialogTest, FocusedButtonIsReversed) {
  settings s = dialog(dialog_kind::yesno, "Delete?");
  s.title = "Logs";
  s.has_title = true;
  mem::push_keys({tab});
  // The loop waits for a second key; read the screen before it is given.
  mem::set_on_empty([] {
    EXPECT_NE(whole_screen().find("┌─────── Logs ───────┐"), std::string::npos) << whole_screen();
    // The buttons' row: "< Yes >" from column 32, "< No >" from 42.
    const int row = 13;
    EXPECT_EQ(test::screen_text(row, 30, row, 49), "  < Yes >   < No >  ");
    EXPECT_EQ(get_attr(row, 32), 0x1F);
    EXPECT_EQ(get_attr(row, 42), 0x71);
    EXPECT_EQ(get_attr(row, 47), 0x71);
    EXPECT_EQ(get_attr(row, 48), 0x17);  // the start cell after it
    mem::push_keys({enter});
  });
  EXPECT_EQ(vistrel::run_box_dialog(s).status, 1);
  mem::set_on_empty(nullptr);
}

TEST_F(ViewerDialogTest, MessageBox) {
  EXPECT_EQ(run(dialog(dialog_kind::msgbox, "Done."), {enter}).status, 0);
  test::reset_library();
  // y and n mean nothing here.
  EXPECT_EQ(run(dialog(dialog_kind::msgbox, "Done."), {'y', 'n', tab, esc}).status, 1);
  EXPECT_EQ(mem::bells(), 2);
  EXPECT_NE(whole_screen().find("│ Done.    │"), std::string::npos) << whole_screen();
}

TEST_F(ViewerDialogTest, LongTextScrollsThroughItsRows) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
  auto first_line = [] {
    char row[80];
    pan_get_field("line", 1, row);
    char field[2 * 4 + 1];
    pan_get_field("more", 1, field);
    // The arrows say where more of the text is.
    const std::string arrows = field;
    const bool up = arrows.starts_with("↑"), down = arrows.ends_with("↓");
    const std::string more = up ? "up" : down ? "down" : "";
    const std::string both = up && down ? "both" : more;
    return std::string(row, 7) + " " + both;
  };
  struct {
    std::vector<uint16_t> keys;
    std::string first;
  } cases[] = {
      {{}, "line 1  down"},
      {{PAN_KEY_DOWN}, "line 2  both"},
      {{PAN_KEY_DOWN, PAN_KEY_UP, PAN_KEY_UP}, "line 1  down"},
      {{PAN_KEY_PGDN}, "line 22 both"},
      {{PAN_KEY_END}, "line 40 up"},  // the last line on the last row
      {{PAN_KEY_END, PAN_KEY_PGDN, PAN_KEY_DOWN}, "line 40 up"},
      {{PAN_KEY_END, PAN_KEY_PGUP}, "line 19 both"},
      {{PAN_KEY_DOWN, PAN_KEY_HOME}, "line 1  down"},
  };
  for (const auto &c : cases) {
    test::reset_library();
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(enter);
    EXPECT_EQ(run(dialog(dialog_kind::msgbox, text), keys).status, 0);
    EXPECT_EQ(first_line(), c.first) << c.keys.size();
  }
  EXPECT_EQ(mem::bells(), 0);
}

TEST_F(ViewerDialogTest, InputPrintsTheTextWithoutItsPadding) {
  struct {
    std::string init;
    std::vector<uint16_t> keys;
    int status;
    std::string out;
  } cases[] = {
      {"", {'A', 'd', 'a', enter}, 0, "Ada\n"},
      {"", {' ', 'x', enter}, 0, " x\n"},  // leading blanks are kept
      {"", {enter}, 0, "\n"},
      {"Zoë", {enter}, 0, "Zoë\n"},
      {"Zoë", {tab, enter}, 0, "Zoë\n"},                  // OK
      {"Zoë", {tab, tab, enter}, 1, ""},                  // Cancel
      {"Zoë", {back_tab, enter}, 1, ""},                  // Cancel
      {"Zoë", {tab, tab, tab, '!', enter}, 0, "Zoë!\n"},  // back in the field, after its text
      {"Ada", {' ', 'L', enter}, 0, "Ada L\n"},           // the cursor starts after the text
      {"Ada", {PAN_KEY_BACKSPACE, 'y', enter}, 0, "Ady\n"},
      {"Ada", {0x15, 'B', 'o', 'b', enter}, 0, "Bob\n"},    // Ctrl+U clears
      {"Ada", {PAN_KEY_HOME, 0x0B, 'E', enter}, 0, "E\n"},  // Ctrl+K clears to the end
      {"Zoë", {tab, right, right, enter}, 0, "Zoë\n"},      // round to the field
      {"Ada", {PAN_KEY_UP, 'x', enter}, 0, "Adax\n"},     // Up and Down keep to the field
      {"Ada", {PAN_KEY_DOWN, 'x', enter}, 0, "Adax\n"},
      {"Zoë", {esc}, 1, ""},
      {"Zoë", {tab, esc}, 1, ""},
  };
  for (const auto &c : cases) {
    test::reset_library();
    settings s = dialog(dialog_kind::input, "Name:");
    s.has_init = !c.init.empty();
    s.init = c.init;
    const dialog_result r = run(s, c.keys);
    EXPECT_EQ(r.status, c.status) << c.init << " " << c.keys.size();
    EXPECT_EQ(r.out, c.out) << c.init << " " << c.keys.size();
  }
}

TEST_F(ViewerDialogTest, InitLongerThanTheFieldIsRefused) {
  settings s = dialog(dialog_kind::input, "Name:");
  s.has_init = true;
  s.init = std::string(67, 'x');
  const dialog_result r = vistrel::run_box_dialog(s);
  EXPECT_EQ(r.status, vistrel::status_error);
  EXPECT_EQ(r.error, "--init holds 67 characters; the field holds 66");
  EXPECT_EQ(lib.depth, 0);
  s.init.pop_back();
  mem::push_keys({enter});
  EXPECT_EQ(vistrel::run_box_dialog(s).out, std::string(66, 'x') + "\n");
}

// A resize places the box afresh, centred for the new size, with the focus,
// the value typed and the answer kept.
TEST_F(ViewerDialogTest, AResizePlacesTheBoxAfresh) {
  mem::set_size(20, 60);
  const rect at_60x20 = {7, 17, 11, 42};  // 26 x 5, its margins counted
  EXPECT_EQ(run(dialog(dialog_kind::yesno, "Delete the old logs?"), {enter}).status, 0);
  EXPECT_EQ(std::vector<int16_t>({lib.active.area.top, lib.active.area.left}),
            std::vector<int16_t>({at_60x20.top, at_60x20.left}));
  struct {
    int rows, cols;
    int16_t top, left;
  } sizes[] = {{24, 80, 9, 27}, {40, 120, 10, 27}, {20, 60, 7, 17}};
  for (const auto &c : sizes) {
    SCOPED_TRACE(c.cols);
    test::reset_library();
    mem::set_size(20, 60);
    mem::push_keys({tab});
    mem::push_resize(c.rows, c.cols);
    const dialog_result r = run(dialog(dialog_kind::yesno, "Delete the old logs?"), {enter});
    EXPECT_EQ(r.status, 1) << "No kept the focus";
    EXPECT_EQ(lib.active.area.top, c.top);
    EXPECT_EQ(lib.active.area.left, c.left);
  }
  test::reset_library();
  mem::set_size(24, 80);
  mem::push_text("Ada");
  mem::push_resize(5, 20);
  mem::push_text(" L");
  const dialog_result typed = run(dialog(dialog_kind::input, "Name:"), {enter});
  EXPECT_EQ(typed.out, "Ada L\n");
  EXPECT_LE(lib.active.area.right - lib.active.area.left + 1, 20);
  EXPECT_LE(lib.active.area.bottom - lib.active.area.top + 1, 5);
}

// An --init that no terminal's field could hold: refused from the settings alone.
TEST_F(ViewerDialogTest, InitWiderThanAnyFieldIsAMistakeWithoutATerminal) {
  settings s = dialog(dialog_kind::input, "Name:");
  s.has_init = true;
  s.init = std::string(100, 'x');
  EXPECT_EQ(vistrel::box_mistake(s), "--init holds 100 characters; the field holds at most 72");
  s.init.resize(72);
  EXPECT_EQ(vistrel::box_mistake(s), "");
  s.width = 30;
  EXPECT_EQ(vistrel::box_mistake(s), "--init holds 72 characters; the field holds 26");
}

// What the terminal would show of the screen: the render of the active
// panel, masked cells as '*'.
std::string shown() { return render_panel(PAN_RENDER_TEXT, "x"); }

TEST_F(ViewerDialogTest, FullFieldRefusesTheNextCharacter) {
  settings s = dialog(dialog_kind::input, "Code:");
  s.width = 24;  // a field of 20
  std::vector<uint16_t> keys;
  for (char c : std::string("0123456789abcdefghijXY")) keys.push_back(static_cast<uint8_t>(c));
  keys.push_back(enter);
  EXPECT_EQ(run(s, keys).out, "0123456789abcdefghij\n");
  EXPECT_EQ(mem::bells(), 2);
}

TEST_F(ViewerDialogTest, PasswordIsNeverShown) {
  settings s = dialog(dialog_kind::password, "Password:");
  s.has_init = true;
  s.init = "old";
  mem::set_on_empty([] {
    EXPECT_EQ(shown().find("old"), std::string::npos) << shown();
    EXPECT_NE(shown().find("│ ***  "), std::string::npos) << shown();
    mem::push_keys({0x15});  // Ctrl+U
    mem::push_text("s3cr3t!");
    mem::set_on_empty([] {
      for (int format : {PAN_RENDER_TEXT, PAN_RENDER_ANSI, PAN_RENDER_HTML})
        EXPECT_EQ(render_panel(format, "x").find("s3cr3t"), std::string::npos) << format;
      EXPECT_NE(shown().find("│ *******  "), std::string::npos) << shown();
      mem::push_keys({enter});
    });
  });
  const dialog_result r = vistrel::run_box_dialog(s);
  mem::set_on_empty(nullptr);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "s3cr3t!\n");

  test::reset_library();
  mem::push_keys({PAN_KEY_BACKSPACE, 'X', 0x15, 'a', 'b', PAN_KEY_BACKSPACE, 'c', enter});
  EXPECT_EQ(vistrel::run_box_dialog(s).out, "ac\n");

  test::reset_library();
  mem::push_text("abc");
  mem::push_keys({tab, tab, enter});  // Cancel
  const dialog_result cancelled = vistrel::run_box_dialog(s);
  EXPECT_EQ(cancelled.status, 1);
  EXPECT_EQ(cancelled.out, "");
}

// ---- lists -------------------------------------------------------------------------

class ViewerListTest : public ViewerDialogTest {
 protected:
  void TearDown() override {
    pan_lfree(list_, 0, 0);
    ViewerDialogTest::TearDown();
  }
  pan_list *list_ = pan_linit();
  vistrel::pick_items items_;
  vistrel::check_marks marks_;

  void add(const std::vector<const char *> &texts) {
    vistrel::add_texts(list_, items_, texts.data(), texts.size());
  }
  pan_list_item *item(int n) {
    pan_list_item *p = list_->head;
    while (--n > 0) p = p->next;
    return p;
  }
  dialog_result run_list(const settings &s, const std::vector<uint16_t> &keys) {
    pan_text_encoding(PAN_TEXT_UTF8);  // as vistrel runs them
    mem::push_keys(keys);
    dialog_result r = vistrel::run_list_box(s, list_, items_, marks_);
    EXPECT_EQ(mem::keys_left(), 0u) << "keys left over";
    return r;
  }
};

TEST_F(ViewerListTest, TypeAheadSteps) {
  add({"apple", "Apricot", "banana", "blueberry", "Cherry", "cranberry"});
  struct {
    int from;
    char key;
    long long at_ms;
    int to;  // 0: none
  } steps[] = {
      // clang-format off
      {1, 'b', 0, 3},     // the next item starting with b
      {3, 'l', 500, 4},   // "bl" within a second
      {4, 'u', 1400, 4},  // "blu": still this one
      {4, 'b', 3000, 3},  // a second later a fresh b, round past the end
      {3, 'b', 3100, 4},  // b again: the next b
      {4, 'B', 3200, 3},  // and round, in any case
      {3, 'C', 5000, 5},
      {5, 'r', 5100, 6},  // "Cr"
      {6, 'z', 5200, 0},  // nothing starts with "Crz", nor with z: refused
      {6, 'a', 5300, 6},  // "Cra": the z was not kept
      {6, 'b', 5400, 3},  // nothing starts with "Crab": b alone
      {3, 'l', 5500, 4},  // "bl"
      {1, 'x', 9000, 0},
      {1, 'a', 12000, 2},  // the current item comes last
      {2, 'a', 14000, 1},
      // clang-format on
  };
  vistrel::type_ahead typing;
  for (const auto &s : steps) {
    pan_list_item *to = typing.step(list_, item(s.from), std::string(1, s.key), s.at_ms, 0);
    EXPECT_EQ(to, s.to == 0 ? nullptr : item(s.to)) << s.key << " at " << s.at_ms;
  }
}

TEST_F(ViewerListTest, TypeAheadTakesAnyCharacter) {
  add({"zebra", "Łódź", "東京 office", "Lyon"});
  settings s = dialog(dialog_kind::pick, "");
  mem::push_chars("東");
  EXPECT_EQ(run_list(s, {enter}).out, "東京 office\n");
  test::reset_library();
  mem::push_chars("Łó");
  EXPECT_EQ(run_list(s, {enter}).out, "Łódź\n");
  test::reset_library();
  mem::push_chars("l");  // ASCII case only: l finds Lyon, not Ł
  EXPECT_EQ(run_list(s, {enter}).out, "Lyon\n");
}

TEST_F(ViewerListTest, BringIntoViewScrollsAsLittleAsItCan) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 10; ++i) texts.push_back("item " + std::to_string(i));
  std::vector<const char *> ptrs;
  for (const auto &t : texts) ptrs.push_back(t.c_str());
  add(ptrs);
  struct {
    int top, item, new_top;
  } cases[] = {
      {1, 2, 1},  // shown: no scroll
      {1, 7, 5},  // below: onto the last row
      {5, 2, 2},  // above: onto the first row
      {1, 10, 8}, {8, 9, 8}, {8, 1, 1}, {5, 9, 7},
  };
  for (const auto &c : cases) {
    list_->top = item(c.top);
    vistrel::bring_into_view(list_, item(c.item), 3);
    EXPECT_EQ(list_->top, item(c.new_top)) << c.top << " to " << c.item;
    EXPECT_EQ(list_->current, item(c.item));
  }
}

TEST_F(ViewerListTest, PickWithTitleDefaultAndTypeAhead) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 30; ++i) texts.push_back("item " + std::to_string(i));
  texts.push_back("zebra");
  std::vector<const char *> ptrs;
  for (const auto &t : texts) ptrs.push_back(t.c_str());
  add(ptrs);
  settings s = dialog(dialog_kind::pick, "");
  s.title = "Choose";
  s.has_title = true;
  s.has_default = true;
  s.default_item = "item 27";
  mem::set_on_empty([] {
    // 23 rows, the default on the last: items 5 to 27.
    char row[40];
    pan_get_field("opt", 1, row);
    EXPECT_EQ(std::string(row, 7), "item 5 ");
    pan_get_field("opt", 23, row);
    EXPECT_EQ(std::string(row, 7), "item 27");
    EXPECT_EQ(get_attr(lib.active.area.top + 23, lib.active.area.left + 3), 0x71);
    EXPECT_NE(whole_screen().find("┌── Choose ──┐"), std::string::npos) << whole_screen();
    mem::push_keys({PAN_KEY_DOWN, enter});
  });
  dialog_result r = vistrel::run_list_box(s, list_, items_, marks_);
  mem::set_on_empty(nullptr);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "item 28\n");

  // Type-ahead from the top; Esc answers nothing.
  test::reset_library();
  s.has_default = false;
  EXPECT_EQ(run_list(s, {'z', enter}).out, "zebra\n");
  test::reset_library();
  EXPECT_EQ(run_list(s, {'i', 't', 'e', 'm', ' ', '3', enter}).out, "item 3\n");
  test::reset_library();
  dialog_result cancelled = run_list(s, {PAN_KEY_END, esc});
  EXPECT_EQ(cancelled.status, 1);
  EXPECT_EQ(cancelled.out, "");

  test::reset_library();
  s.has_default = true;
  s.default_item = "item 99";
  r = run_list(s, {});
  EXPECT_EQ(r.status, vistrel::status_error);
  EXPECT_EQ(r.error, "--default names no item: item 99");
}

TEST_F(ViewerListTest, AResizeGivesTheListTheRowsOfTheNewSize) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 50; ++i) texts.push_back(std::to_string(i));
  std::vector<const char *> ptrs;
  for (const auto &t : texts) ptrs.push_back(t.c_str());
  add(ptrs);
  const settings s = dialog(dialog_kind::pick, "");
  EXPECT_EQ(vistrel::list_mistake(s, list_, items_), "");
  mem::set_size(20, 60);
  mem::push_keys({PAN_KEY_DOWN, PAN_KEY_DOWN});
  mem::push_resize(40, 120);
  mem::set_on_empty([] {
    // As tall as the screen allows, centred on the larger terminal's screen.
    EXPECT_EQ(lib.active.area.bottom - lib.active.area.top + 1, 25);
    mem::push_keys({PAN_KEY_DOWN});
    mem::push_resize(5, 20);
    mem::set_on_empty([] {
      EXPECT_EQ(lib.active.area.bottom - lib.active.area.top + 1, 5);
      mem::push_keys({enter});
    });
  });
  const dialog_result r = vistrel::run_list_box(s, list_, items_, marks_);
  mem::set_on_empty(nullptr);
  EXPECT_EQ(r.out, "4\n");
}

TEST_F(ViewerListTest, MistakesAreFoundWithoutATerminal) {
  settings s = dialog(dialog_kind::pick, "");
  EXPECT_EQ(vistrel::list_mistake(s, list_, items_), "no items to pick from");
  add({"a", "b"});
  s.has_default = true;
  s.default_item = "c";
  EXPECT_EQ(vistrel::list_mistake(s, list_, items_), "--default names no item: c");
  s = dialog(dialog_kind::checklist, "");
  s.on = {"b", "z"};
  EXPECT_EQ(vistrel::list_mistake(s, list_, items_), "--on names no item: z");
}

TEST_F(ViewerListTest, ChecklistTicksAndPrintsInListOrder) {
  add({"apple", "pear", "plum", "pear"});
  settings s = dialog(dialog_kind::checklist, "Choose the fruit:");
  s.on = {"plum"};
  mem::set_on_empty([] {
    EXPECT_NE(whole_screen().find("│ Choose the fruit: │"), std::string::npos) << whole_screen();
    EXPECT_NE(whole_screen().find("│ [*] plum          │"), std::string::npos) << whole_screen();
    mem::push_keys({' ', PAN_KEY_END, ' ', PAN_KEY_UP, ' ', 'a', ' ', enter});
  });
  dialog_result r = vistrel::run_list_box(s, list_, items_, marks_);
  mem::set_on_empty(nullptr);
  EXPECT_EQ(r.status, 0);
  // apple ticked, then the second pear, plum unticked, then type-ahead
  // back to apple, unticked again.
  EXPECT_EQ(r.out, "pear\n");
  EXPECT_NE(whole_screen().find("│ [ ] apple         │"), std::string::npos) << whole_screen();

  test::reset_library();
  pan_lfree(list_, 0, 0);
  list_ = pan_linit();
  items_ = {};
  add({"apple", "pear", "plum", "pear"});
  s.on = {"pear"};  // every item of that text
  EXPECT_EQ(run_list(s, {enter}).out, "pear\npear\n");

  test::reset_library();
  pan_lfree(list_, 0, 0);
  list_ = pan_linit();
  items_ = {};
  add({"apple"});
  s.on = {};
  r = run_list(s, {enter});
  EXPECT_EQ(r.status, 0);  // nothing ticked is an answer too
  EXPECT_EQ(r.out, "");

  // Lines of standard input print whole: a NUL in one, a CR that ends the input.
  test::reset_library();
  pan_lfree(list_, 0, 0);
  list_ = pan_linit();
  items_ = {};
  const std::string input("a\0b\nc\nlast\r", 11);
  vistrel::add_lines(list_, items_, std::vector<char>(input.begin(), input.end()));
  s.on = {"c"};
  EXPECT_EQ(run_list(s, {' ', PAN_KEY_END, ' ', enter}).out, std::string("a\0b\nc\nlast\r\n", 12));

  test::reset_library();
  pan_lfree(list_, 0, 0);
  list_ = pan_linit();
  items_ = {};
  add({"apple"});
  s.on = {"kiwi"};
  r = run_list(s, {});
  EXPECT_EQ(r.status, vistrel::status_error);
  EXPECT_EQ(r.error, "--on names no item: kiwi");
}

}  // namespace
}  // namespace panel
