// The save dialog's name field: a file name as long as a path may be, kept
// as the UTF-8 the file system takes, typed and shown as Unicode (a wide
// character in two cells) and scrolled so that the cursor stays in view.
#include <algorithm>
#include <cstring>

#include "designer/designer.h"
#include "panel/cp437.h"
#include "panel/unicode.h"

using namespace panel;

namespace designer {

namespace {

// A byte that is not UTF-8 (a name made elsewhere) is kept as one of these,
// so that it goes back to the file system as it came.
constexpr char32_t raw_byte_base = 0xDC00;

bool is_raw_byte(char32_t cp) { return cp >= raw_byte_base + 0x80 && cp <= raw_byte_base + 0xFF; }

std::size_t utf8_length(char32_t cp) {
  if (is_raw_byte(cp) || cp < 0x80) return 1;
  return cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// What a cell shows for a character of the name: itself, a control as its
// glyph, a byte that is no UTF-8 or a character without a cell as '?'.
char32_t shown(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return cp437_unicode[cp];
  if (is_raw_byte(cp) || char_width(cp) == 0) return U'?';
  return cp;
}

int cells_for(char32_t cp) { return cells_of(shown(cp)); }

// The character a typed code page 437 byte stands for; below 80h it is the
// ASCII character, a control character included (the save refuses those).
char32_t typed_char(uint8_t b) { return b < 0x80 ? b : cp437_unicode[b]; }

struct field_cells {
  int16_t row = 0, col = 0;  // the first cell
  int cells = 0;
};

field_cells name_cells() {
  const int k = find_field("name", 1);
  if (k < 0) pan_error(err_undefined_field, 0, "name");
  const field_entry &f = table_entry(k);
  const pos last = last_cell_of(k);
  field_cells c;
  c.row = f.row;
  c.col = static_cast<int16_t>(f.col + 1);
  c.cells = last.row == f.row ? last.col - f.col : screen_cols - 1 - f.col;
  return c;
}

// The cells the characters from..to of the name take.
int cells_between(const name_edit &e, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from; i < to && i < e.text.size(); ++i) n += cells_for(e.text[i]);
  return n;
}

// Keeps the cursor in view (the character under it whole, or the cell after
// the name), and the view as full as the name allows.
void scroll(name_edit &e, int cells) {
  const auto cursor_cells = [&] {
    return e.cursor < e.text.size() ? cells_for(e.text[e.cursor]) : 1;
  };
  if (e.cursor < e.view) e.view = e.cursor;
  while (e.view < e.cursor && cells_between(e, e.view, e.cursor) + cursor_cells() > cells) ++e.view;
  while (e.view > 0 &&
         cells_between(e, e.view - 1, e.text.size()) + (e.cursor == e.text.size() ? 1 : 0) <= cells)
    --e.view;
}

void draw(const name_edit &e, const field_cells &f) {
  int i = 0;
  for (std::size_t at = e.view; i < f.cells && at < e.text.size(); ++at) {
    const char32_t ch = shown(e.text[at]);
    if (cells_of(ch) == 2) {
      if (i + 1 >= f.cells) break;
      put_code(f.row, f.col + i++, ch);
      put_code(f.row, f.col + i++, wide_tail);
    } else {
      put_code(f.row, f.col + i++, ch);
    }
  }
  for (; i < f.cells; ++i) put_code(f.row, f.col + i, U' ');
  set_cursor(f.row, f.col + cells_between(e, e.view, e.cursor));
}

}  // namespace

name_edit begin_name_edit(const char *utf8) {
  name_edit e;
  const std::string_view text(utf8);
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const int n = decode_utf8_char(text.substr(i), cp);
    if (n > 0) {
      e.text += cp;
      i += static_cast<std::size_t>(n);
    } else {
      e.text += raw_byte_base + static_cast<uint8_t>(text[i]);
      ++i;
    }
  }
  // A name longer than the field shows its end, where the file's own name
  // is, with the cursor after it; a shorter one is edited from its start.
  const int cells = name_cells().cells;
  if (cells_between(e, 0, e.text.size()) > cells) {
    e.cursor = e.text.size();
    scroll(e, cells);
  }
  return e;
}

