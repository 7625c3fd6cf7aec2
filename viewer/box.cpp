// vistrel's dialog boxes: word wrapping by screen columns, the box's size
// and place on the screen, and the definition text of the framed panel.
#include "viewer/box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "panel/cp437.h"
#include "panel/unicode.h"

namespace vistrel {

namespace {

// One character as it will show: its bytes (a blank for a control) and
// the columns it takes.
struct glyph {
  std::string_view bytes;
  std::size_t width;
  bool blank;
};

constexpr std::string_view one_blank = " ";

// The characters of one line of text, tabs spread to blanks.
std::vector<glyph> glyphs_of(std::string_view line) {
  std::vector<glyph> out;
  std::size_t column = 0;
  while (!line.empty()) {
    char32_t cp = 0;
    std::size_t broken = 0;
    const int n = panel::decode_utf8_char(line, cp, &broken);
    const std::size_t taken = n == 0 ? broken : static_cast<std::size_t>(n);
    if (n != 0 && cp == U'\t') {
      do {
        out.push_back({one_blank, 1, true});
      } while (++column % 8 != 0);
    } else if (n != 0 && (cp < 0x20 || cp == 0x7F)) {
      out.push_back({one_blank, 1, true});
      ++column;
    } else {
      // A wide character takes two cells of the box.
      const std::size_t cells = n != 0 ? static_cast<std::size_t>(panel::cells_of(cp)) : 1;
      out.push_back({line.substr(0, taken), cells, n != 0 && cp == U' '});
      column += cells;
    }
    line.remove_prefix(taken);
  }
  return out;
}

void wrap_paragraph(const std::vector<glyph> &g, std::size_t width,
                    std::vector<std::string> &lines) {
  std::string line;
  std::size_t used = 0;
  bool started = false;  // a line of this paragraph already went out
  std::size_t i = 0;
  auto emit = [&] {
    lines.push_back(line);
    line.clear();
    used = 0;
    started = true;
  };
  while (i < g.size()) {
    // The blanks before the next word: kept at the paragraph's start (an
    // indent) and between words on one line, dropped where the line breaks.
    std::size_t gap = i, gap_width = 0;
    while (i < g.size() && g[i].blank) gap_width += g[i++].width;
    if (i == g.size()) break;  // blanks at the end of the paragraph
    std::size_t word = i, word_width = 0;
    while (i < g.size() && !g[i].blank) word_width += g[i++].width;
    if (used == 0 && started) gap_width = 0;
    if (used + gap_width + word_width <= width) {
      if (gap_width > 0)
        for (std::size_t k = gap; k < word; ++k) line += g[k].bytes;
      for (std::size_t k = word; k < i; ++k) line += g[k].bytes;
      used += gap_width + word_width;
      continue;
    }
    if (used > 0) {
      emit();
      i = word;  // the word again, on the next line
      continue;
    }
    // A word wider than the line: as much as fits on each line.
    for (std::size_t k = word; k < i; ++k) {
      if (used + g[k].width > width && used > 0) emit();
      line += g[k].bytes;
      used += g[k].width;
    }
  }
  lines.push_back(line);
}

}  // namespace

std::size_t text_width(std::string_view utf8) {
  std::size_t width = 0;
  for (const glyph &g : glyphs_of(utf8)) width += g.width;
  return width;
}

std::vector<std::string> wrap_text(std::string_view utf8, std::size_t width) {
  if (width == 0) width = 1;
  std::vector<std::string> lines;
  while (!utf8.empty()) {
    std::size_t end = utf8.find('\n');
    std::string_view paragraph = utf8.substr(0, end);
    if (!paragraph.empty() && paragraph.back() == '\r' && end != std::string_view::npos)
      paragraph.remove_suffix(1);
    wrap_paragraph(glyphs_of(paragraph), width, lines);
    if (end == std::string_view::npos) break;
    utf8.remove_prefix(end + 1);
  }
  return lines;
}

std::string cut_to_width(std::string_view utf8, std::size_t width) {
  std::string out;
  std::size_t used = 0;
  for (const glyph &g : glyphs_of(utf8)) {
    if (used + g.width > width) break;
    out += g.bytes;
    used += g.width;
  }
  return out;
}

box_room default_room(int terminal_cols, int terminal_rows) {
  const std::size_t cols = terminal_cols > 0 ? static_cast<std::size_t>(terminal_cols) : 80;
  const std::size_t rows = terminal_rows > 0 ? static_cast<std::size_t>(terminal_rows) : 25;
  return {std::min(usual_box, cols > 10 ? cols - 10 : 1), std::min<std::size_t>(rows, 25),
          std::min<std::size_t>(cols, 80)};
}

std::size_t widest_list(const box_room &room) {
  return std::min(widest_box, room.cols > 2 ? room.cols - 2 : 1);
}

namespace {

// The box's frame and the blank pad inside it either side.
constexpr std::size_t frame_and_pads = 4;
constexpr std::size_t widest_inner = widest_box - frame_and_pads;
// Lists are never narrower than this, as pick lists always were.
constexpr std::size_t narrowest_list = 10;
// A blank either side of each label (the start cells) and one between two.
std::size_t buttons_width(const std::vector<std::string> &buttons) {
  std::size_t w = 0;
  for (const auto &b : buttons) w += b.size() + 2;
  return buttons.empty() ? 0 : w + buttons.size() - 1;
}

}  // namespace

std::size_t wrap_width(box_room room) {
  return std::clamp<std::size_t>(room.width, frame_and_pads + 1, widest_box) - frame_and_pads;
}

namespace {

// The widest content a box can have in the room's columns: the frame, the
// pads and a margin either side take six.
std::size_t columns_inner(const box_room &room) {
  const std::size_t cols = std::min<std::size_t>(room.cols, 80);
  return std::clamp<std::size_t>(cols > frame_and_pads + 2 ? cols - frame_and_pads - 2 : 1, 1,
                                 widest_inner);
}

}  // namespace

std::vector<std::string> fitting_buttons(std::vector<std::string> labels, const box_room &room) {
  const std::size_t room_inner = columns_inner(room);
  for (const char *drop : {" ", "<>"}) {
    if (buttons_width(labels) <= room_inner) break;
    for (std::string &l : labels)
      if (l.size() > 2) std::erase_if(l, [&](char ch) { return std::strchr(drop, ch) != nullptr; });
  }
  return labels;
}

std::size_t text_wrap_width(const box_room &room, const std::vector<std::string> &buttons) {
  return std::min(std::max(wrap_width(room), buttons_width(buttons)), columns_inner(room));
}

box_layout lay_out(const box_content &c, box_room room) {
  box_layout l;
  const std::size_t room_inner = wrap_width(room);
  const bool list = c.list_items > 0;
  std::size_t inner = std::max(c.text_width, list ? std::max(c.list_width, narrowest_list) : 0);
  if (c.title_width > 0) inner = std::max(inner, c.title_width + 2);
  if (c.field) inner = std::max(room_inner, c.field_least);
  inner = std::max(std::min(inner, std::max(room_inner, c.field ? c.field_least : 0)),
                   buttons_width(c.buttons));
  // Within the terminal, but never cutting the field's text.
  inner = std::min(inner, std::max(columns_inner(room), c.field ? c.field_least : 0));
  l.inner = std::clamp<std::size_t>(inner, 1, widest_inner);
  l.title_shown = l.inner >= 3 ? std::min(c.title_width, l.inner - 2) : 0;

  // Rows: the two frame lines, one for the field and the buttons, a blank
  // between two parts; the text and the list share what is left.
  const bool text = c.text_lines > 0;
  const bool buttons = !c.buttons.empty();
  const std::size_t parts = text + c.field + list + buttons;
  const std::size_t rows = std::clamp<std::size_t>(room.rows, 5, 25);
  auto fixed = [&] { return 2 + c.field + buttons + (l.gaps && parts > 0 ? parts - 1 : 0); };
  auto rows_left = [&] { return rows > fixed() + text + list ? rows - fixed() : text + list; };
  std::size_t left = rows_left();
  // Too few rows for the box, or for a few lines of its text: the blank
  // rows go first.
  if (fixed() + text + list > rows || (text && !list && left < std::min<std::size_t>(c.text_lines, 3))) {
    l.gaps = false;
    left = rows_left();
  }
  if (text && list) {
    // The list keeps a few rows however long the text.
    const std::size_t list_least = std::min<std::size_t>(c.list_items, 3);
    l.text_rows = std::min(c.text_lines, left > list_least ? left - list_least : 1);
    l.list_rows = std::min(c.list_items, left > l.text_rows ? left - l.text_rows : 1);
  } else if (text) {
    l.text_rows = std::min(c.text_lines, left);
  } else if (list) {
    l.list_rows = std::min(c.list_items, left);
  }
  // The list loop keeps 24 rows at most.
  l.list_rows = std::min<std::size_t>(l.list_rows, 23);

  int row = 1;
  auto place = [&](bool present, std::size_t height, int &at) {
    if (!present) return;
    if (row > 1 && l.gaps) ++row;
    at = row;
    row += static_cast<int>(height);
  };
  place(text, l.text_rows, l.text_row);
  place(c.field, 1, l.field_row);
  place(list, l.list_rows, l.list_row);
  place(buttons, 1, l.button_row);
  const int height = row + 1;
  const int width = static_cast<int>(l.inner + frame_and_pads + 2);
  // A box larger than the room starts at its corner: the view then follows
  // the cursor or the bar.
  const int room_rows = static_cast<int>(rows),
            room_cols = static_cast<int>(std::min<std::size_t>(room.cols, 80));
  l.top = height < room_rows ? (room_rows - height) / 2 : 0;
  l.left = width < room_cols ? (room_cols - width) / 2 : 0;
  l.bottom = l.top + height - 1;
  l.right = l.left + width - 1;
  return l;
}

std::string box_definition(const box_content &c, const box_layout &l, int background,
                           const char *letters, const char *field) {
  // Code page 437 frame characters.
  constexpr char top_left = '\xDA', top_right = '\xBF', bottom_left = '\xC0', bottom_right = '\xD9',
                 horizontal = '\xC4', vertical = '\xB3';
  char header[256];
  std::snprintf(header, sizeof header,
                "size %d %d %d %d\nbackground %d\ntag # %s\ntag %% %s title\ntag $ %s line\n"
                "tag & %s value\ntag @ %s opt\ntag ! %s button\ntag ^ %s more\n",
                l.top, l.left, l.bottom, l.right, background, letters, letters, letters, field,
                letters, letters, letters);
  std::string text = header;
  const std::size_t across = l.inner + 2;  // between the frame lines

  // Each row but the first begins with the margin, which ends the previous
  // row's last field; the start cells of the fields show as blanks.
  text += '#';
  text += top_left;
  if (l.title_shown > 0) {
    const std::size_t before = (across - l.title_shown - 2) / 2;
    text.append(before, horizontal);
    text += '%';
    text.append(l.title_shown, ' ');
    text += '#';
    text.append(across - before - l.title_shown - 2, horizontal);
  } else {
    text.append(across, horizontal);
  }
  text += top_right;
  text += '\n';
  auto field_row = [&](char tag) {
    text += ' ';
    text += vertical;
    text += tag;
    text.append(l.inner, ' ');
    text += '#';
    text += vertical;
    text += '\n';
  };
  auto blank_row = [&] {
    text += ' ';
    text += vertical;
    text.append(across, ' ');
    text += vertical;
    text += '\n';
  };
  bool first = true;
  auto part = [&] {
    if (!first && l.gaps) blank_row();
    first = false;
  };
  if (l.text_rows > 0) {
    part();
    for (std::size_t i = 0; i < l.text_rows; ++i) field_row('$');
  }
  if (c.field) {
    part();
    field_row('&');
  }
  if (l.list_rows > 0) {
    part();
    for (std::size_t i = 0; i < l.list_rows; ++i) field_row('@');
  }
  if (!c.buttons.empty()) {
    part();
    const std::size_t used = buttons_width(c.buttons);
    const std::size_t before = (across - used) / 2;
    text += ' ';
    text += vertical;
    text.append(before, ' ');
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      if (i > 0) text += ' ';
      text += '!';
      text += c.buttons[i];
      text += '#';
    }
    text.append(across - before - used, ' ');
    text += vertical;
    text += '\n';
  }
  text += ' ';
  text += bottom_left;
  if (l.text_rows < c.text_lines && across >= 6) {
    // Arrows for a text that scrolls, in the bottom frame line.
    text.append(across - 5, horizontal);
    text += "^  #";
    text += horizontal;
  } else {
    text.append(across, horizontal);
  }
  text += bottom_right;
  text += '\n';
  return text;
}

}  // namespace vistrel
