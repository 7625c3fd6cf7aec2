// The save dialog's name field: a file name as long as a path may be, kept
// as the UTF-8 the file system takes, shown in the field's cells in code
// page 437 and scrolled so that the cursor stays in view.
#include <algorithm>
#include <cstring>

#include "designer/designer.h"
#include "panel/cp437.h"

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

// What a cell shows for a character of the name: ASCII (controls as their
// glyphs) and code page 437 as themselves, anything else as '?'.
uint8_t shown_byte(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  const int b = is_raw_byte(cp) ? -1 : unicode_to_cp437(cp);
  return b < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(b);
}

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

// Keeps the cursor in view, and the view as full as the name allows.
void scroll(name_edit &e, int cells) {
  const std::size_t width = static_cast<std::size_t>(cells);
  const std::size_t most = e.text.size() + 1 > width ? e.text.size() + 1 - width : 0;
  if (e.view > most) e.view = most;
  if (e.cursor < e.view) e.view = e.cursor;
  if (e.cursor >= e.view + width) e.view = e.cursor + 1 - width;
}

void draw(const name_edit &e, const field_cells &f) {
  for (int i = 0; i < f.cells; ++i) {
    const std::size_t at = e.view + static_cast<std::size_t>(i);
    put_char(f.row, f.col + i, at < e.text.size() ? shown_byte(e.text[at]) : ' ');
  }
  set_cursor(f.row, f.col + static_cast<int>(e.cursor - e.view));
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
  const std::size_t cells = static_cast<std::size_t>(name_cells().cells);
  if (e.text.size() > cells) {
    e.cursor = e.text.size();
    e.view = e.cursor + 1 - cells;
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
    const user_input in = read_input();
    if (in.is_mouse) {
      if (in.left_press && in.row == f.row && in.col >= f.col && in.col < f.col + f.cells)
        e.cursor = std::min(e.view + static_cast<std::size_t>(in.col - f.col), e.text.size());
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
        if ((key & 0xFF) == 0) {
          refuse();
          break;
        }
        const char32_t cp = typed_char(static_cast<uint8_t>(key & 0xFF));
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
