// Field checks: the rules of check lines and pan_check (required, int,
// number, chars, length, oneof, match, same, message), the response keys
// that skip them, the characters a field refuses as they are typed, and the
// message shown over the panel when a check fails.
#include <locale.h>
#include <regex.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "panel/checks.h"
#include "panel/cp437.h"

namespace panel {

namespace {

// Bounds as written and as numbers; a bound past these is refused, since
// no field could hold such a number anyway.
constexpr long long int_limit = 999999999999999999LL;

bool is_blank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Just the space counts as blank, so a tab stays part of the text. The result is a view into the
// caller's characters and is empty when s holds nothing but blanks.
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
  // Empty when no word is left, which callers use as their end test. The word and the remaining s
  // both point into the original text, which has to outlive them.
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
  // Eighteen digits at most, leading zeros included, so that the multiplication below stays within
  // long long. A sign with nothing after it ends here as well.
  if (s.empty() || s.size() > 18) return false;
  long long v = 0;
  for (char c : s) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v > int_limit) return false;
  // out is written on success alone; after a refusal it keeps its old value.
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
  // ".5" and "-12.75" pass. "5." fails for its trailing point, and "." or "+" for having no digit
  // at all.
  if (digits == 0 || digits > 30 || (dots == 1 && body.back() == '.')) return false;
  // A view has no terminating NUL and strtold needs one, so the text is copied first.
  std::string text(s);
  out = std::strtold(text.c_str(), nullptr);
  return true;
}

// The regular expressions are those of the C locale whatever the program's
// own, so a pattern means the same everywhere.
struct c_locale_scope {
  // The two members are initialized in this order: the locale is made first, then installed for
  // the calling thread alone. If newlocale fails, nothing is switched and the destructor has
  // nothing to undo.
  locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  locale_t previous = c != static_cast<locale_t>(nullptr) ? uselocale(c) : nullptr;
  c_locale_scope() = default;
  ~c_locale_scope() {
    if (c == static_cast<locale_t>(nullptr)) return;
    // The previous locale comes back before c is freed, because a locale still in use by the
    // thread must not be freed.
    uselocale(previous);
    freelocale(c);
  }
  c_locale_scope(const c_locale_scope &) = delete;
  c_locale_scope &operator=(const c_locale_scope &) = delete;
};

struct regex_free {
  // Meant for a regex that compiled: regfree releases what regcomp allocated inside it, then the
  // structure itself goes. read_rule deletes the structure directly when regcomp failed.
  void operator()(regex_t *re) const {
    regfree(re);
    delete re;
  }
};

// Field k's text, first cell to last, as UTF-8 (a wide character once).
std::string field_text(int k) {
  std::string text;
  // The table gives the field's start cell, whose code is 0, so the text begins one cell later and
  // runs up to the next cell with code 0. The count of screen cells bounds the walk even if no
  // such cell is met.
  pos at = cursor_next({lib.active.table[k].row, lib.active.table[k].col});
  for (int n = 0; n < screen_rows * screen_cols && get_code(at) != 0; ++n, at = cursor_next(at))
    if (get_code(at) != wide_tail) append_utf8(text, get_code(at));
  return text;
}

