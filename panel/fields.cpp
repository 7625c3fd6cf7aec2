// Field access by name and subscript on the active panel: reading and
// writing a field's text straight from its screen cells, and giving a field
// new attribute letters, protection and colours.
#include <cstdlib>
#include <cstring>

#include "panel/internal.h"

namespace panel {

namespace {

// Room after "tag $ " in the 30-byte tag line.
constexpr std::size_t max_letters = 23;

// The named field of the active panel; errors 10 and 11.
field_entry &find_start(const char *name, int subscript) {
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  int k = find_field(name, subscript);
  if (k < 0) pan_error(err_undefined_field, 0, name);
  return lib.active.table[k];
}

pos start_of(const field_entry &field) { return {field.row, field.col}; }

// Error 5 for letters too long for the tag line, reported upper-cased.
[[noreturn]] void letters_too_long(const char *letters) {
  std::size_t n = std::strlen(letters);
  auto *upper = static_cast<char *>(std::malloc(n + 1));
  if (upper == nullptr) pan_error(err_memory, 0, "");
  for (std::size_t i = 0; i <= n; ++i) upper[i] = to_upper(letters[i]);
  pan_error(err_bad_attr, 0, upper);
}

}  // namespace

}  // namespace panel

using namespace panel;

extern "C" {

void pan_get_field(const char *name, int subscript, char *buffer) {
  require(name, "pan_get_field: name");
  require(buffer, "pan_get_field: buffer");
  pos at = start_of(find_start(name, subscript));
  // The next start cell's character 0 becomes the terminator.
  for (std::size_t i = 0;;) {
    at = cursor_next(at);
    if (!lib.text_utf8) {
      uint8_t ch = get_char(at);
      buffer[i++] = static_cast<char>(ch);
      if (ch == 0) return;
      continue;
    }
    const char32_t ch = get_code(at);
    if (ch == wide_tail) continue;
    if (ch == 0) {
      buffer[i] = '\0';
      return;
    }
    i += static_cast<std::size_t>(encode_utf8(ch, buffer + i));
  }
}

size_t pan_field_size(const char *name, int subscript) {
  require(name, "pan_field_size: name");
  pos at = start_of(find_start(name, subscript));
  std::size_t size = 1;
  char bytes[4];
  for (at = cursor_next(at); get_code(at) != 0; at = cursor_next(at)) {
    const char32_t ch = get_code(at);
    if (!lib.text_utf8)
      ++size;
    else if (ch != wide_tail)
      size += static_cast<std::size_t>(encode_utf8(ch, bytes));
  }
  return size;
}

void pan_put_field(const char *name, int subscript, const char *text) {
  require(name, "pan_put_field: name");
  require(text, "pan_put_field: text");
  const shown_on_return on_return;
  const pos first = cursor_next(start_of(find_start(name, subscript)));
  if (lib.text_utf8) {
    static field_run run;
    static char32_t chars[screen_rows * screen_cols];
    run_from(first, run);
    lay_out(run, chars, field_chars_from_utf8(text, chars, run.n));
    return;
  }
  for (pos at = first; get_char(at) != 0; at = cursor_next(at)) {
    uint8_t ch = ' ';
    if (*text != '\0') ch = static_cast<uint8_t>(*text++);
    put_char(at, ch);
  }
}

void pan_field_attr(const char *name, int subscript, const char *letters) {
  require(name, "pan_field_attr: name");
  require(letters, "pan_field_attr: letters");
  const shown_on_return on_return;
  field_entry &field = find_start(name, subscript);
  // The start cell always carries the panel attribute.
  const int background = (get_attr(start_of(field)) >> 4) & 0x07;

  if (std::strlen(letters) > max_letters) letters_too_long(letters);
  char line[30] = "tag $ ";
  std::strncat(line, letters, max_letters);

  // parse_tag fills the first free row and ends the table in the row after.
  tag_entry scratch[2]{};
  parse_tag(line, scratch, background);
  const tag_entry &tag = scratch[0];

  field.protected_ = tag.protected_;
  std::memcpy(field.attr_letters, tag.attr_letters, sizeof field.attr_letters);
  field.attr_letters[sizeof field.attr_letters - 1] = '\0';

  for (pos at = cursor_next(start_of(field)); get_char(at) != 0; at = cursor_next(at))
    put_code_cell(at, get_code(at), tag.attr);
}

int pan_field_count(void) {
  if (lib.depth == 0 || lib.active.table == nullptr) return 0;
  return lib.active.count;
}

int pan_field_info(int index, pan_field_info_t *out) {
  require(out, "pan_field_info: out");
  if (index < 0 || index >= pan_field_count()) return 0;
  const field_entry &field = lib.active.table[index];
  *out = pan_field_info_t{};
  static_assert(sizeof out->name == sizeof field.name &&
                sizeof out->letters == sizeof field.attr_letters);
  std::memcpy(out->name, field.name, sizeof out->name);
  out->name[sizeof out->name - 1] = '\0';
  out->subscript = field_subscript(index);
  out->row = field.row;
  out->col = field.col;
  for (pos at = cursor_next(start_of(field)); get_char(at) != 0; at = cursor_next(at))
    ++out->length;
  out->is_protected = field.protected_ != 0 ? 1 : 0;
  std::memcpy(out->letters, field.attr_letters, sizeof out->letters);
  out->letters[sizeof out->letters - 1] = '\0';
  return 1;
}

}  // extern "C"