std::string name_utf8(const name_edit &e) {
  std::string out;
  for (char32_t cp : e.text) {
    if (is_raw_byte(cp))
      out += static_cast<char>(cp - raw_byte_base);
    else
      append_utf8(out, cp);
  }
  return out;
}

bool run_name_field(name_edit &e) {
  const field_cells f = name_cells();
  set_input_insert_mode(false);
  set_cursor_shape(0);
  std::size_t bytes = name_utf8(e).size();
  for (;;) {
    scroll(e, f.cells);
    draw(e, f);
    // A file name may hold any character: typed ones come as UTF-8.
    user_input in{};
    {
      const utf8_text typing;
      in = read_input();
    }
    if (in.is_mouse) {
      if (in.left_press && in.row == f.row && in.col >= f.col && in.col < f.col + f.cells) {
        // The character on the clicked cell, or the end of the name.
        std::size_t at = e.view;
        for (int c = 0; at < e.text.size(); ++at) {
          c += cells_for(e.text[at]);
          if (c > in.col - f.col) break;
        }
        e.cursor = at;
      }
      continue;
    }
    const uint16_t key = in.key;
    switch (key) {
      case PAN_KEY_ESC:
      case PAN_KEY_ENTER:
      case PAN_KEY_KP_ENTER:
        set_input_insert_mode(false);
        set_cursor_shape(0);
        set_cursor(-1, -1);
        return key != PAN_KEY_ESC;
      case PAN_KEY_LEFT:
      case PAN_KEY_BACKSPACE:  // moves, as in every field
        if (e.cursor == 0)
          refuse();
        else
          --e.cursor;
        break;
      case PAN_KEY_RIGHT:
        if (e.cursor == e.text.size())
          refuse();
        else
          ++e.cursor;
        break;
      case PAN_KEY_HOME:
      case PAN_KEY_TAB:  // the only field: its start
      case PAN_KEY_SHIFT_TAB:
        e.cursor = 0;
        break;
      case PAN_KEY_END:
        e.cursor = e.text.size();
        break;
      case PAN_KEY_INSERT:
        set_input_insert_mode(!input_insert_mode());
        set_cursor_shape(input_insert_mode() ? 1 : 0);
        break;
      case PAN_KEY_DELETE:
        if (e.cursor == e.text.size()) {
          refuse();
        } else {
          bytes -= utf8_length(e.text[e.cursor]);
          e.text.erase(e.cursor, 1);
        }
        break;
      case PAN_KEY_CTRL_END:
        for (std::size_t i = e.cursor; i < e.text.size(); ++i) bytes -= utf8_length(e.text[i]);
        e.text.erase(e.cursor);
        break;
      default: {
        if ((key & 0xFF) == 0 && key != PAN_KEY_CHAR) {
          refuse();
          break;
        }
        const char32_t cp =
            key == PAN_KEY_CHAR ? pan_key_char() : typed_char(static_cast<uint8_t>(key & 0xFF));
        // A combining mark has no cell of its own, and a file name keeps
        // what was typed: the mark is refused, not composed away.
        if (char_width(cp) == 0 && cp >= 0x20 && cp != 0x7F) {
          refuse();
          break;
        }
        const bool over = !input_insert_mode() && e.cursor < e.text.size();
        const std::size_t grown =
            bytes + utf8_length(cp) - (over ? utf8_length(e.text[e.cursor]) : 0);
        // The name and ".pan" must make a path the system takes.
        if (grown > max_saved_name) {
          refuse();
          break;
        }
        if (over)
          e.text[e.cursor] = cp;
        else
          e.text.insert(e.cursor, 1, cp);
        bytes = grown;
        ++e.cursor;
        break;
      }
    }
  }
}

}  // namespace designer
