// Field checks: the rules of check lines and pan_check (required, int,
// number, chars, length, oneof, match, same, message), the response keys
// that skip them, the characters a field refuses as they are typed, and the
// message shown over the panel when a check fails.
#include <locale.h>
#include <regex.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "panel/checks.h"

namespace panel {

namespace {

// Bounds as written and as numbers; a bound past these is refused, since
// no field could hold such a number anyway.
constexpr long long int_limit = 999999999999999999LL;

bool is_blank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view strip_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of s, s moved past it.
std::string_view next_word(std::string_view &s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  std::size_t n = 0;
  while (n < s.size() && !is_blank(s[n])) ++n;
  std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  return w;
}

bool keyword_is(std::string_view word, const char *keyword) { return names_equal(word, keyword); }

// [+-]digits: a whole number; false for anything else or one too large.
bool parse_int(std::string_view s, long long &out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 18) return false;
  long long v = 0;
  for (char c : s) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v > int_limit) return false;
  out = negative ? -v : v;
  return true;
}

// [+-]digits[.digits] or [+-].digits: a decimal number.
bool parse_number(std::string_view s, long double &out) {
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  std::size_t digits = 0, dots = 0;
  for (char c : body) {
    if (is_digit(c))
      ++digits;
    else if (c == '.' && dots == 0)
      ++dots;
    else
      return false;
  }
  if (digits == 0 || digits > 30 || (dots == 1 && body.back() == '.')) return false;
  std::string text(s);
  out = std::strtold(text.c_str(), nullptr);
  return true;
}

// The regular expressions are those of the C locale whatever the program's
// own, so a pattern means the same everywhere.
struct c_locale_scope {
  locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  locale_t previous = c != static_cast<locale_t>(nullptr) ? uselocale(c) : nullptr;
  c_locale_scope() = default;
  ~c_locale_scope() {
    if (c == static_cast<locale_t>(nullptr)) return;
    uselocale(previous);
    freelocale(c);
  }
  c_locale_scope(const c_locale_scope &) = delete;
  c_locale_scope &operator=(const c_locale_scope &) = delete;
};

struct regex_free {
  void operator()(regex_t *re) const {
    regfree(re);
    delete re;
  }
};

// The cells of field k's text, first to last.
std::string field_text(int k) {
  std::string text;
  pos at = cursor_next({lib.active.table[k].row, lib.active.table[k].col});
  for (int n = 0; n < screen_rows * screen_cols && get_char(at) != 0; ++n, at = cursor_next(at))
    text += static_cast<char>(get_char(at));
  return text;
}

bool has_rule(const check_rule &r) { return r.kind != rule_kind::message; }

panel_checks &checks_of_active() {
  if (lib.active.checks == nullptr) {
    lib.active.checks = new (std::nothrow) panel_checks;
    if (lib.active.checks == nullptr) pan_error(err_memory, 0, "");
  }
  return *lib.active.checks;
}

std::string number_text(long long v) { return std::to_string(v); }

}  // namespace

std::string print_name(int k) {
  const field_entry &f = lib.active.table[k];
  int count = 0;
  for (int i = 0; i < lib.active.count; ++i)
    if (names_equal(lib.active.table[i].name, f.name)) ++count;
  std::string name = f.name;
  if (count > 1) name += "_" + std::to_string(field_subscript(k));
  return name;
}

int field_by_print_name(std::string_view name) {
  if (name.empty()) return -1;
  // NAME_n: names hold no underscore, so the last one splits them.
  std::string_view base = name;
  int subscript = 0;
  std::size_t cut = name.rfind('_');
  if (cut != std::string_view::npos) {
    long long n = 0;
    if (!parse_int(name.substr(cut + 1), n) || n < 1 || n > max_fields ||
        name[cut + 1] == '+' || name[cut + 1] == '-')
      return -1;
    base = name.substr(0, cut);
    subscript = static_cast<int>(n);
  }
  if (base.empty() || base.size() > 8) return -1;
  int count = 0, found = -1;
  for (int k = 0; k < lib.active.count; ++k) {
    if (lib.active.table[k].name[0] == '\0' || !names_equal(lib.active.table[k].name, base))
      continue;
    ++count;
    if (count == subscript || (subscript == 0 && count == 1)) found = k;
  }
  // A shared name must say which of its fields.
  if (subscript == 0 && count > 1) return -1;
  return found;
}

