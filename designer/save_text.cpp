// The text of a save: the size, background, tag, check and skip lines and
// the body written from the screen, in code page 437 or in UTF-8 with the
// mark, exactly what the new rectangle shows of the panel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "designer/save.h"
#include "panel/cp437.h"
#include "panel/key_names.h"
#include "panel/unicode.h"

using namespace panel;

namespace designer::saving {

std::string definition;

namespace {

// The check and skip lines a save writes for a panel of height x width (the
// tag lines grouped, or not yet: then only the count is right), and the
// rules it cannot keep: a field cut off by a resize or left unnamed has no
// name to be checked by, and a line past 80 characters would not load.
struct kept_checks {
  std::vector<std::string> lines;
  int dropped = 0;
};

// Whether UTF-8 text has a code page 437 form throughout.
bool fits_cp437(std::string_view s) {
  while (!s.empty()) {
    char32_t cp = 0;
    const int n = decode_utf8_char(s, cp);
    if (n == 0 || (cp >= 0x80 && unicode_to_cp437(cp) < 0)) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

kept_checks check_lines(int height, int width, bool grouped) {
  kept_checks out;
  const std::vector<rule_text> rules = panel_rules();
  const rect a = panel_area();
  auto inside = [&](int k) {
    return k >= 0 && k < table_size() && table_entry(k).row - a.top < height &&
           table_entry(k).col - a.left < width;
  };
  // The names the loader will give the fields it reads back: with the tag
  // lines made, each tag's names handed out in order to its fields inside
  // the rectangle, the last one repeated.
  std::vector<std::string> names(static_cast<std::size_t>(table_size()));
  for (int k = 0; k < table_size(); ++k) names[static_cast<std::size_t>(k)] = table_entry(k).name;
  if (grouped) {
    for (int t = 0; t < tags_opened; ++t) {
      std::vector<std::string> given;
      std::string_view rest = tag_list[t].names;
      while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const std::size_t n = std::min(rest.find(' '), rest.size());
        if (n > 0) given.emplace_back(rest.substr(0, n));
        rest.remove_prefix(n);
      }
      std::size_t used = 0;
      for (int k = 0; k < table_size(); ++k) {
        if (state.field_symbols[k] != tag_list[t].symbol || !inside(k)) continue;
        names[static_cast<std::size_t>(k)] =
            given.empty() ? "" : given[std::min(used++, given.size() - 1)];
      }
    }
  }
  // As the loader stores them.
  for (std::string &n : names)
    for (char &ch : n) ch = to_upper(ch);
  auto kept = [&](int k) { return inside(k) && !names[static_cast<std::size_t>(k)].empty(); };
  // NAME_n counts the fields of the name that the reloaded panel will have.
  auto name_of = [&](int k) {
    const std::string &name = names[static_cast<std::size_t>(k)];
    int count = 0, sub = 0;
    for (int i = 0; i < table_size(); ++i)
      if (kept(i) && names_equal(names[static_cast<std::size_t>(i)], name)) {
        ++count;
        if (i <= k) ++sub;
      }
    return count > 1 ? name + "_" + std::to_string(sub) : name;
  };
  try {
    for (const rule_text &r : rules) {
      if (!kept(r.field) || (r.other >= 0 && !kept(r.other))) {
        ++out.dropped;
        continue;
      }
      const std::string rule = r.other >= 0 ? "same " + name_of(r.other) : r.text;
      std::string line = "check " + name_of(r.field) + " " + rule;
      // Characters, not bytes: the rule is UTF-8.
      if (utf8_char_count(line) > 80) {
        ++out.dropped;
        continue;
      }
      out.lines.push_back(line + "\n");
    }
    if (skip_keys_given()) {
      std::string line = "skip";
      for (uint16_t key : skip_keys()) {
        const std::string name = key_name_of(key);
        if (line.size() + 1 + name.size() > 80) {
          out.lines.push_back(line + "\n");
          line = "skip";
        }
        line += " " + name;
      }
      out.lines.push_back(line + "\n");
    }
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  return out;
}

void append(std::string_view text) {
  try {
    definition += text;
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

void append_char(uint8_t ch) { append(std::string_view(reinterpret_cast<const char *>(&ch), 1)); }

// The header built so far (code page 437) as UTF-8 with the mark, the check
// lines (UTF-8 already), then the body in UTF-8: each cell as the character
// it holds, a wide one once for its two cells (half of one, which nothing
// should leave, as a blank).
void build_utf8_body(const std::vector<std::string> &checks) {
  try {
    std::string head = definition_to_utf8(definition);
    definition.swap(head);
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  for (const std::string &l : checks) append(l);
  int k = 0;
  for (int row = panel_area().top; row <= panel_area().bottom; ++row) {
    std::string line;
    for (int col = panel_area().left; col <= panel_area().right; ++col) {
      if (k < table_size() && table_entry(k).row == row && table_entry(k).col == col) {
        line += state.field_symbols[k++];
        continue;
      }
      char32_t ch = get_code(row, col);
      const bool lead = col < panel_area().right && get_code(row, col + 1) == wide_tail;
      if (ch == wide_tail) {
        const char32_t before = col > panel_area().left ? get_code(row, col - 1) : 0;
        if (before != 0 && before != wide_tail && cells_of(before) == 2) continue;
        ch = U' ';
      } else if (cells_of(ch) == 2 && !lead) {
        ch = U' ';
      }
      // Tabs and line feeds would move the row's rest, as in code page 437.
      if (ch == cp437_unicode[static_cast<unsigned char>('\n')] ||
          ch == cp437_unicode[static_cast<unsigned char>('\t')])
        ch = U' ';
      append_utf8(line, ch);
    }
    line += '\n';
    append(line);
  }
}

}  // namespace

rect written_part(int top, int left, int bottom, int right) {
  const rect a = panel_area();
  return {a.top, a.left, static_cast<int16_t>(a.top + std::min(bottom - top, a.bottom - a.top)),
          static_cast<int16_t>(a.left + std::min(right - left, a.right - a.left))};
}

void leave_out_fields_beyond(const rect &part) {
  for (int f = 0; f < table_size(); ++f)
    if (table_entry(f).row > part.bottom || table_entry(f).col > part.right)
      set_entry_grouped(f, 1);
}

void build_definition(int top, int left, int bottom, int right) {
  definition.clear();
  char line[2 * line_size];
  std::snprintf(line, sizeof line, "size %d %d %d %d\n", top, left, bottom, right);
  append(line);
  std::snprintf(line, sizeof line, "background %d\n", background_colour());
  append(line);
  for (int t = 0; t < tags_opened; ++t) {
    std::snprintf(line, sizeof line, "tag %c %s %s\n", tag_list[t].symbol, tag_list[t].attr_letters,
                  tag_list[t].names);
    append(line);
  }
  const rect part = written_part(top, left, bottom, right);
  const std::vector<std::string> checks = check_lines(bottom - top + 1, right - left + 1, true).lines;
  // A character code page 437 lacks makes the file UTF-8, from now on.
  for (const std::string &l : checks)
    if (!fits_cp437(l)) state.save_utf8 = true;
  for (int row = panel_area().top; row <= panel_area().bottom && !state.save_utf8; ++row)
    for (int col = panel_area().left; col <= panel_area().right; ++col) {
      const char32_t ch = get_code(row, col);
      if (ch == wide_tail || (ch >= 0x80 && unicode_to_cp437(ch) < 0)) state.save_utf8 = true;
    }
  if (state.save_utf8) {
    build_utf8_body(checks);
    return;
  }
  for (const std::string &l : checks) append(cp437_from_utf8(l));
  // The table runs in reading order: k is the next start cell to meet.
  int k = 0;
  for (int row = part.top; row <= part.bottom; ++row) {
    for (int col = part.left; col <= part.right; ++col) {
      while (k < table_size() && compare_pos(table_entry(k).row, table_entry(k).col, row, col) < 0)
        ++k;
      uint8_t ch = get_char(row, col);
      if (k < table_size() && table_entry(k).row == row && table_entry(k).col == col)
        ch = static_cast<uint8_t>(state.field_symbols[k++]);
      // A line feed would end the row early and shift every row after it;
      // a tab would be expanded by the loader and push the row's rest to
      // the right. The format carries neither as text: a blank keeps the
      // layout. A 1Ah (the arrow) would end a code page 437 file there.
      if (ch == '\n' || ch == '\t' || (ch == dos_end_of_file && !state.save_utf8)) ch = ' ';
      // A CR before the line end would be read as part of it. One column
      // more keeps it, since the loader leaves out what lies beyond the
      // right edge; a row of the whole screen's width has no room for one.
      if (ch == '\r' && col == part.right) {
        if (part.right - part.left + 1 < screen_cols) append_char(ch);
        ch = ' ';
      }
      append_char(ch);
    }
    append_char('\n');
  }
}

std::string dropped_message(int height, int width) {
  const int n = rules_dropped() + check_lines(height, width, false).dropped;
  if (n == 0) return "";
  return n == 1 ? "1 check is dropped: its field is gone or unnamed."
                : std::to_string(n) + " checks are dropped: their fields are gone or unnamed.";
}

void forget_dropped_checks(int height, int width) {
  const rect a = panel_area();
  forget_rules([&](int k) {
    return k < 0 || k >= table_size() || table_entry(k).row - a.top >= height ||
           table_entry(k).col - a.left >= width || table_entry(k).name[0] == '\0';
  });
}

}  // namespace designer::saving