// UTF-8 text as characters; false for broken UTF-8.
bool decode_all(std::string_view s, std::u32string &out) {
  out.clear();
  while (!s.empty()) {
    char32_t cp = 0;
    const int n = decode_utf8_char(s, cp);
    // On broken UTF-8, out still holds the characters decoded before the bad byte. chars_of clears
    // them; other callers drop the result.
    if (n == 0) return false;
    out += cp;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::u32string chars_of(std::string_view s) {
  std::u32string out;
  if (!decode_all(s, out)) out.clear();
  return out;
}

// The lengths can be compared first because fold_case turns one character into exactly one
// character. The lengths are in characters, so two texts of different byte length can still be
// equal.
bool same_without_case(std::string_view a, std::string_view b) {
  const std::u32string x = chars_of(a), y = chars_of(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (fold_case(x[i]) != fold_case(y[i])) return false;
  return true;
}

bool in_set(const std::vector<std::pair<char32_t, char32_t>> &set, char32_t c) {
  for (const auto &[lo, hi] : set)
    if (c >= lo && c <= hi) return true;
  return false;
}

// ---- Patterns over UTF-8 text --------------------------------------------

void append_byte_range(std::string &out, uint8_t lo, uint8_t hi) {
  // The bytes go in raw, without escaping. That works because they come from the UTF-8 forms of
  // non-ASCII characters, whose bytes are all 0x80 or above and so never ']', '^' or '-'.
  out += '[';
  out += static_cast<char>(lo);
  if (hi != lo) {
    out += '-';
    out += static_cast<char>(hi);
  }
  out += ']';
}

// The UTF-8 forms of the characters lo-hi, all of one length, as byte
// ranges, alternatives appended to out (each prefixed with '|').
void append_utf8_range(std::string &out, char32_t lo, char32_t hi) {
  char a[4], b[4];
  // The length of lo serves for hi too, as append_wide_range never passes a range that crosses a
  // length boundary.
  const int n = encode_utf8(lo, a);
  // Split until every byte position of the range runs over one interval.
  for (int i = 1; i < n; ++i) {
    // m covers the bits held in the last i bytes. If lo and hi differ above those bits, the low
    // bytes must run over their full interval, or the range is split. E9-142 becomes E9-FF,
    // 100-13F and 140-142, written as C3 [A9-BF], C4 [80-BF] and C5 [80-82].
    const char32_t m = (char32_t{1} << (6 * i)) - 1;
    if ((lo & ~m) != (hi & ~m)) {
      if ((lo & m) != 0) {
        // Cuts off the incomplete block at the start. The second half begins on a block boundary,
        // so the recursion comes to an end.
        append_utf8_range(out, lo, lo | m);
        append_utf8_range(out, (lo | m) + 1, hi);
        return;
      }
      if ((hi & m) != m) {
        append_utf8_range(out, lo, (hi & ~m) - 1);
        append_utf8_range(out, hi & ~m, hi);
        return;
      }
    }
  }
  encode_utf8(hi, b);
  out += '|';
  for (int i = 0; i < n; ++i) append_byte_range(out, static_cast<uint8_t>(a[i]), static_cast<uint8_t>(b[i]));
}

// Non-ASCII characters lo-hi (no surrogates inside) split by UTF-8 length.
void append_wide_range(std::string &out, char32_t lo, char32_t hi) {
  // Each end closes a stretch of one UTF-8 length, except that the three-byte stretch is cut in
  // three so that the surrogates D800-DFFF can be stepped over without being written.
  constexpr char32_t ends[] = {0x7FF, 0xD7FF, 0xDFFF, 0xFFFF, 0x10FFFF};
  for (char32_t end : ends) {
    if (lo > hi) return;
    if (lo > end) continue;
    const char32_t top = hi < end ? hi : end;
    if (end != 0xDFFF) append_utf8_range(out, lo, top);
    // Past hi this makes lo greater than hi, and the next round returns.
    lo = top + 1;
  }
}

// The classes are spelled out rather than taken from isalpha and its kin, whose answers depend on
// the program's locale. An unknown name gives false just like a character outside the class, so
// read_bracket asks known_class first.
bool ascii_class(std::string_view name, int c) {
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  const bool print = c >= 0x20 && c < 0x7F;
  if (name == "alpha") return upper || lower;
  if (name == "upper") return upper;
  if (name == "lower") return lower;
  if (name == "digit") return digit;
  if (name == "alnum") return upper || lower || digit;
  if (name == "xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  if (name == "space") return c == ' ' || (c >= 9 && c <= 13);
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "punct") return print && !upper && !lower && !digit && c != ' ';
  if (name == "print") return print;
  if (name == "graph") return print && c != ' ';
  if (name == "cntrl") return c < 0x20 || c == 0x7F;
  return false;
}

// Must name the same classes as ascii_class: a class missing here makes read_bracket refuse the
// whole pattern.
bool known_class(std::string_view name) {
  for (const char *n : {"alpha", "upper", "lower", "digit", "alnum", "xdigit", "space", "blank",
                        "punct", "print", "graph", "cntrl"})
    if (name == n) return true;
  return false;
}

// A bracket expression from p[i] (just after '['): the set it stands for,
// i moved past its ']'. Classes are the C locale's, ASCII only.
bool read_bracket(const std::u32string &p, std::size_t &i, std::array<bool, 128> &ascii,
                  std::vector<std::pair<char32_t, char32_t>> &wide, bool &negated) {
  negated = i < p.size() && p[i] == U'^';
  if (negated) ++i;
  // Splits a range at the ASCII border, since the two parts are written differently later. z-é
  // sets the flags from 'z' to 0x7F and adds the wide range 80-E9.
  auto add = [&](char32_t lo, char32_t hi) {
    for (char32_t c = lo; c <= hi && c < 0x80; ++c) ascii[c] = true;
    if (hi >= 0x80) wide.emplace_back(lo < 0x80 ? 0x80 : lo, hi);
  };
  // One element: a character, or [.c.] / [=c=] standing for c; -1 for a class.
  auto element = [&](char32_t &c) -> int {
    // "[." , "[=" and "[:" open a named element that runs to the same sign followed by ']'. The
    // result is 1 for a character in c, -1 for a class already added to ascii, and 0 for a
    // malformed element.
    if (p[i] == U'[' && i + 1 < p.size() && (p[i + 1] == U'.' || p[i + 1] == U'=' || p[i + 1] == U':')) {
      const char32_t kind = p[i + 1];
      std::size_t end = i + 2;
      while (end + 1 < p.size() && !(p[end] == kind && p[end + 1] == U']')) ++end;
      if (end + 1 >= p.size()) return 0;
      std::string name;
      for (std::size_t k = i + 2; k < end; ++k) append_utf8(name, p[k]);
      i = end + 2;
      if (kind == U':') {
        if (!known_class(name)) return 0;
        for (int x = 1; x < 0x80; ++x)
          if (ascii_class(name, x)) ascii[static_cast<std::size_t>(x)] = true;
        return -1;
      }
      std::u32string one = chars_of(name);
      // A name of several characters would be a collating element, which has no single code to put
      // in the set, so it is refused.
      if (one.size() != 1) return 0;
      c = one[0];
      return 1;
    }
    // A backslash gets no special treatment here: inside brackets it stands for itself, as in
    // POSIX expressions.
    c = p[i++];
    return 1;
  };
  bool first = true;
  for (;;) {
    if (i >= p.size()) return false;
    // A ']' right after '[' or '[^' is a member, not the end, so "[]a]" holds ']' and 'a'.
    if (p[i] == U']' && !first) {
      ++i;
      return true;
    }
    first = false;
    char32_t lo = 0;
    const int got = element(lo);
    if (got == 0) return false;
    // A class cannot begin a range. In "[[:digit:]-x]" the '-' is read next as an ordinary
    // character.
    if (got < 0) continue;
    // A '-' just before the closing ']' is no range sign, so "[a-]" holds 'a' and '-'.
    if (i + 1 < p.size() && p[i] == U'-' && p[i + 1] != U']') {
      ++i;
      char32_t hi = 0;
      // The upper end must be a single character no lower than lo. A class there, or a reversed
      // range such as z-a, makes the pattern invalid.
      if (element(hi) != 1 || hi < lo) return false;
      add(lo, hi);
    } else {
      add(lo, lo);
    }
  }
}

// The ASCII part of a set as a bracket expression of the C locale ("" when
// empty): ']' first, '^' not first, '-' last.
std::string ascii_bracket(const std::array<bool, 128> &set) {
  std::string body;
  if (set[']']) body += ']';
  for (int c = 1; c < 0x80; ++c)
    if (set[static_cast<std::size_t>(c)] && c != ']' && c != '^' && c != '-' && c != '[') body += static_cast<char>(c);
  // '[' is held back until after the other characters because "[.", "[=" or "[:" inside the
  // brackets would open a named element.
  if (set['[']) body += '[';
  if (set['^']) body += '^';
  if (set['-']) body += '-';
  if (body.empty()) return "";
  if (body == "^") return "\\^";
  return "[" + body + "]";
}

}  // namespace

// In the C locale the regex functions work byte by byte, so a character of several bytes is
// wrapped in a group of its own; "é+" becomes "(é)+" and the '+' repeats both bytes instead of the
// last. False means broken UTF-8 or a malformed bracket; other syntax errors are left for regcomp
// to find.
bool utf8_pattern(std::string_view pattern, std::string &out) {
  std::u32string p;
  if (!decode_all(pattern, p)) return false;
  out.clear();
  int groups = 0;             // groups in the pattern as written
  // The added groups shift the numbers of the written ones. In "é(a)\1" the é takes group 1 and
  // the written group becomes 2, so renumber[0] is 2 and the output is "(é)(a)\2".
  std::vector<int> renumber;  // the written group n is out's group renumber[n - 1]
  int made = 0;               // groups in out
  auto group = [&](const std::string &inner) {
    out += "(" + inner + ")";
    ++made;
  };
  for (std::size_t i = 0; i < p.size();) {
    const char32_t c = p[i];
    // A backslash at the very end has nothing to escape. It falls through to the plain ASCII
    // branch, and regcomp rejects it.
    if (c == U'\\' && i + 1 < p.size()) {
      const char32_t e = p[i + 1];
      i += 2;
      if (e >= U'1' && e <= U'9' && static_cast<int>(e - U'0') <= groups) {
        out += "\\" + std::to_string(renumber[e - U'1']);
      } else if (e < 0x80) {
        out += '\\';
        out += static_cast<char>(e);
      } else {
        std::string bytes;
        append_utf8(bytes, e);
        group(bytes);
      }
    } else if (c == U'[') {
      ++i;
      std::array<bool, 128> ascii{};
      std::vector<std::pair<char32_t, char32_t>> wide;
      bool negated = false;
      if (!read_bracket(p, i, ascii, wide, negated)) return false;
      if (negated) {
        for (bool &b : ascii) b = !b;
        // NUL would end the pattern string handed to regcomp, so the flip must not bring it into
        // the set.
        ascii[0] = false;
        // The sweep below needs the ranges in ascending order; overlapping ones are fine because
        // next never moves back. For [^é] it yields 80-E8 and EA-10FFFF.
        std::sort(wide.begin(), wide.end());
        std::vector<std::pair<char32_t, char32_t>> rest;
        char32_t next = 0x80;
        for (const auto &[lo, hi] : wide) {
          if (lo > next) rest.emplace_back(next, lo - 1);
          if (hi + 1 > next) next = hi + 1;
        }
        if (next <= 0x10FFFF) rest.emplace_back(next, 0x10FFFF);
        wide.swap(rest);
      }
      std::string alternatives = ascii_bracket(ascii);
      std::string more;
      for (const auto &[lo, hi] : wide) append_wide_range(more, lo, hi);
      // Every wide alternative starts with '|'. Without an ASCII bracket before it, the first one
      // would leave an empty alternative that matches no character at all.
      if (alternatives.empty() && !more.empty()) more.erase(0, 1);
      alternatives += more;
      // A set of nothing: a byte no value holds.
      if (alternatives.empty()) alternatives = "[^\x01-\xFF]";
      // The group keeps the '|' signs from splitting the rest of the pattern and lets a following
      // '*' or '{n}' apply to the whole set.
      group(alternatives);
    } else if (c == U'.') {
      ++i;
      // One byte that is not a continuation byte, then whatever continuation bytes follow: a whole
      // character of any length.
      group("[^\x80-\xBF][\x80-\xBF]*");
    } else if (c == U'(') {
      ++i;
      ++groups;
      // Groups are numbered by their opening parenthesis, so the number is taken here, before the
      // groups inside this one take theirs.
      renumber.push_back(++made);
      out += '(';
    } else if (c >= 0x80) {
      ++i;
      std::string bytes;
      append_utf8(bytes, c);
      group(bytes);
    } else {
      ++i;
      out += static_cast<char>(c);
    }
  }
  return true;
}

// Maps upper case to lower for comparison, independent of the locale. A character outside the
// listed ranges comes back unchanged, and the mapping is always one to one, which
// same_without_case relies on.
char32_t fold_case(char32_t c) {
  // D7 is the multiplication sign, which sits among the capitals of Latin-1 but has no lower case.
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // Latin Extended-A and B, Latin Extended Additional: pairs, upper first.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x1E00 && c <= 0x1E95) ||
      (c >= 0x1EA0 && c <= 0x1EFF) || (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
      (c >= 0x4D0 && c <= 0x52F))
    return c | 1;
  // In these ranges the capital is the odd code: 139 becomes 13A, and 13A stays. In the ranges
  // above the capital is even, so setting the low bit is enough there.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE))
    return (c & 1) != 0 ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x531 && c <= 0x556) return c + 0x30;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  return c;
}

namespace {

// A message line only replaces the text of a failure, so a field with nothing else has nothing to
// check.
bool has_rule(const check_rule &r) { return r.kind != rule_kind::message; }

// The record is made on first use, so a panel without checks keeps a null pointer, which the
// readers in this file test for. The final dereference relies on pan_error not returning.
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
  // Counts the fields sharing the name, this one included. A unique name is printed as it is, a
  // shared one as NAME_n, the form field_by_print_name reads back.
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
  // 0 means that no subscript was written; written ones start at 1.
  int subscript = 0;
  std::size_t cut = name.rfind('_');
  if (cut != std::string_view::npos) {
    long long n = 0;
    // parse_int accepts a sign, but NAME_+2 is not a valid form, so signs are refused separately.
    // Looking at the character after the underscore is in range because parse_int has already
    // failed on an empty suffix.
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
    // With fields A, B, B the name "B_2" gives index 2, and "A" and "A_1" both give 0. Plain "B"
    // is found here too but refused below as ambiguous.
    if (count == subscript || (subscript == 0 && count == 1)) found = k;
  }
  // A shared name must say which of its fields.
  if (subscript == 0 && count > 1) return -1;
  return found;
}

// Returns 0 or an error number instead of raising the error, so that covered_rule_error can merely
// test a rule. After a failure r may be partly filled and must not be used.
int read_rule(int field, std::string_view rule, check_rule &r) {
  r = check_rule{};
  r.field = field;
  std::string_view rest = rule;
  const std::string_view word = next_word(rest);
  const std::string_view arg = strip_blanks(rest);
  // The rule is kept as written, keyword included: panel_rules hands it back, and the chars
  // message quotes its characters from it.
  r.text = std::string(strip_blanks(rule));
  if (keyword_is(word, "required")) {
    r.kind = rule_kind::required;
    if (!arg.empty()) return err_bad_rule;
  } else if (keyword_is(word, "int") || keyword_is(word, "length")) {
    r.kind = keyword_is(word, "int") ? rule_kind::integer : rule_kind::length;
    std::string_view a = arg;
    const std::string_view lo = next_word(a), hi = next_word(a);
    // Exactly two bounds are needed; a third word is as wrong as a missing one.
    if (lo.empty() || hi.empty() || !strip_blanks(a).empty()) return err_bad_check_number;
    if (!parse_int(lo, r.lo) || !parse_int(hi, r.hi) || r.lo > r.hi) return err_bad_check_number;
    if (r.kind == rule_kind::length && r.lo < 0) return err_bad_check_number;
    // The text for messages is made from the number, so a bound written "+05" is shown as 5. The
    // number rule below keeps its bounds as written instead.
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
    std::u32string set;
    if (arg.empty() || !decode_all(arg, set)) return err_bad_rule;
    // a-z is a range; a '-' first or last stands for itself.
    for (std::size_t i = 0; i < set.size(); ++i) {
      // "0-9-" gives the range 0 to 9, and the last '-', with nothing after it, stands for itself.
      // A blank between other characters is an allowed character too, as arg was stripped at its
      // ends alone.
      if (i + 2 < set.size() && set[i + 1] == U'-') {
        if (set[i + 2] < set[i]) return err_bad_rule;
        r.allowed.emplace_back(set[i], set[i + 2]);
        i += 2;
      } else {
        r.allowed.emplace_back(set[i], set[i]);
      }
    }
  } else if (keyword_is(word, "oneof")) {
    r.kind = rule_kind::oneof;
    std::u32string all;
    // Decoded purely to refuse broken UTF-8; the choices are stored as UTF-8 text.
    if (!decode_all(arg, all)) return err_bad_rule;
    std::string_view a = arg;
    for (;;) {
      std::size_t comma = a.find(',');
      std::string_view item = strip_blanks(a.substr(0, comma));
      // Refuses an empty choice, which covers a missing list, a doubled comma and a comma at the
      // end.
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
      // Compiling has to happen under the same locale as the matching in failure_of. The block
      // ends the scope, and an early return restores the locale as well.
      c_locale_scope c;
      auto *compiled = new (std::nothrow) regex_t;
      if (compiled == nullptr) pan_error(err_memory, 0, "");
      std::string pattern;
      if (!utf8_pattern(arg, pattern) || regcomp(compiled, pattern.c_str(), REG_EXTENDED) != 0) {
        // The pattern never compiled, so there is nothing for regfree to release and the structure
        // is deleted directly.
        delete compiled;
        return err_bad_pattern;
      }
      re.reset(compiled);
    }
    // Rules are copied, for instance in replace_rules. The copies share one compiled pattern,
    // which is freed with the last of them.
    r.pattern = std::shared_ptr<regex_t>(re.release(), regex_free{});
  } else if (keyword_is(word, "same")) {
    r.kind = rule_kind::same;
    std::string_view a = arg;
    const std::string_view other = next_word(a);
    if (other.empty() || !strip_blanks(a).empty()) return err_bad_rule;
    // Stored as a table index, which checks_entry_inserted and checks_entry_removed keep in step
    // when the table changes.
    r.other = field_by_print_name(other);
    if (r.other < 0) return err_check_no_field;
  } else if (keyword_is(word, "message")) {
    r.kind = rule_kind::message;
    std::u32string text;
    if (arg.empty() || !decode_all(arg, text)) return err_bad_rule;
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
  // An allocation failure is turned into a library error here, because add_rule is also reached
  // through the C function pan_check.
  try {
    checks_of_active().rules.push_back(std::move(rule));
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

void add_check_line(std::string_view line, const char *detail) {
  std::string_view rest = line;
  next_word(rest);  // "check"
  const std::string_view name = next_word(rest);
  if (name.empty()) pan_error(err_bad_rule, 0, detail);
  const int k = field_by_print_name(name);
  if (k < 0) pan_error(err_check_no_field, 0, detail);
  add_rule(parse_rule(k, rest, detail));
}

void add_skip_line(const char *line) {
  std::string_view rest = line;
  next_word(rest);  // "skip"
  panel_checks &c = checks_of_active();
  // The first skip line replaces the list the record held; later skip lines of the same panel add
  // to it.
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
  // A panel without a record behaves as if its list held Esc alone, the same default that
  // skip_keys reports.
  if (lib.active.checks == nullptr) return key == PAN_KEY_ESC;
  for (uint16_t k : lib.active.checks->skip)
    if (k == key) return true;
  return false;
}

// Judges a single character, so just the rules that can be decided that way take part; length,
// match and the others wait for failed_checks. A space is accepted whatever the rules, and
// otherwise one refusing rule of the field is enough.
bool refuses_char(int k, char32_t ch) {
  if (lib.active.checks == nullptr || ch == U' ') return false;
  for (const check_rule &r : lib.active.checks->rules) {
    if (r.field != k) continue;
    switch (r.kind) {
      case rule_kind::integer:
      case rule_kind::number: {
        // '-' is accepted only if the lower bound is negative: "int 0 10" refuses it, "int -5 5"
        // takes it. Where the sign stands is left to the full check.
        bool ok = (ch >= U'0' && ch <= U'9') || ch == '+' ||
                  (ch == '-' && (r.kind == rule_kind::integer ? r.lo < 0 : r.dlo < 0)) ||
                  (ch == '.' && r.kind == rule_kind::number);
        if (!ok) return true;
        break;
      }
      case rule_kind::chars:
        if (!in_set(r.allowed, ch)) return true;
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
  // The caller has already removed trailing blanks, so a field of nothing but spaces arrives
  // empty.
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
  // An empty field passes all the remaining rules. "length 3 8" alone therefore allows it to be
  // left blank, and "required" has to be added to forbid that.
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
      // Counts characters, not bytes or screen cells, so a wide character is one. Leading blanks
      // count as well.
      const auto n = static_cast<long long>(chars_of(value).size());
      if (n > r.hi) return r.hi_text + " characters at most";
      if (n < r.lo) return "At least " + r.lo_text + " characters";
      return "";
    }
    case rule_kind::chars: {
      for (char32_t c : chars_of(value))
        if (!in_set(r.allowed, c)) {
          // The message shows the set as it was written, with the keyword taken off, not the
          // ranges made from it.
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
        // The list for the message is built along the way and thrown away as soon as a choice
        // fits.
        if (same_without_case(v, choice)) return "";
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

// Fields are taken in table order and give at most one failure each: the first rule that fails, in
// the order the rules were added. With all false the search stops at the first failing field.
std::vector<check_failure> failed_checks(bool all) {
  std::vector<check_failure> out;
  if (lib.active.checks == nullptr) return out;
  const panel_checks &c = *lib.active.checks;
  for (int k = 0; k < lib.active.count; ++k) {
    // own is gathered in a pass before the checking because a message line may stand before or
    // after the rules it speaks for. If a field has several, the last one counts.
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

// Returns 1 with failure filled in, or 0 with it left untouched. The program's own function runs
// after every rule has passed, so it can count on values that satisfy them.
int run_checks(check_failure &failure) {
  std::vector<check_failure> f = failed_checks(false);
  if (!f.empty()) {
    failure = f[0];
    return 1;
  }
  if (lib.active.checks != nullptr && lib.active.checks->func != nullptr) {
    // The function is free to call the library. If it returns with another panel active, the field
    // numbers would refer to the wrong table, so that is reported as an error.
    const uint32_t id = lib.active.id;
    const int result = lib.active.checks->func();
    if (lib.active.id != id) pan_error(err_not_active, 0, "pan_check_func");
    if (result != 0) {
      // The function counts fields from 1, the record from 0. With five fields, 3 gives index 2,
      // while 9 or -1 gives -1, a failure tied to no field.
      failure = {result >= 1 && result <= lib.active.count ? result - 1 : -1, ""};
      return 1;
    }
  }
  return 0;
}

void free_checks(panel_checks *checks) { delete checks; }

// k is the index of the new entry. Rules for the field that was at k, and for those after it, move
// up by one; earlier ones stay.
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
  // Rules that check field k or compare with it go first. If the renumbering came before, the
  // rules of field k + 1 would be taken for those of k and lost.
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
    // A "same" rule is handed out as the index of its other field with no text, since the name
    // written in it may stop fitting when names are changed or become shared.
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
  // The count of dropped rules starts afresh, so rules_dropped then reports just what later
  // removals take away.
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
    // The swap puts the covered panel in place of the active one, and the destructor swaps back on
    // every way out, an exception included. There has to be a panel on the stack, as stack_top is
    // used untested.
    covered_current() { std::swap(lib.active, lib.stack_top->saved); }
    ~covered_current() { std::swap(lib.active, lib.stack_top->saved); }
    covered_current(const covered_current &) = delete;
    covered_current &operator=(const covered_current &) = delete;
  } current;
  // The rule that is read is thrown away; only the error number matters.
  check_rule r;
  return read_rule(k, rule, r);
}

void replace_rules(int k, const std::vector<std::string> &rules) {
  if (lib.active.checks == nullptr && rules.empty()) return;
  // Added at the end first (which makes the record when there was none),
  // then moved into the place of the field's first old rule.
  for (const std::string &text : rules) add_rule(parse_rule(k, text, text.c_str()));
  // The record exists by now: either it was there before, or adding at least one rule has made it.
  auto &all = lib.active.checks->rules;
  try {
    std::vector<check_rule> kept;
    bool placed = false;
    // The new rules are the last rules.size() entries. With old rules A1, K1, B1, K2 and the new
    // N1 for field k, the loop keeps A1, N1, B1. An empty list simply removes the field's rules.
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
    // The field had no rule before, so its new ones stay at the end.
    if (!placed) kept.insert(kept.end(), added, all.end());
    // The real list changes only at this point, so running out of memory while kept is built
    // leaves it whole.
    all.swap(kept);
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

// ---- The message over the panel ------------------------------------------

void show_check_message(int k, const std::string &text) {
  panel_checks &c = checks_of_active();
  // An earlier message is taken down first. Otherwise its cells would be saved as if they belonged
  // to the panel and brought back later.
  hide_check_message();
  const rect &a = lib.active.area;
  // The bottom row, unless a field there could be typed into: then a row
  // under the field (over it at the screen's foot).
  bool bottom_has_input = false;
  // Start cells have no character and are not counted; any other cell of an unprotected field on
  // the bottom row rules the row out.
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
    // The walk ends at the start cell of the following field, which for the last field is the
    // first in the table.
    const int next = (k + 1) % lib.active.count;
    for (pos at = first; get_char(at) != 0 && !(at.row == lib.active.table[next].row &&
                                                 at.col == lib.active.table[next].col);
         at = cursor_next(at))
      last = at;
    // The row under the field's last cell, or the one above its first cell when the field ends on
    // the last screen row. A field reaching over the full height leaves neither, and the message
    // then goes on row 0.
    row = last.row + 1 < screen_rows ? last.row + 1 : first.row - 1;
    if (row < 0) row = 0;
    left = first.col;
    width = screen_cols;
  }
  // Cut to the room there is: the panel's bottom row, or the screen's width;
  // a wide character takes two cells.
  std::u32string line = U" " + chars_of(text) + U" ";
  int cells = 0;
  std::size_t fit = 0;
  // Counts whole characters, so a wide one that would fit by half is left out entirely.
  for (; fit < line.size() && cells + cells_of(line[fit]) <= width; ++fit) cells += cells_of(line[fit]);
  line.resize(fit);
  // Near the right edge the message moves left until it fits. cells is at most the screen width
  // here, so left does not become negative.
  if (bottom_has_input && left + cells > screen_cols) left = screen_cols - cells;
  // Reverse video of the panel's own colours.
  const uint8_t base = get_attr(lib.active.table[0].row, lib.active.table[0].col);
  // Swaps the three foreground bits with the three background bits and leaves the two high bits,
  // 0x88, where they are: 0x1F becomes 0x79.
  const auto attr = static_cast<uint8_t>((base & 0x88) | ((base & 0x07) << 4) | ((base >> 4) & 0x07));
  try {
    int col = left;
    for (char32_t ch : line)
      for (int half = 0; half < cells_of(ch); ++half, ++col) {
        // The old cell is saved before it is overwritten, so if the list cannot grow, everything
        // changed so far can still be restored.
        c.covered.push_back({static_cast<int16_t>(row), static_cast<int16_t>(col),
                             get_code(row, col), get_attr(row, col)});
        put_code_cell(row, col, half == 0 ? ch : wide_tail, attr);
      }
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

void hide_check_message() {
  if (lib.active.checks == nullptr) return;
  auto &covered = lib.active.checks->covered;
  // Cells are put back in the reverse of the order they were covered in. Emptying the list
  // afterwards makes a second call harmless.
  for (auto it = covered.rbegin(); it != covered.rend(); ++it)
    put_code_cell(it->row, it->col, it->ch, it->attr);
  covered.clear();
}

bool check_message_area(rect &area) {
  // False leaves area untouched, so the caller has to look at the result first.
  if (lib.active.checks == nullptr || lib.active.checks->covered.empty()) return false;
  const auto &covered = lib.active.checks->covered;
  area = {covered[0].row, covered[0].col, covered[0].row, covered[0].col};
  for (const covered_cell &c : covered) {
    area.top = std::min(area.top, c.row);
    area.left = std::min(area.left, c.col);
    area.bottom = std::max(area.bottom, c.row);
    area.right = std::max(area.right, c.col);
  }
  return true;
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
  // A rule is text like a field's value: code page 437 unless UTF-8 is chosen.
  const std::string text = lib.text_utf8 ? std::string(rule) : utf8_from_cp437(rule);
  // The rule is passed on in the caller's own encoding as the detail for errors, not in its
  // converted form.
  add_rule(parse_rule(k, text, rule));
}

void pan_check_clear(const char *name, int subscript) {
  require(name, "pan_check_clear: name");
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  const int k = find_field(name, subscript);
  if (k < 0) pan_error(err_undefined_field, 0, name);
  if (lib.active.checks == nullptr) return;
  auto &rules = lib.active.checks->rules;
  // Takes away the field's message line along with its checks. A "same" rule of another field that
  // compares with this one stays.
  std::erase_if(rules, [k](const check_rule &r) { return r.field == k; });
}

void pan_skip_keys(const uint16_t *keys) {
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  panel_checks &c = checks_of_active();
  try {
    c.skip.clear();
    // Null brings back the default, Esc alone, and marks the list as not given. An array holding
    // just the closing 0 is different: then no key skips the checks.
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
  // The program's function failed without naming a field, so the name and subscript are cleared
  // rather than left from an earlier call.
  if (f.field < 0) {
    pan_field_name[0] = '\0';
    pan_field_sub = 0;
    return -1;
  }
  std::memcpy(pan_field_name, lib.active.table[f.field].name, sizeof pan_field_name);
  pan_field_name[8] = '\0';
  pan_field_sub = static_cast<int16_t>(field_subscript(f.field));
  // Counted from 1, because 0 already means that everything passed.
  return f.field + 1;
}

size_t pan_check_message(int index, char *buffer, size_t size) {
  if (buffer == nullptr && size > 0) pan_error(err_null_argument, 0, "pan_check_message: buffer");
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  std::string message;
  // All failures are gathered because index may be any field, not just the first to fail. It
  // counts from 0, one less than the result of pan_validate. A failure reported by the program's
  // own function has no text here.
  for (const check_failure &f : failed_checks(true))
    if (f.field == index) message = f.message;
  if (!lib.text_utf8) message = cp437_from_utf8(message);
  if (size > 0) copy_bounded(buffer, size, message.c_str());
  // The length of the whole message without its NUL, even if the buffer was shorter. A call with
  // size 0, where a null buffer is allowed, just asks for this length; 0 means the field has no
  // failure.
  return message.size();
}

void pan_check_func(int (*func)(void)) {
  if (lib.depth == 0 || lib.active.table == nullptr) pan_error(err_not_active, 0, "");
  // Removing a function that was never set does not create a record just to hold a null pointer.
  if (func == nullptr && lib.active.checks == nullptr) return;
  checks_of_active().func = func;
}

}  // extern "C"