int read_rule(int field, std::string_view rule, check_rule &r) {
  r = check_rule{};
  r.field = field;
  std::string_view rest = rule;
  const std::string_view word = next_word(rest);
  const std::string_view arg = strip_blanks(rest);
  r.text = std::string(strip_blanks(rule));
  if (keyword_is(word, "required")) {
    r.kind = rule_kind::required;
    if (!arg.empty()) return err_bad_rule;
  } else if (keyword_is(word, "int") || keyword_is(word, "length")) {
    r.kind = keyword_is(word, "int") ? rule_kind::integer : rule_kind::length;
    std::string_view a = arg;
    const std::string_view lo = next_word(a), hi = next_word(a);
    if (lo.empty() || hi.empty() || !strip_blanks(a).empty()) return err_bad_check_number;
    if (!parse_int(lo, r.lo) || !parse_int(hi, r.hi) || r.lo > r.hi) return err_bad_check_number;
    if (r.kind == rule_kind::length && r.lo < 0) return err_bad_check_number;
    r.lo_text = number_text(r.lo);
    r.hi_text = number_text(r.hi);
  } else if (keyword_is(word, "number")) {
    r.kind = rule_kind::number;
    std::string_view a = arg;
    const std::string_view lo = next_word(a), hi = next_word(a);
    if (lo.empty() || hi.empty() || !strip_blanks(a).empty()) return err_bad_check_number;
    if (!parse_number(lo, r.dlo) || !parse_number(hi, r.dhi) || r.dlo > r.dhi)
      return err_bad_check_number;
    r.lo_text = std::string(lo);
    r.hi_text = std::string(hi);
  } else if (keyword_is(word, "chars")) {
    r.kind = rule_kind::chars;
    if (arg.empty()) return err_bad_rule;
    // a-z is a range; a '-' first or last stands for itself.
    for (std::size_t i = 0; i < arg.size(); ++i) {
      auto c = static_cast<uint8_t>(arg[i]);
      if (i + 2 < arg.size() && arg[i + 1] == '-') {
        auto to = static_cast<uint8_t>(arg[i + 2]);
        if (to < c) return err_bad_rule;
        for (int x = c; x <= to; ++x) r.allowed[static_cast<std::size_t>(x)] = true;
        i += 2;
      } else {
        r.allowed[c] = true;
      }
    }
  } else if (keyword_is(word, "oneof")) {
    r.kind = rule_kind::oneof;
    std::string_view a = arg;
    for (;;) {
      std::size_t comma = a.find(',');
      std::string_view item = strip_blanks(a.substr(0, comma));
      if (item.empty()) return err_bad_rule;
      r.choices.emplace_back(item);
      if (comma == std::string_view::npos) break;
      a.remove_prefix(comma + 1);
    }
  } else if (keyword_is(word, "match")) {
    r.kind = rule_kind::match;
    if (arg.empty()) return err_bad_pattern;
    std::unique_ptr<regex_t, regex_free> re;
    {
      c_locale_scope c;
      auto *compiled = new (std::nothrow) regex_t;
      if (compiled == nullptr) pan_error(err_memory, 0, "");
      const std::string pattern(arg);
      if (regcomp(compiled, pattern.c_str(), REG_EXTENDED) != 0) {
        delete compiled;
        return err_bad_pattern;
      }
      re.reset(compiled);
    }
    r.pattern = std::shared_ptr<regex_t>(re.release(), regex_free{});
  } else if (keyword_is(word, "same")) {
    r.kind = rule_kind::same;
    std::string_view a = arg;
    const std::string_view other = next_word(a);
    if (other.empty() || !strip_blanks(a).empty()) return err_bad_rule;
    r.other = field_by_print_name(other);
    if (r.other < 0) return err_check_no_field;
  } else if (keyword_is(word, "message")) {
    r.kind = rule_kind::message;
    if (arg.empty()) return err_bad_rule;
    r.message = std::string(arg);
  } else {
    return err_bad_rule;
  }
  return 0;
}

check_rule parse_rule(int field, std::string_view rule, const char *detail) {
  check_rule r;
  if (const int error = read_rule(field, rule, r)) pan_error(error, 0, detail);
  return r;
}

