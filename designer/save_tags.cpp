// The grouping of a save: the fields gathered into tag lines, one tag
// symbol each, drawn from the symbols no cell of the panel holds.
#include <cstring>

#include "designer/save.h"

using namespace panel;

namespace designer {

namespace saving {

tag_entry tag_list[max_tags];
int tags_opened = 0;

namespace {

// Opening a tag for field f: a new record, with a symbol drawn for it now,
// takes the field's letters and the given names. The reason it cannot be
// opened, or null.
const char *open_tag(int f, const char *names) {
  if (tags_opened == max_tags) return "Too many tag lines: more than 25 would be needed.";
  const char symbol = take_unique_symbol();
  if (symbol == '\0') return "Unable to find a unique tag symbol.";
  tag_entry &t = tag_list[tags_opened];
  t.symbol = symbol;
  copy_bounded(t.attr_letters, sizeof t.attr_letters, table_entry(f).attr_letters);
  copy_bounded(t.names, sizeof t.names, names);
  set_entry_grouped(f, 1);
  state.field_symbols[f] = symbol;
  ++tags_opened;
  return nullptr;
}

std::size_t tag_line_length(const tag_entry &t) {
  return 7 + std::strlen(t.attr_letters) + std::strlen(t.names);
}

bool same_letters(const field_entry &a, const field_entry &b) {
  return std::strcmp(a.attr_letters, b.attr_letters) == 0;
}

}  // namespace

const char *group_fields() {
  tags_opened = 0;

  // A name that several fields of the same letters share: one tag line
  // carries it once. Fields of that name with other letters get lines of
  // their own; the loader counts subscripts across tags, so they stay.
  for (int i = 0; i + 1 < table_size(); ++i) {
    const field_entry &fi = table_entry(i);
    if (fi.name[0] == '\0' || fi.grouped != 0) continue;
    bool shared = false;
    for (int j = i + 1; !shared && j < table_size(); ++j)
      shared = table_entry(j).grouped == 0 && std::strcmp(fi.name, table_entry(j).name) == 0 &&
               same_letters(fi, table_entry(j));
    if (!shared) continue;
    if (const char *why = open_tag(i, fi.name)) return why;
    for (int j = i + 1; j < table_size(); ++j) {
      const field_entry &fj = table_entry(j);
      if (fj.grouped != 0 || std::strcmp(fi.name, fj.name) != 0 || !same_letters(fi, fj)) continue;
      set_entry_grouped(j, 1);
      state.field_symbols[j] = state.field_symbols[i];
    }
  }

  // Unnamed fields: one line per set of letters.
  int first = tags_opened;
  for (int f = 0; f < table_size(); ++f) {
    const field_entry &fe = table_entry(f);
    if (fe.name[0] != '\0' || fe.grouped != 0) continue;
    int r = first;
    while (r < tags_opened && std::strcmp(tag_list[r].attr_letters, fe.attr_letters) != 0) ++r;
    if (r < tags_opened) {
      set_entry_grouped(f, 1);
      state.field_symbols[f] = tag_list[r].symbol;
    } else if (const char *why = open_tag(f, "")) {
      return why;
    }
  }

  // The rest: names in reading order, as the loader hands them out. A line
  // that would grow past its 80 characters goes on in another record.
  first = tags_opened;
  for (int f = 0; f < table_size(); ++f) {
    const field_entry &fe = table_entry(f);
    if (fe.grouped != 0) continue;
    const std::size_t n = std::strlen(fe.name);
    int r = first;
    while (r < tags_opened && (std::strcmp(tag_list[r].attr_letters, fe.attr_letters) != 0 ||
                               tag_line_length(tag_list[r]) + 1 + n > max_tag_line))
      ++r;
    if (r < tags_opened) {
      set_entry_grouped(f, 1);
      state.field_symbols[f] = tag_list[r].symbol;
      std::strcat(tag_list[r].names, " ");
      std::strcat(tag_list[r].names, fe.name);
    } else if (const char *why = open_tag(f, fe.name)) {
      return why;
    }
  }
  return nullptr;
}

}  // namespace saving

char take_unique_symbol() {
  for (char *s = state.free_symbols; *s != '\0'; ++s) {
    if (*s == ' ') continue;
    bool used = false;
    for (int row = panel_area().top; !used && row <= panel_area().bottom; ++row)
      for (int col = panel_area().left; !used && col <= panel_area().right; ++col)
        used = get_char(row, col) == static_cast<uint8_t>(*s);
    if (used) continue;
    const char sym = *s;
    *s = ' ';
    return sym;
  }
  return '\0';
}

}  // namespace designer
