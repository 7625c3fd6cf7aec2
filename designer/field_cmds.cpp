// The designer's field commands: adding a field at the cursor (F6), deleting
// the field that starts there (F8), and the attribute and name dialog (F7)
// with its yes/no fields. All work on the edited panel's cells and table.
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/designer.h"

using namespace panel;

namespace designer {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Names equal but for case and trailing blanks: the dialog pads the name
// with blanks to its eight cells, so the padding alone is no change.
bool same_name(const char *a, const char *b) {
  return names_equal(without_trailing_blanks(a), without_trailing_blanks(b));
}

// Blank, or what the loader takes as a name: a letter, then letters and
// digits, padded with blanks to the dialog's eight cells.
bool loadable_name(const char *text) {
  const std::string_view name = without_trailing_blanks(text);
  if (name.empty()) return true;
  if (!is_ascii_letter(name[0])) return false;
  for (char c : name.substr(1))
    if (!is_ascii_letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// The dialog's switch names, each with the letter it stands for.
struct switch_letter {
  const char *field;
  char letter;
};
constexpr switch_letter switches[] = {
    {"under", '_'}, {"high", 'H'}, {"dark", 'D'}, {"blink", 'B'}, {"rev", 'R'}, {"masked", 'M'},
};

// The dialog's check lines: one rule each, as many cells as a line has.
constexpr int check_line_count = 3;
constexpr std::size_t check_line_cells = 52;

// Field k's rules as its check lines write them, in order.
std::vector<std::string> rule_texts(int k) {
  std::vector<std::string> texts;
  for (const rule_text &r : panel_rules())
    if (r.field == k) texts.push_back(r.other >= 0 ? "same " + print_name(r.other) : r.text);
  return texts;
}

}  // namespace

std::string field_value(const char *name, int subscript) {
  std::string text(pan_field_size(name, subscript), '\0');
  pan_get_field(name, subscript, text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

int get_switch(const char *name, int subscript) {
  const std::string text = field_value(name, subscript);
  return text[0] == 'Y' || text[0] == 'y' ? 1 : 0;
}

void put_switch(const char *name, int subscript, int flag) {
  pan_put_field(name, subscript, flag != 0 ? "Y" : "N");
}

void new_field(int16_t row, int16_t col) {
  // Refused with the table full, and where a second entry on one start
  // cell, or a field of no cells before the new one, would result.
  if (insert_entry(row, col, 0) < 0)
    refuse();
  else
    set_marked(row, col, true);
}

void delete_field(int16_t row, int16_t col) {
  if (!remove_entry_at(row, col)) {
    refuse();
    return;
  }
  set_marked(row, col, false);
  // The text joins the field before, in the colours its start cell now has;
  // the top-left start cell always ends the walk, even from the last field.
  const uint8_t attr = get_attr(row, col);
  for (pos at = cursor_next({row, col}); entry_starting_at(at.row, at.col) < 0;
       at = cursor_next(at))
    put_code_cell(at, get_code(at), attr);
}

void edit_field(int16_t row, int16_t col) {
  const int k = field_at(row, col);
  char name[sizeof field_entry::name];
  char letters[sizeof field_entry::attr_letters];
  std::memcpy(name, table_entry(k).name, sizeof name);
  std::memcpy(letters, table_entry(k).attr_letters, sizeof letters);
  name[sizeof name - 1] = '\0';
  letters[sizeof letters - 1] = '\0';
  const int subscript = field_subscript(k);

  // A field with more rules than lines, or one too long for a line, keeps
  // them as they are: shown as far as they fit, not to be edited here.
  const std::vector<std::string> rules_before = rule_texts(k);
  bool rules_editable = rules_before.size() <= check_line_count;
  for (const auto &t : rules_before) {
    rules_editable = rules_editable && utf8_char_count(t) <= check_line_cells;
  }

  const auto fill = [&] {
    pan_put_field("name", 1, name);
    for (int i = 0; i < check_line_count && i < static_cast<int>(rules_before.size()); ++i)
      pan_put_field("check", i + 1, rules_before[static_cast<std::size_t>(i)].c_str());
    if (!rules_editable) {
      for (int i = 1; i <= check_line_count; ++i) pan_field_attr("check", i, "p");
      pan_put_field("msg", 1, "The rules do not fit here; edit them in the file.");
    }
    put_switch("prot", 1, std::strchr(letters, 'P') != nullptr);
    for (const auto &s : switches)
      put_switch(s.field, 1, std::strchr(letters, s.letter) != nullptr);
    char colour[2] = "7";
    for (const char *p = letters; *p != '\0'; ++p)
      if (*p >= '0' && *p <= '9') {
        colour[0] = *p;
        break;
      }
    pan_put_field("color", 1, colour);
  };

  std::string new_name;
  std::vector<std::string> rules_typed;
  char chosen[sizeof letters] = "";
  const char *start = "";
  int start_sub = 1;
  const auto turn = [&] { return pan_execute(start, start_sub, 0); };
  // False keeps the dialog up on the line to mend, with its message.
  const auto accepted = [&] {
    new_name = field_value("name", 1);
    // A name the loader refuses would give a file that cannot be read back.
    if (!loadable_name(new_name.c_str())) {
      pan_put_field("msg", 1, "A name is a letter, then letters and digits.");
      refuse();
      start = "name";
      start_sub = 1;
      return false;
    }
    if (!rules_editable) return true;
    rules_typed.clear();
    int bad = 0;
    for (int i = 1; i <= check_line_count && bad == 0; ++i) {
      const std::string text = field_value("check", i);
      const std::string_view rule = without_trailing_blanks(text);
      if (rule.find_first_not_of(' ') == std::string_view::npos) continue;
      rules_typed.emplace_back(rule);
      if (covered_rule_error(k, rule) != 0) bad = i;
    }
    if (bad == 0) return true;
    // The rule the file could not load: the dialog stays on its line.
    pan_put_field("msg", 1, "Not a rule (required, int 1 9, same NAME, ...).");
    refuse();
    start = "check";
    start_sub = bad;
    return false;
  };
  const auto read = [&](uint16_t key) {
    if (key == PAN_KEY_ESC) return true;
    if (!accepted()) return false;
    // Fixed order, at most eight letters: P or U, _ H D B R M, the digit.
    std::size_t n = 0;
    chosen[n++] = get_switch("prot", 1) != 0 ? 'P' : 'U';
    for (const auto &s : switches)
      if (get_switch(s.field, 1) != 0) chosen[n++] = s.letter;
    const std::string typed = field_value("color", 1);
    if (typed[0] >= '0' && typed[0] <= '7') chosen[n++] = typed[0];
    chosen[n] = '\0';
    return true;
  };
  {
    // The rules are UTF-8 (a chars or match rule may hold any character),
    // so the dialog runs in UTF-8 text, its buffers sized by pan_field_size.
    const utf8_text dialog_text;
    if (run_dialog(field_dialog, {.fill = fill, .turn = turn, .read = read}) == PAN_KEY_ESC) return;
  }

  pan_field_attr(table_entry(k).name, subscript, chosen);

  if (!same_name(new_name.c_str(), table_entry(k).name)) set_entry_name(k, new_name.c_str());
  // Unchanged rules stay as they were written.
  if (rules_editable && rules_typed != rules_before) replace_rules(k, rules_typed);
}

}  // namespace designer