void add_rule(check_rule rule) {
  try {
    checks_of_active().rules.push_back(std::move(rule));
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

void add_check_line(const char *line) {
  std::string_view rest = line;
  next_word(rest);  // "check"
  const std::string_view name = next_word(rest);
  if (name.empty()) pan_error(err_bad_rule, 0, line);
  const int k = field_by_print_name(name);
  if (k < 0) pan_error(err_check_no_field, 0, line);
  add_rule(parse_rule(k, rest, line));
}

void add_skip_line(const char *line) {
  std::string_view rest = line;
  next_word(rest);  // "skip"
  panel_checks &c = checks_of_active();
  if (!c.skip_given) {
    c.skip.clear();
    c.skip_given = true;
  }
  for (std::string_view w = next_word(rest); !w.empty(); w = next_word(rest)) {
    const int key = key_from_name(w);
    if (key < 0) pan_error(err_bad_skip_key, 0, line);
    c.skip.push_back(static_cast<uint16_t>(key));
  }
}

bool skips_checks(uint16_t key) {
  if (lib.active.checks == nullptr) return key == PAN_KEY_ESC;
  for (uint16_t k : lib.active.checks->skip)
    if (k == key) return true;
  return false;
}

bool refuses_char(int k, uint8_t ch) {
  if (lib.active.checks == nullptr || ch == ' ') return false;
  for (const check_rule &r : lib.active.checks->rules) {
    if (r.field != k) continue;
    switch (r.kind) {
      case rule_kind::integer:
      case rule_kind::number: {
        bool ok = is_digit(static_cast<char>(ch)) || ch == '+' ||
                  (ch == '-' && (r.kind == rule_kind::integer ? r.lo < 0 : r.dlo < 0)) ||
                  (ch == '.' && r.kind == rule_kind::number);
        if (!ok) return true;
        break;
      }
      case rule_kind::chars:
        if (!r.allowed[ch]) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

namespace {

// The generated message of a rule that a non-blank or blank value fails,
// or the empty string when it passes.
std::string failure_of(const check_rule &r, std::string_view value) {
  const bool blank = value.empty();
  switch (r.kind) {
    case rule_kind::required:
      return blank ? "Required" : "";
    case rule_kind::same: {
      // A confirmation left blank does not equal what it confirms.
      const std::string other(without_trailing_blanks(field_text(r.other)));
      return other == value ? "" : "Must equal " + print_name(r.other);
    }
    default:
      break;
  }
  if (blank) return "";
  switch (r.kind) {
    case rule_kind::integer: {
      long long v = 0;
      bool ok = parse_int(strip_blanks(value), v) && v >= r.lo && v <= r.hi;
      return ok ? "" : "A whole number from " + r.lo_text + " to " + r.hi_text;
    }
    case rule_kind::number: {
      long double v = 0;
      bool ok = parse_number(strip_blanks(value), v) && v >= r.dlo && v <= r.dhi;
      return ok ? "" : "A number from " + r.lo_text + " to " + r.hi_text;
    }
    case rule_kind::length: {
      const auto n = static_cast<long long>(value.size());
      if (n > r.hi) return r.hi_text + " characters at most";
      if (n < r.lo) return "At least " + r.lo_text + " characters";
      return "";
    }
    case rule_kind::chars: {
      for (char c : value)
        if (!r.allowed[static_cast<uint8_t>(c)]) {
          std::string_view set = r.text;
          next_word(set);
          return "Only these characters: " + std::string(strip_blanks(set));
        }
      return "";
    }
    case rule_kind::oneof: {
      const std::string_view v = strip_blanks(value);
      std::string list;
      for (const auto &choice : r.choices) {
        if (names_equal(v, choice)) return "";
        if (!list.empty()) list += ", ";
        list += choice;
      }
      return "One of: " + list;
    }
    case rule_kind::match: {
      const std::string text(value);
      regmatch_t m{};
      int result;
      {
        c_locale_scope c;
        result = regexec(r.pattern.get(), text.c_str(), 1, &m, 0);
      }
      // The longest match at the leftmost place covers all of a value that
      // matches as a whole.
      bool whole = result == 0 && m.rm_so == 0 && static_cast<std::size_t>(m.rm_eo) == text.size();
      return whole ? "" : "Does not match the required form";
    }
    default:
      return "";
  }
}

}  // namespace

std::vector<check_failure> failed_checks(bool all) {
  std::vector<check_failure> out;
  if (lib.active.checks == nullptr) return out;
  const panel_checks &c = *lib.active.checks;
  for (int k = 0; k < lib.active.count; ++k) {
    std::string message, own;
    bool checked = false;
    for (const check_rule &r : c.rules)
      if (r.field == k) {
        if (has_rule(r))
          checked = true;
        else
          own = r.message;
      }
    if (!checked) continue;
    const std::string value(without_trailing_blanks(field_text(k)));
    for (const check_rule &r : c.rules) {
      if (r.field != k || !has_rule(r)) continue;
      message = failure_of(r, value);
      if (!message.empty()) break;
    }
    if (message.empty()) continue;
    out.push_back({k, own.empty() ? message : own});
    if (!all) return out;
  }
  return out;
}

int run_checks(check_failure &failure) {
  std::vector<check_failure> f = failed_checks(false);
  if (!f.empty()) {
    failure = f[0];
    return 1;
  }
  if (lib.active.checks != nullptr && lib.active.checks->func != nullptr) {
    const uint32_t id = lib.active.id;
    const int result = lib.active.checks->func();
    if (lib.active.id != id) pan_error(err_not_active, 0, "pan_check_func");
    if (result != 0) {
      failure = {result >= 1 && result <= lib.active.count ? result - 1 : -1, ""};
      return 1;
    }
  }
  return 0;
}

void free_checks(panel_checks *checks) { delete checks; }

void checks_entry_inserted(int k) {
  if (lib.active.checks == nullptr) return;
  for (check_rule &r : lib.active.checks->rules) {
    if (r.field >= k) ++r.field;
    if (r.other >= k) ++r.other;
  }
}

void checks_entry_removed(int k) {
  if (lib.active.checks == nullptr) return;
  panel_checks &c = *lib.active.checks;
  c.dropped += static_cast<int>(std::erase_if(
      c.rules, [k](const check_rule &r) { return r.field == k || r.other == k; }));
  for (check_rule &r : c.rules) {
    if (r.field > k) --r.field;
    if (r.other > k) --r.other;
  }
}

// ---- The rules as the designer edits and saves them ----------------------

std::vector<rule_text> panel_rules() {
  std::vector<rule_text> out;
  if (lib.active.checks == nullptr) return out;
  try {
    for (const check_rule &r : lib.active.checks->rules)
      out.push_back({r.field, r.kind == rule_kind::same ? r.other : -1,
                     r.kind == rule_kind::same ? std::string() : r.text});
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  return out;
}

int rules_dropped() { return lib.active.checks != nullptr ? lib.active.checks->dropped : 0; }

void forget_rules(const std::function<bool(int)> &gone) {
  panel_checks *c = lib.active.checks;
  if (c == nullptr) return;
  c->dropped = 0;
  std::erase_if(c->rules, [&](const check_rule &r) {
    return gone(r.field) || (r.kind == rule_kind::same && gone(r.other));
  });
}

std::vector<uint16_t> skip_keys() {
  try {
    return lib.active.checks != nullptr ? lib.active.checks->skip
                                        : std::vector<uint16_t>{PAN_KEY_ESC};
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

bool skip_keys_given() { return lib.active.checks != nullptr && lib.active.checks->skip_given; }

void replace_skip_keys(const std::vector<uint16_t> &keys) {
  if (lib.active.checks == nullptr) return;
  try {
    lib.active.checks->skip = keys;
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

int covered_rule_error(int k, std::string_view rule) {
  // The rule names fields of the covered panel ("same NAME"): that panel is
  // the active one while it is read.
  struct covered_current {
    covered_current() { std::swap(lib.active, lib.stack_top->saved); }
    ~covered_current() { std::swap(lib.active, lib.stack_top->saved); }
    covered_current(const covered_current &) = delete;
    covered_current &operator=(const covered_current &) = delete;
  } current;
  check_rule r;
  return read_rule(k, rule, r);
}

void replace_rules(int k, const std::vector<std::string> &rules) {
  if (lib.active.checks == nullptr && rules.empty()) return;
  // Added at the end first (which makes the record when there was none),
  // then moved into the place of the field's first old rule.
  for (const std::string &text : rules) add_rule(parse_rule(k, text, text.c_str()));
  auto &all = lib.active.checks->rules;
  try {
    std::vector<check_rule> kept;
    bool placed = false;
    const std::size_t old_count = all.size() - rules.size();
    const auto added = all.end() - static_cast<long>(rules.size());
    for (std::size_t i = 0; i < old_count; ++i) {
      if (all[i].field != k) {
        kept.push_back(all[i]);
        continue;
      }
      if (!placed) kept.insert(kept.end(), added, all.end());
      placed = true;
    }
    if (!placed) kept.insert(kept.end(), added, all.end());
    all.swap(kept);
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

// ---- The message over the panel ------------------------------------------

void show_check_message(int k, const std::string &text) {
  panel_checks &c = checks_of_active();
  hide_check_message();
  const rect &a = lib.active.area;
  // The bottom row, unless a field there could be typed into: then a row
  // under the field (over it at the screen's foot).
  bool bottom_has_input = false;
  for (int col = a.left; col <= a.right && !bottom_has_input; ++col)
    bottom_has_input = get_char(a.bottom, col) != 0 &&
                       lib.active.table[field_at(a.bottom, col)].protected_ == 0;
  int row, left, width;
  if (!bottom_has_input) {
    row = a.bottom;
    left = a.left + 1 <= a.right ? a.left + 1 : a.left;
    width = a.right - left + 1;
  } else {
    const pos first = cursor_next({lib.active.table[k].row, lib.active.table[k].col});
    pos last = first;
    const int next = (k + 1) % lib.active.count;
    for (pos at = first; get_char(at) != 0 && !(at.row == lib.active.table[next].row &&
                                                 at.col == lib.active.table[next].col);
         at = cursor_next(at))
      last = at;
    row = last.row + 1 < screen_rows ? last.row + 1 : first.row - 1;
    if (row < 0) row = 0;
    left = first.col;
    width = screen_cols;
  }
  // Cut to the room there is: the panel's bottom row, or the screen's width.
  std::string line = " " + text + " ";
  if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
  if (bottom_has_input && left + static_cast<int>(line.size()) > screen_cols)
    left = screen_cols - static_cast<int>(line.size());
  // Reverse video of the panel's own colours.
  const uint8_t base = get_attr(lib.active.table[0].row, lib.active.table[0].col);
  const auto attr = static_cast<uint8_t>((base & 0x88) | ((base & 0x07) << 4) | ((base >> 4) & 0x07));
  try {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const int col = left + static_cast<int>(i);
      c.covered.push_back({static_cast<int16_t>(row), static_cast<int16_t>(col),
                           get_code(row, col), get_attr(row, col)});
      put_cell(row, col, static_cast<uint8_t>(line[i]), attr);
    }
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

void hide_check_message() {
  if (lib.active.checks == nullptr) return;
  auto &covered = lib.active.checks->covered;
  for (auto it = covered.rbegin(); it != covered.rend(); ++it)
    put_code_cell(it->row, it->col, it->ch, it->attr);
  covered.clear();
}

bool is_message_cell(const active_panel &p, int row, int col) {
  if (p.checks == nullptr) return false;
  for (const auto &c : p.checks->covered)
    if (c.row == row && c.col == col) return true;
  return false;
}

}  // namespace panel

using namespace panel;

extern "C" {

void pan_check(const char *name, int subscript, const char *rule) {
  require(name, "pan_check: name");
  require(rule, "pan_check: rule");
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  const int k = find_field(name, subscript);
  if (k < 0) pan_error(err_undefined_field, 0, name);
  add_rule(parse_rule(k, rule, rule));
}

void pan_check_clear(const char *name, int subscript) {
  require(name, "pan_check_clear: name");
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  const int k = find_field(name, subscript);
  if (k < 0) pan_error(err_undefined_field, 0, name);
  if (lib.active.checks == nullptr) return;
  auto &rules = lib.active.checks->rules;
  std::erase_if(rules, [k](const check_rule &r) { return r.field == k; });
}

void pan_skip_keys(const uint16_t *keys) {
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  panel_checks &c = checks_of_active();
  try {
    c.skip.clear();
    if (keys == nullptr) {
      c.skip.push_back(PAN_KEY_ESC);
      c.skip_given = false;
      return;
    }
    c.skip_given = true;
    for (const uint16_t *k = keys; *k != 0; ++k) c.skip.push_back(*k);
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

int pan_validate(void) {
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  check_failure f;
  if (run_checks(f) == 0) return 0;
  if (f.field < 0) {
    pan_field_name[0] = '\0';
    pan_field_sub = 0;
    return -1;
  }
  std::memcpy(pan_field_name, lib.active.table[f.field].name, sizeof pan_field_name);
  pan_field_name[8] = '\0';
  pan_field_sub = static_cast<int16_t>(field_subscript(f.field));
  return f.field + 1;
}

size_t pan_check_message(int index, char *buffer, size_t size) {
  if (buffer == nullptr && size > 0) pan_error(err_null_argument, 0, "pan_check_message: buffer");
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  std::string message;
  for (const check_failure &f : failed_checks(true))
    if (f.field == index) message = f.message;
  if (size > 0) copy_bounded(buffer, size, message.c_str());
  return message.size();
}

void pan_check_func(int (*func)(void)) {
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  if (func == nullptr && lib.active.checks == nullptr) return;
  checks_of_active().func = func;
}

}  // extern "C"
