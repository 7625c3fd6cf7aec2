// vistrel's dialog boxes without a terminal: word wrapping, the box's size
// and place for its content and room, and the panel its definition draws.
#include <string>
#include <vector>

#include "tests/support.h"
#include "viewer/box.h"

namespace panel {
namespace {

using vistrel::box_content;
using vistrel::box_layout;
using vistrel::lay_out;
using vistrel::wrap_text;

std::string joined(const std::vector<std::string> &lines) {
  std::string out;
  for (const auto &l : lines) out += l + "|";
  return out;
}

TEST(ViewerBox, WrapText) {
  struct {
    std::string text;
    std::size_t width;
    std::string lines;  // each line ended by |
  } cases[] = {
      {"", 10, ""},
      {"hello world", 20, "hello world|"},
      {"hello world", 5, "hello|world|"},
      {"hello world", 11, "hello world|"},       // exactly the width
      {"one two   three", 7, "one two|three|"},  // blanks at a break go
      {"a  b", 10, "a  b|"},                     // blanks between words stay
      {"a\n\nb\n", 10, "a||b|"},                 // the last line feed ends a line
      {"a\n\n", 10, "a||"},
      {"dos\r\nline\r\n", 10, "dos|line|"},
      {"  indented text", 20, "  indented text|"},
      {"  indented text", 10, "  indented|text|"},
      {"abcdefghij", 4, "abcd|efgh|ij|"},  // a word wider than the line is split
      {"x abcdefghij", 4, "x|abcd|efgh|ij|"},
      {"tab\there", 20, "tab     here|"},
      {"a\x1b[31mb", 20, "a [31mb|"},    // no escape reaches the screen
      {"Zoë €uro ☃", 8, "Zoë €uro|☃|"},  // columns, not bytes
      {"Zoë €uro", 7, "Zoë|€uro|"},
      {"end   ", 3, "end|"},
      {"   ", 10, "|"},
      {"word", 0, "w|o|r|d|"},
      {"東京東京", 5, "東京|東京|"},  // a wide character takes two columns
      {"a 東京", 4, "a|東京|"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(joined(wrap_text(c.text, c.width)), c.lines) << c.text << " at " << c.width;
  EXPECT_EQ(vistrel::text_width("Zoë €\t"), 8u);
  EXPECT_EQ(vistrel::text_width("東京 x"), 6u);
  EXPECT_EQ(vistrel::cut_to_width("Zoë €uro", 5), "Zoë €");
  EXPECT_EQ(vistrel::cut_to_width("ab", 5), "ab");
}

// A yes/no box: one text line, the buttons.
box_content question(std::size_t text_width, std::size_t lines = 1) {
  box_content c;
  c.text_lines = lines;
  c.text_width = text_width;
  c.buttons = {"< Yes >", "< No >"};
  return c;
}

TEST(ViewerBox, SizeAndPlace) {
  struct {
    const char *what;
    box_content content;
    vistrel::box_room room;
    std::size_t inner, text_rows, list_rows, title;
    int top, left, bottom, right;
  } cases[] = {
      // The buttons (7 + 6 + a blank either side of each and one between)
      // set the width; text, blank row and buttons the height.
      {"short question", question(7), {76, 25}, 18, 1, 0, 0, 10, 28, 14, 51},
      {"wide text", question(66), {70, 25}, 66, 1, 0, 0, 10, 4, 14, 75},
      {"text wider than the room", question(90), {70, 25}, 66, 1, 0, 0, 10, 4, 14, 75},
      {"long text scrolls", question(20, 40), {76, 25}, 20, 21, 0, 0, 0, 27, 24, 52},
      {"on 24 rows", question(20, 40), {70, 24}, 20, 20, 0, 0, 0, 27, 23, 52},
      {"narrow room, the buttons still fit", question(30), {5, 25}, 18, 1, 0, 0, 10, 28, 14, 51},
      {"the widest room", question(90), {500, 25}, 74, 1, 0, 0, 10, 0, 14, 79},
  };
  for (auto &c : cases) {
    const box_layout l = lay_out(c.content, c.room);
    EXPECT_EQ(l.inner, c.inner) << c.what;
    EXPECT_EQ(l.text_rows, c.text_rows) << c.what;
    EXPECT_EQ(l.list_rows, c.list_rows) << c.what;
    EXPECT_EQ(l.title_shown, c.title) << c.what;
    EXPECT_EQ(l.top, c.top) << c.what;
    EXPECT_EQ(l.left, c.left) << c.what;
    EXPECT_EQ(l.bottom, c.bottom) << c.what;
    EXPECT_EQ(l.right, c.right) << c.what;
  }
}

TEST(ViewerBox, PartsShareTheRows) {
  // An input box takes the room's width and has a row for its field.
  box_content input;
  input.text_lines = 2;
  input.text_width = 10;
  input.field = true;
  input.buttons = {"< OK >", "<Cancel>"};
  box_layout l = lay_out(input, {70, 25});
  EXPECT_EQ(l.inner, 66u);
  EXPECT_EQ(l.text_row, 1);
  EXPECT_EQ(l.field_row, 4);
  EXPECT_EQ(l.button_row, 6);
  EXPECT_EQ(l.bottom - l.top, 7);

  // A checklist whose text is long keeps three rows for its list; a short
  // text leaves the rest to the list.
  box_content check;
  check.text_lines = 50;
  check.text_width = 30;
  check.list_items = 40;
  check.list_width = 8;
  l = lay_out(check, {78, 25});
  EXPECT_EQ(l.text_rows, 19u);
  EXPECT_EQ(l.list_rows, 3u);
  EXPECT_EQ(l.list_row, 21);
  EXPECT_EQ(l.bottom - l.top, 24);
  check.text_lines = 2;
  l = lay_out(check, {78, 25});
  EXPECT_EQ(l.text_rows, 2u);
  EXPECT_EQ(l.list_rows, 20u);

  // A title wider than the box is cut to fit between two frame pieces.
  box_content titled = question(7);
  titled.title_width = 30;
  EXPECT_EQ(lay_out(titled, {76, 25}).inner, 32u);
  EXPECT_EQ(lay_out(titled, {76, 25}).title_shown, 30u);
  titled.title_width = 300;
  EXPECT_EQ(lay_out(titled, {76, 25}).title_shown, 70u);
}

TEST(ViewerBox, RoomFromTheTerminal) {
  struct {
    int cols, rows;
    std::size_t width, height, shown_cols, list;
  } cases[] = {
      {80, 25, 70, 25, 80, 78}, {80, 24, 70, 24, 80, 78}, {120, 40, 76, 25, 80, 78},
      {60, 20, 50, 20, 60, 58}, {20, 5, 10, 5, 20, 18},
  };
  for (const auto &c : cases) {
    const vistrel::box_room r = vistrel::default_room(c.cols, c.rows);
    EXPECT_EQ(r.width, c.width) << c.cols;
    EXPECT_EQ(r.rows, c.height) << c.cols;
    EXPECT_EQ(r.cols, c.shown_cols) << c.cols;
    EXPECT_EQ(vistrel::widest_list(r), c.list) << c.cols;
  }
  // On a smaller terminal the box is centred on the part of the screen it
  // shows, from the top-left corner.
  const box_layout l = lay_out(question(7), vistrel::default_room(60, 20));
  EXPECT_EQ(l.top, 7);
  EXPECT_EQ(l.left, 18);
  const box_layout tall = lay_out(question(7, 30), vistrel::default_room(60, 10));
  EXPECT_EQ(tall.top, 0);
  EXPECT_EQ(tall.bottom, 9);
}

TEST(ViewerBox, ButtonsAndTextFitANarrowTerminal) {
  const std::vector<std::string> yes_no = {"< Yes >", "< No >"}, ok_cancel = {"< OK >", "<Cancel>"};
  struct {
    int cols;
    const std::vector<std::string> &given;
    std::vector<std::string> fitted;
  } cases[] = {
      {80, yes_no, yes_no},
      {24, yes_no, yes_no},  // 18 columns: room enough
      {20, yes_no, {"<Yes>", "<No>"}},
      {24, ok_cancel, {"<OK>", "<Cancel>"}},
      {20, ok_cancel, {"OK", "Cancel"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cols);
    EXPECT_EQ(vistrel::fitting_buttons(c.given, vistrel::default_room(c.cols, 5)), c.fitted);
  }
  // At 20 x 5 the question wraps at the width the buttons give the box, and
  // the blank row before the buttons goes to the text: all of it shows, in
  // a box that fits the terminal.
  const vistrel::box_room room = vistrel::default_room(20, 5);
  box_content c;
  c.buttons = vistrel::fitting_buttons(yes_no, room);
  const std::vector<std::string> lines =
      wrap_text("Delete the old logs?", vistrel::text_wrap_width(room, c.buttons));
  EXPECT_EQ(joined(lines), "Delete the old|logs?|");
  c.text_lines = lines.size();
  c.text_width = 14;
  const box_layout l = lay_out(c, room);
  EXPECT_EQ(l.text_rows, 2u);
  EXPECT_FALSE(l.gaps);
  EXPECT_EQ(l.button_row, 3);
  EXPECT_LE(l.right - l.left + 1, 20);
  EXPECT_LE(l.bottom - l.top + 1, 5);
  // An input box keeps its field and buttons in five rows too.
  box_content input;
  input.text_lines = 1;
  input.text_width = 10;
  input.field = true;
  input.buttons = vistrel::fitting_buttons(ok_cancel, room);
  const box_layout in = lay_out(input, room);
  EXPECT_EQ(in.bottom - in.top + 1, 5);
  EXPECT_LE(in.right - in.left + 1, 20);
  EXPECT_EQ(in.field_row, 2);
  // A field never cuts the text it holds, whatever the room.
  input.field_least = 30;
  EXPECT_EQ(lay_out(input, room).inner, 30u);
}

class ViewerBoxPanelTest : public test::LibraryTest {};

TEST_F(ViewerBoxPanelTest, DefinitionDrawsTheBoxWithItsFields) {
  box_content c = question(24, 2);
  c.title_width = 7;
  const box_layout l = lay_out(c, {76, 25});
  pan_activate(vistrel::box_definition(c, l, 1, "p7h", "ur7").c_str());
  pan_put_field("title", 1, "Confirm");
  pan_put_field("line", 1, "Delete the old logs?");
  pan_put_field("line", 2, "They cannot be restored.");
  EXPECT_EQ(test::screen_text(l.top, l.left, l.bottom, l.right),
            " ┌──────── Confirm ─────────┐ \n"
            " │ Delete the old logs?     │ \n"
            " │ They cannot be restored. │ \n"
            " │                          │ \n"
            " │     < Yes >   < No >     │ \n"
            " └──────────────────────────┘ ");
  // Bright white on blue; a button reversed is blue on light grey.
  EXPECT_EQ(get_attr(l.top + 1, l.left + 4), 0x1F);
  pan_field_attr("button", 2, "pr7");
  EXPECT_EQ(get_attr(l.top + 4, l.left + 18), 0x71);
  EXPECT_EQ(get_attr(l.top + 4, l.left + 8), 0x1F);
  char text[80];
  pan_get_field("button", 1, text);
  EXPECT_STREQ(text, "< Yes >");
  test::check_field_table({static_cast<int16_t>(l.top), static_cast<int16_t>(l.left),
                           static_cast<int16_t>(l.bottom), static_cast<int16_t>(l.right)},
                          0);
}

}  // namespace
}  // namespace panel
