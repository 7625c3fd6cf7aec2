// The framed boxes of vistrel's dialogs: text cut into lines that fit, the
// box's size and place, and the panel definition that draws it. Pure
// functions: the dialogs put the texts into the box's fields afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// Columns a UTF-8 text takes on the screen: one a character (a broken
// sequence counts as one, as it shows as '?'), tabs as blanks.
std::size_t text_width(std::string_view utf8);

// Cuts UTF-8 text into lines of at most width columns: at each line feed,
// and between words where a line would grow too long (the blanks there are
// dropped); a word longer than the width is split. A final line feed ends
// the last line rather than starting an empty one. Tabs become blanks to
// the next multiple of 8, other control characters blanks, and a CR before
// a line feed goes.
std::vector<std::string> wrap_text(std::string_view utf8, std::size_t width);

// UTF-8 text cut to at most width columns.
std::string cut_to_width(std::string_view utf8, std::size_t width);

// What a box holds, from the top: the text, then an input field or a list,
// then a row of buttons. An empty part takes no rows; parts are set apart
// by a blank row.
struct box_content {
  std::size_t title_width = 0;       // 0: none
  std::size_t text_lines = 0;        // lines after wrapping
  std::size_t text_width = 0;        // the widest of them
  bool field = false;                // an input field as wide as the box
  std::size_t list_items = 0;        // items of a list (pick, checklist)
  std::size_t list_width = 0;        // the widest item as shown
  std::vector<std::string> buttons;  // the buttons' labels, ASCII
  std::size_t field_least = 0;       // the input field at least this wide (its text)
};

// Room on the screen: the box at most `width` columns wide frame included,
// the panel (frame and margins) at most `rows` tall, centred on the part of
// the 80 x 25 screen the terminal shows (from its top-left corner on a
// smaller terminal, all of it on a larger one, where the screen itself is
// centred).
struct box_room {
  std::size_t width;
  std::size_t rows;
  std::size_t cols = 80;
};

// The largest box and the usual one: a box is at most 76 columns wide,
// 10 fewer than the terminal has; a panel takes the box and a blank column
// either side. Lists grow to their widest item, as far as the terminal and
// the screen go.
constexpr std::size_t widest_box = 78;  // 80 columns less the margins
constexpr std::size_t usual_box = 76;
box_room default_room(int terminal_cols, int terminal_rows);
std::size_t widest_list(const box_room &room);

// The box's size and place: its content is `inner` columns wide (the blank
// pad either side not counted), and the panel, centred in the room, runs
// from (top, left) to (bottom, right) of the 80 x 25 screen.
struct box_layout {
  std::size_t inner = 0;
  std::size_t text_rows = 0;  // rows shown of the text; fewer than its lines scroll
  std::size_t list_rows = 0;
  std::size_t title_shown = 0;  // columns of the title that fit in the frame
  int top = 0, left = 0, bottom = 0, right = 0;
  // Panel rows, counted from the top, where each part starts.
  int text_row = 0, field_row = 0, list_row = 0, button_row = 0;
  bool gaps = true;  // a blank row between two parts; gone where rows are scarce
};

// The columns a line of text may take in a box within the room.
std::size_t wrap_width(box_room room);

// The labels as they fit a box within the room's columns: as given, or on a
// narrow terminal without their inner blanks ("<Yes>"), then bare ("Yes").
std::vector<std::string> fitting_buttons(std::vector<std::string> labels, const box_room &room);

// The columns the text of a box with these buttons wraps at: the room's
// usual width, or the buttons' where they make the box wider, never more
// than the room's columns hold.
std::size_t text_wrap_width(const box_room &room, const std::vector<std::string> &buttons);

// Sizes a box for the content within the room. Lists and boxes with an
// input field take the room's whole width (a list only what its items
// need); the buttons and at least one row of each part always fit, and the
// box never takes more columns than the room has. Where the room's rows
// cannot hold the box, or fewer than three rows of its text would show,
// the blank rows between the parts go.
box_layout lay_out(const box_content &content, box_room room);

// The definition of the box: fields TITLE (in the top frame line), LINE
// (one a text row), VALUE (the input field, unprotected), OPT (one a list
// row, as a list panel names them), BUTTON (one a button, the label in it)
// and, when the text has more lines than rows, MORE (two cells in the
// bottom frame line for the arrows that say so). letters are the attribute letters of the box's text; field those of
// the input field.
std::string box_definition(const box_content &content, const box_layout &layout, int background,
                           const char *letters, const char *field);

}  // namespace vistrel
