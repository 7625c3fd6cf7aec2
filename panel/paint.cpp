// The terminal output encoder: cell changes become cursor moves, SGR changes
// and UTF-8 glyphs. The pen is kept from one paint to the next, so typing
// into a field costs the character alone.
#include "panel/paint.h"

#include "panel/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace panel {

namespace {

std::size_t utf8_size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Whether the first cols cells of two rows are the same, byte for byte: most
// rows of a refresh are, and one memcmp costs less than a cell's same_look.
bool same_row(const screen_cell *a, const screen_cell *b, int cols) {
  return std::memcmp(a, b, static_cast<std::size_t>(cols) * sizeof *a) == 0;
}

// The parameters of a plain "ESC [ params m" string, so several can share
// one sequence. sgr0 may carry a character set reset (ESC ( B, SI) that
// only matters to programs that switch sets, which this one never does.
std::optional<std::string_view> sgr_params(std::string_view s, bool reset) {
  if (reset) {
    if (s.starts_with("\033(B")) s.remove_prefix(3);
    if (s.ends_with('\017')) s.remove_suffix(1);
  }
  if (s.size() < 3 || !s.starts_with("\033[") || !s.ends_with('m')) return std::nullopt;
  std::string_view p = s.substr(2, s.size() - 3);
  for (char c : p)
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
  if (reset && p.empty()) return std::string_view("0");
  return p;
}

// What an erased cell shows after erasing with pen p.
screen_cell erased(const term_caps &caps, const pen &p) {
  screen_cell e;
  if (caps.bce) e.look.bg = p.bg;
  return e;
}

// Whether a blank may be drawn by erasing.
bool erasable(const term_caps &caps, const screen_cell &w) {
  return plain_blank(w) && loose_foreground(w.look) && (caps.bce || w.look.bg < 0);
}

bool plain_pen(const pen &p) { return !p.underline && !p.reverse && !p.blink; }

// The pen to draw blank w in from pen current: only what shows changes.
pen blank_pen(const pen &current, const screen_cell &w) {
  if (!plain_blank(w) || !plain_pen(current) || !loose_foreground(w.look) ||
      !loose_foreground(current))
    return w.look;
  pen p = current;
  p.bg = w.look.bg;
  return p;
}

}  // namespace

// Turning an attribute off takes a reset, terminfo having no general way back.
void set_pen(const term_caps &caps, pen &current, const pen &want, std::string &out) {
  if (current == want) return;
  bool reset = (current.bold && !want.bold) || (current.underline && !want.underline) ||
               (current.reverse && !want.reverse) || (current.blink && !want.blink) ||
               (want.fg < 0 && current.fg >= 0) || (want.bg < 0 && current.bg >= 0);
  pen from = reset ? pen{} : current;
  const std::string *parts[8];
  int n = 0;
  if (reset) parts[n++] = &caps.sgr0;
  if (want.bold && !from.bold) parts[n++] = &caps.bold;
  if (want.underline && !from.underline) parts[n++] = &caps.underline;
  if (want.reverse && !from.reverse) parts[n++] = &caps.reverse;
  if (want.blink && !from.blink) parts[n++] = &caps.blink;
  if (want.fg >= 0 && want.fg != from.fg)
    parts[n++] = &caps.fg[static_cast<std::size_t>(want.fg & 15)];
  if (want.bg >= 0 && want.bg != from.bg)
    parts[n++] = &caps.bg[static_cast<std::size_t>(want.bg & 7)];
  // Each part taken apart once.
  std::string_view params[8];
  bool merge = n > 1;
  for (int i = 0; i < n && merge; ++i) {
    const auto p = sgr_params(*parts[i], parts[i] == &caps.sgr0);
    merge = p.has_value();
    if (merge) params[i] = *p;
  }
  if (merge) {
    out += "\033[";
    for (int i = 0; i < n; ++i) {
      if (i > 0) out.push_back(';');
      out += params[i];
    }
    out.push_back('m');
  } else {
    for (int i = 0; i < n; ++i) out += *parts[i];
  }
  current = want;
}

namespace {

// Whether the cells from col to end (exclusive) of a row can be written
// again as they are with the current pen, which moves the cursor over them,
// in fewer bytes than limit; their bytes in cost.
bool rewritable(const paint_state &s, int row, int col, int end, std::size_t limit,
                std::size_t &cost) {
  cost = 0;
  // Every glyph is a byte at least.
  if (static_cast<std::size_t>(end - col) >= limit) return false;
  for (int c = col; c < end; ++c) {
    const screen_cell &cell = s.shown[static_cast<std::size_t>(row * paint_cols + c)];
    // Half a wide glyph cannot be written again alone.
    if (cell.glyph == covered_glyph || cell.glyph >= 0x1100) return false;
    if (!same_look(cell, {cell.glyph, s.current})) return false;
    cost += utf8_size(cell.glyph);
    if (cost >= limit) return false;
  }
  return true;
}

// The cells rewritten now carry the current pen, as the terminal has them.
void rewrite(paint_state &s, int row, int col, int end, std::string &out) {
  for (int c = col; c < end; ++c) {
    screen_cell &cell = s.shown[static_cast<std::size_t>(row * paint_cols + c)];
    append_utf8(out, cell.glyph);
    cell.look = s.current;
  }
}

constexpr std::size_t impossible = ~std::size_t{0};

// A glyph no cell wants: the cell is drawn again whatever it should show.
constexpr char32_t unknown_glyph = 0xFFFFFFFF;

// The length of what f gives for n, formatted only where len does not know.
std::size_t size_of(const number_length &len, const std::function<std::string(int)> &f, int n) {
  return len.count != 0 ? len(n) : f(n).size();
}

// The cheapest way along a row from column from to col, in bytes; sent to
// out when given. hpa is the length of the terminal's string to column col
// (0 when it has none), the same for every way the caller weighs. Only the
// way sent is formatted.
std::size_t along_row(const term_caps &caps, paint_state &s, int row, int from, int col,
                      std::size_t hpa, std::string *out) {
  if (from == col) return 0;
  enum class way { column, one, forward, back } best = way::column;
  std::size_t cost = impossible;
  auto consider = [&](way w, std::size_t size) {
    if (size == 0 || size >= cost) return;
    cost = size;
    best = w;
  };
  int gap = col - from;
  consider(way::column, hpa);
  if (gap == 1) consider(way::one, caps.cuf1.size());
  if (gap > 0 && caps.cuf) consider(way::forward, size_of(caps.cuf_length, caps.cuf, gap));
  if (gap < 0 && !caps.cub1.empty() && static_cast<std::size_t>(-gap) * caps.cub1.size() < cost)
    consider(way::back, static_cast<std::size_t>(-gap) * caps.cub1.size());
  std::size_t bytes = 0;
  bool text = false;
  if (gap > 0 && rewritable(s, row, from, col, cost, bytes)) {
    cost = bytes;
    text = true;
  }
  if (out != nullptr && cost != impossible) {
    if (text) {
      rewrite(s, row, from, col, *out);
    } else {
      switch (best) {
        case way::column:
          *out += caps.hpa(col + caps.left);
          break;
        case way::one:
          *out += caps.cuf1;
          break;
        case way::forward:
          *out += caps.cuf(gap);
          break;
        case way::back:
          for (int i = 0; i < -gap; ++i) *out += caps.cub1;
          break;
      }
    }
  }
  return cost;
}

void move_far(const term_caps &caps, paint_state &s, int row, int col, std::string &out);

// Moves the cursor the cheapest way the terminal offers. With glyph_follows
// a cursor waiting to wrap at the end of the row above is where it should
// be: the glyph itself wraps.
void move_to(const term_caps &caps, paint_state &s, int row, int col, bool glyph_follows,
             std::string &out) {
  if (s.wrap_pending) {
    if (glyph_follows && row == s.row + 1 && col == 0 && caps.left == 0) {
      s.wrap_pending = false;
      s.row = row;
      s.col = 0;
      return;
    }
  } else if (s.row == row && s.col == col) {
    return;  // the common case, a glyph after a glyph: cheap to inline
  }
  move_far(caps, s, row, col, out);
}

// move_to's search, for a cursor that has to move.
void move_far(const term_caps &caps, paint_state &s, int row, int col, std::string &out) {
  enum class how { cup, along, cr, cr_down, down } choice = how::cup;
  std::size_t cost = caps.cup_length.count != 0
                         ? caps.cup_length(row + caps.top, col + caps.left)
                         : caps.cup(row + caps.top, col + caps.left).size();
  const std::size_t hpa = caps.hpa ? size_of(caps.hpa_length, caps.hpa, col + caps.left) : 0;
  auto consider = [&](how h, std::size_t prefix, std::size_t rest) {
    if (rest == impossible || prefix + rest >= cost) return;
    cost = prefix + rest;
    choice = h;
  };
  if (s.row == row && s.col >= 0 && !s.wrap_pending)
    consider(how::along, 0, along_row(caps, s, row, s.col, col, hpa, nullptr));
  // A carriage return reaches the area's first column only where that is
  // the terminal's.
  const bool cr_usable = !caps.cr.empty() && caps.left == 0;
  if (cr_usable && s.row == row)
    consider(how::cr, caps.cr.size(), along_row(caps, s, row, 0, col, hpa, nullptr));
  if (cr_usable && !caps.cud1.empty() && s.row >= 0 && row == s.row + 1)
    consider(how::cr_down, caps.cr.size() + caps.cud1.size(),
             along_row(caps, s, row, 0, col, hpa, nullptr));
  // Down keeps the column: a field's end to the next row's field below it.
  if (!caps.cud1.empty() && s.row >= 0 && row == s.row + 1 && s.col >= 0 && !s.wrap_pending)
    consider(how::down, caps.cud1.size(), along_row(caps, s, row, s.col, col, hpa, nullptr));
  switch (choice) {
    case how::cup:
      out += caps.cup(row + caps.top, col + caps.left);
      break;
    case how::along:
      along_row(caps, s, row, s.col, col, hpa, &out);
      break;
    case how::cr:
      out += caps.cr;
      along_row(caps, s, row, 0, col, hpa, &out);
      break;
    case how::cr_down:
      out += caps.cr;
      out += caps.cud1;
      along_row(caps, s, row, 0, col, hpa, &out);
      break;
    case how::down:
      out += caps.cud1;
      along_row(caps, s, row, s.col, col, hpa, &out);
      break;
  }
  s.wrap_pending = false;
  s.row = row;
  s.col = col;
}

}  // namespace

namespace {

// What a terminfo string's % sequence at p (just past the %) is made of, as
// format_cap knows them: its length after the %, 0 for one it does not know.
int sequence_length(const char *p) {
  switch (*p) {
    case '%': case 'i': case 'd': case '?': case 't': case 'e': case ';':
    case '+': case '-': case '*': case '/': case 'm': case '&': case '|': case '^':
    case '=': case '<': case '>': case 'A': case 'O': case '!': case '~':
      return 1;
    case 'p':
      return p[1] == '1' || p[1] == '2' ? 2 : 0;
    case '{': {
      int n = 1;
      while (p[n] >= '0' && p[n] <= '9' && n < 10) ++n;
      return n > 1 && p[n] == '}' ? n + 1 : 0;
    }
    default:
      return 0;
  }
}

// From p on, past the %; that closes the current %? (or, with at_else, the
// %e of its current branch, whichever comes first), as tparm skips a branch
// not taken.
const char *skip_branch(const char *p, bool at_else) {
  int level = 0;
  for (; *p != '\0'; ++p) {
    if (*p != '%') continue;
    const char k = *++p;
    if (k == '?') {
      ++level;
    } else if (k == ';') {
      if (level-- == 0) return p + 1;
    } else if (k == 'e' && level == 0 && at_else) {
      return p + 1;
    }
    p += sequence_length(p) - 1;  // the known sequences only, checked before
  }
  return p;
}

}  // namespace

bool format_cap(const char *cap, int p1, int p2, std::string &out) {
  out.clear();
  if (cap == nullptr) return false;
  for (const char *p = cap; *p != '\0'; ++p) {
    if (*p == '$') return false;  // perhaps padding
    if (*p != '%') continue;
    const int n = sequence_length(p + 1);
    if (n == 0) return false;
    p += n;
  }
  // Formatted in place and handed over at once; anything longer is tiparm's.
  char text[128];
  std::size_t size = 0;
  int params[2] = {p1, p2};
  int stack[20];
  int depth = 0;
  bool overflow = false;  // deeper than tparm's stack: its business
  auto push = [&](int v) {
    if (depth < 20)
      stack[depth++] = v;
    else
      overflow = true;
  };
  auto pop = [&] { return depth > 0 ? stack[--depth] : 0; };  // empty gives 0, as in tparm
  auto binary = [&](auto op) {
    const int y = pop(), x = pop();
    push(op(x, y));
  };
  for (const char *p = cap; *p != '\0'; ++p) {
    if (*p != '%') {
      if (size == sizeof text) return false;
      text[size++] = *p;
      continue;
    }
    switch (*++p) {
      case '%':
        if (size == sizeof text) return false;
        text[size++] = '%';
        break;
      case 'i': ++params[0]; ++params[1]; break;
      case 'p': push(params[*++p - '1']); break;
      case '{': {
        int v = 0;
        while (*++p != '}') v = v * 10 + (*p - '0');
        push(v);
        break;
      }
      case 'd': {
        const auto [end, failed] = std::to_chars(text + size, text + sizeof text, pop());
        if (failed != std::errc{}) return false;
        size = static_cast<std::size_t>(end - text);
        break;
      }
      case '+': binary([](int x, int y) { return x + y; }); break;
      case '-': binary([](int x, int y) { return x - y; }); break;
      case '*': binary([](int x, int y) { return x * y; }); break;
      case '/': binary([](int x, int y) { return y != 0 ? x / y : 0; }); break;
      case 'm': binary([](int x, int y) { return y != 0 ? x % y : 0; }); break;
      case '&': binary([](int x, int y) { return x & y; }); break;
      case '|': binary([](int x, int y) { return x | y; }); break;
      case '^': binary([](int x, int y) { return x ^ y; }); break;
      case '=': binary([](int x, int y) { return x == y ? 1 : 0; }); break;
      case '<': binary([](int x, int y) { return x < y ? 1 : 0; }); break;
      case '>': binary([](int x, int y) { return x > y ? 1 : 0; }); break;
      case 'A': binary([](int x, int y) { return x != 0 && y != 0 ? 1 : 0; }); break;
      case 'O': binary([](int x, int y) { return x != 0 || y != 0 ? 1 : 0; }); break;
      case '!': push(pop() == 0 ? 1 : 0); break;
      case '~': push(~pop()); break;
      case 't':
        if (pop() == 0) p = skip_branch(p + 1, true) - 1;
        break;
      case 'e': p = skip_branch(p + 1, false) - 1; break;
      default: break;  // %? and %; mark the branches alone
    }
  }
  if (overflow) return false;
  out.assign(text, size);
  return true;
}

number_form number_form::of(const char *cap, int count) {
  number_form f;
  if (cap == nullptr || count < 1 || count > 2) return f;
  const char *p = cap;
  // Text up to the next %, which must start want; false when it does not.
  auto text_then = [&](std::string &into, std::string_view want) {
    const char *start = p;
    while (*p != '\0' && *p != '%' && *p != '$') ++p;
    into.assign(start, static_cast<std::size_t>(p - start));
    if (want.empty()) return *p == '\0';
    if (std::string_view(p).substr(0, want.size()) != want) return false;
    p += want.size();
    return true;
  };
  std::string ignored;
  if (!text_then(f.head, "%")) return f;
  --p;  // back on the %: %i or %p1%d comes next
  if (std::string_view(p).starts_with("%i")) {
    f.add_one = true;
    p += 2;
    if (!text_then(ignored, "%p1%d") || !ignored.empty()) return f;
  } else if (!text_then(ignored, "%p1%d")) {
    return f;
  }
  if (count == 2 && !text_then(f.middle, "%p2%d")) return f;
  if (!text_then(f.tail, "")) return f;
  f.count = count;
  return f;
}

std::string number_form::operator()(int p1, int p2) const {
  char digits[16];
  std::string out = head;
  out.append(digits, static_cast<std::size_t>(
                         std::to_chars(digits, digits + sizeof digits, p1 + (add_one ? 1 : 0)).ptr -
                         digits));
  if (count == 2) {
    out += middle;
    out.append(digits,
               static_cast<std::size_t>(
                   std::to_chars(digits, digits + sizeof digits, p2 + (add_one ? 1 : 0)).ptr - digits));
  }
  out += tail;
  return out;
}

bool format_plain_cap(const char *cap, int p1, int p2, std::string &out) {
  if (cap == nullptr) return false;
  for (const char *p = cap; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    const bool plain = *p == '%' || *p == 'i' || (*p == 'p' && (p[1] == '1' || p[1] == '2') &&
                                                  p[2] == '%' && p[3] == 'd');
    if (!plain) return false;
    if (*p == 'p') p += 3;
  }
  return format_cap(cap, p1, p2, out);
}

term_caps ansi_caps(int rows, int cols) {
  term_caps c;
  c.sgr0 = "\033[m";
  c.bold = "\033[1m";
  c.underline = "\033[4m";
  c.reverse = "\033[7m";
  c.blink = "\033[5m";
  for (int i = 0; i < 16; ++i)
    c.fg[static_cast<std::size_t>(i)] = "\033[" + std::to_string(i < 8 ? 30 + i : 82 + i) + "m";
  for (int i = 0; i < 8; ++i)
    c.bg[static_cast<std::size_t>(i)] = "\033[" + std::to_string(40 + i) + "m";
  c.clear = "\033[H\033[J";
  c.cr = "\r";
  c.cuf1 = "\033[C";
  c.cub1 = "\b";
  c.cud1 = "\n";
  c.cup = [](int r, int col) {
    return "\033[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H";
  };
  c.hpa = [](int col) { return "\033[" + std::to_string(col + 1) + "G"; };
  c.cuf = [](int n) { return "\033[" + std::to_string(n) + "C"; };
  c.ech = [](int n) { return "\033[" + std::to_string(n) + "X"; };
  c.cup_length = {4, true, 2};
  c.hpa_length = {3, true, 1};
  c.cuf_length = c.ech_length = {3, false, 1};
  c.el = "\033[K";
  c.scroll_up = [](int n) { return "\033[" + std::to_string(n) + "S"; };
  c.scroll_down = [](int n) { return "\033[" + std::to_string(n) + "T"; };
  c.rows = rows;
  c.cols = cols;
  return c;
}

namespace {

// One pass over the wanted screen: how many cells differ from what it
// shows, the pen the screen is best cleared with (the commonest of the
// blanks that erasing can draw) and how many cells the cleared screen would
// show right. The clear is only for an area that is the whole terminal, or
// it would colour cells outside it.
struct survey {
  int differ = 0;
  pen base{};
  int right_after_clear = 0;
};

survey survey_screen(const term_caps &caps, const paint_state &s, const screen_cell *want, int rows,
                     int cols) {
  survey v;
  const bool whole = rows >= caps.rows && cols >= caps.cols;
  if (s.valid) {
    for (int r = 0; r < rows; ++r) {
      const screen_cell *w = want + r * paint_cols, *shown = s.shown.data() + r * paint_cols;
      if (same_row(shown, w, cols)) continue;
      for (int c = 0; c < cols; ++c)
        if (!same_look(shown[c], w[c])) ++v.differ;
    }
    // The clear and its pen count as 16 cells: fewer changes never pay for it.
    if (v.differ <= 16) return v;
  }
  if (!whole) return v;
  struct tally {
    pen p;
    int n;
  };
  tally seen[8];
  int kinds = 0, last = -1;  // neighbours mostly share their look
  // n cells alike w, counted as n visits of w would count them.
  auto count = [&](const screen_cell &w, int n) {
    if (last >= 0 && w.glyph == U' ' && w.look == seen[last].p) {
      seen[last].n += n;
      return;
    }
    if (!erasable(caps, w)) return;
    int k = 0;
    while (k < kinds && seen[k].p != w.look) ++k;
    if (k == kinds) {
      if (kinds == 8) return;  // uncounted: the clear is only weighed low
      seen[kinds++] = {w.look, 0};
    }
    seen[k].n += n;
    last = k;
  };
  for (int r = 0; r < rows; ++r) {
    const screen_cell *row = want + r * paint_cols;
    // A row of one cell throughout (each the same as the one after it).
    if (cols > 1 && same_row(row + 1, row, cols - 1)) {
      count(row[0], cols);
      continue;
    }
    // Runs of one cell, as blanks and frames mostly come, counted at once.
    for (int c = 0; c < cols;) {
      int end = c + 1;
      while (end < cols && row[end] == row[c]) ++end;
      count(row[c], end - c);
      c = end;
    }
  }
  for (int k = 0, most = 0; k < kinds; ++k)
    if (seen[k].n > most) v.base = seen[k].p, most = seen[k].n;
  // Every erasable blank the cleared screen shows alike is one of these.
  const screen_cell blank = erased(caps, v.base);
  for (int k = 0; k < kinds; ++k)
    if (same_look(blank, {U' ', seen[k].p})) v.right_after_clear += seen[k].n;
  return v;
}

// Erases the blanks of a row that differ from want from column c on, when
// that is cheaper than writing them; the column after them, or c when they
// are left to be written.
int erase_run(const term_caps &caps, paint_state &s, const screen_cell *want, int r, int c,
              int cols, std::string &out) {
  const screen_cell &w = want[r * paint_cols + c];
  if (!erasable(caps, w)) return c;
  auto shown = [&](int k) -> screen_cell & {
    return s.shown[static_cast<std::size_t>(r * paint_cols + k)];
  };
  int end = c + 1, changed_end = c + 1;
  for (; end < cols && same_look(want[r * paint_cols + end], w); ++end)
    if (!same_look(shown(end), want[r * paint_cols + end])) changed_end = end + 1;
  const int n = changed_end - c;
  const bool to_end = end == cols && caps.left + cols >= caps.cols && !caps.el.empty();
  // One blank costs a byte: no erase is shorter.
  if (n == 1 && !to_end) return c;
  const std::size_t ech = caps.ech ? size_of(caps.ech_length, caps.ech, n) : 0;
  // The erase alone costs as much as writing the blanks (most runs are
  // short): no need to weigh the way past them.
  if ((ech == 0 || ech >= static_cast<std::size_t>(n)) &&
      (!to_end || caps.el.size() >= static_cast<std::size_t>(n)))
    return c;
  // Erasing leaves the cursor where it was: moving on past the blanks costs.
  std::size_t skip = static_cast<std::size_t>(n);
  if (caps.cuf) skip = std::min(skip, size_of(caps.cuf_length, caps.cuf, n));
  if (caps.hpa) skip = std::min(skip, size_of(caps.hpa_length, caps.hpa, changed_end + caps.left));
  std::size_t el_cost = to_end ? caps.el.size() + skip : impossible;
  std::size_t ech_cost = ech == 0 ? impossible : ech + skip;
  if (std::min(el_cost, ech_cost) >= static_cast<std::size_t>(n)) return c;
  move_to(caps, s, r, c, false, out);
  // Only the background matters to erasing; where the terminal is not known
  // to erase in colour it may still do so, so the pen's is the default.
  if (!plain_pen(s.current) || s.current.bg != w.look.bg)
    set_pen(caps, s.current, blank_pen(s.current, w), out);
  int erased_end = changed_end;
  if (el_cost <= ech_cost) {
    out += caps.el;
    erased_end = cols;
  } else {
    out += caps.ech(n);
  }
  // The blanks want has there look as erased: kept as want has them, so the
  // row compares bytewise next time.
  for (int k = c; k < end; ++k) shown(k) = want[r * paint_cols + k];
  for (int k = end; k < erased_end; ++k) shown(k) = erased(caps, s.current);
  // The second half of a wide glyph erased in part is gone too.
  if (erased_end < cols && shown(erased_end).glyph == covered_glyph)
    shown(erased_end).glyph = unknown_glyph;
  return changed_end;
}

}  // namespace

bool scroll_area(const term_caps &caps, paint_state &s, const screen_cell *want, int rows, int cols,
                 int n, std::string &out) {
  if (!s.valid || n == 0 || n >= rows || -n >= rows || caps.top != 0 || caps.left != 0 ||
      rows != caps.rows || cols != caps.cols)
    return false;
  const auto &scroll = n > 0 ? caps.scroll_up : caps.scroll_down;
  if (!scroll) return false;
  const std::string bytes = scroll(n > 0 ? n : -n);
  if (bytes.empty()) return false;
  // Where the terminal is not known to erase in colour it may still do so:
  // the rows coming in are blanked in the terminal's own colours then.
  pen blank_in = s.current;
  if (!caps.bce) blank_in.bg = -1;
  const screen_cell incoming = erased(caps, blank_in);
  auto shown_at = [&](int r, int c) -> const screen_cell & {
    return s.shown[static_cast<std::size_t>(r * paint_cols + c)];
  };
  int differ_now = 0, differ_scrolled = 0;
  for (int r = 0; r < rows; ++r) {
    const int from = r + n;
    for (int c = 0; c < cols; ++c) {
      const screen_cell &w = want[r * paint_cols + c];
      if (!same_look(shown_at(r, c), w)) ++differ_now;
      if (!same_look(from >= 0 && from < rows ? shown_at(from, c) : incoming, w)) ++differ_scrolled;
    }
  }
  if (differ_scrolled + 8 >= differ_now) return false;
  if (s.current.bg >= 0 && !caps.bce) set_pen(caps, s.current, blank_in, out);
  out += bytes;
  auto row_of = [&](int r) { return s.shown.begin() + r * paint_cols; };
  if (n > 0) {
    std::copy(row_of(n), row_of(rows), row_of(0));
    std::fill(row_of(rows - n), row_of(rows), incoming);
  } else {
    std::copy_backward(row_of(0), row_of(rows + n), row_of(rows));
    std::fill(row_of(0), row_of(-n), incoming);
  }
  s.row = s.col = -1;
  s.wrap_pending = false;
  return true;
}

namespace {

// Every cell of the area the same as the first.
bool uniform(const screen_cell *want, int rows, int cols) {
  for (int c = 1; c < cols; ++c)
    if (!(want[c] == want[0])) return false;
  for (int r = 1; r < rows; ++r)
    if (!same_row(want + r * paint_cols, want, cols)) return false;
  return true;
}

}  // namespace

namespace {

// After a glyph drawn at column c short of the last: the glyphs that follow
// it in the same pen, each of which the cell by cell way would send alone
// (the cursor already there, no pen change), sent in one append. Blanks that
// need no drawing or may be erased and wide glyphs are left to that way, as
// is the terminal's last column. The last column drawn.
int glyph_run(const term_caps &caps, paint_state &s, const screen_cell *want, screen_cell *shown,
              int c, int cols, std::string &out) {
  const int end = std::min(cols, caps.cols - 1 - caps.left);
  char bytes[4 * paint_cols];
  std::size_t size = 0;
  int k = c + 1;
  for (; k < end; ++k) {
    const screen_cell &w = want[k];
    if (w.glyph == covered_glyph || !(w.look == s.current) || shown[k] == w) break;
    // A blank the terminal shows already, or one to be erased, is not sent.
    if (w.glyph == U' ' && (erasable(caps, w) || same_look(shown[k], w))) break;
    if (k + 1 < cols && (want[k + 1].glyph == covered_glyph || shown[k + 1].glyph == covered_glyph))
      break;
    size += static_cast<std::size_t>(encode_utf8(w.glyph, bytes + size));
    shown[k] = w;
  }
  if (size != 0) out.append(bytes, size);
  s.col += k - (c + 1);
  return k - 1;
}

}  // namespace

void paint(const term_caps &caps, paint_state &s, const screen_cell *want, int rows, int cols,
           int cursor_row, int cursor_col, std::string &out) {
  pen base{};
  // A fresh whole screen of one blank that erasing draws (the empty screen
  // a program starts on) is the clear in that blank's pen and nothing more:
  // the survey would choose that pen, and after the clear no cell differs.
  const bool just_clear = !s.valid && rows >= caps.rows && cols >= caps.cols &&
                          !caps.clear.empty() && erasable(caps, want[0]) &&
                          uniform(want, rows, cols);
  if (just_clear) {
    base = want[0].look;
  } else {
    const survey v = survey_screen(caps, s, want, rows, cols);
    // Clearing, then drawing what the cleared screen lacks, against changing
    // the cells that differ, counted in cells (the clear and its pen as 16).
    const bool whole = rows >= caps.rows && cols >= caps.cols && !caps.clear.empty();
    if (!s.valid || (whole && 16 + rows * cols - v.right_after_clear < v.differ)) {
      s.valid = false;
      base = v.base;
    }
  }
  if (!s.valid) {
    // Reset first: terminals that erase with the current background would
    // otherwise colour the whole screen; where they do, the commonest blank
    // is what the clear paints.
    if (base == pen{}) {
      out += caps.sgr0;
    } else {
      pen unknown;
      unknown.underline = true;  // forces the reset
      set_pen(caps, unknown, base, out);
    }
    out += caps.clear;
    // What the clear leaves looks like a blank in base (base is a blank that
    // erasing draws), as want will mostly have it.
    std::fill_n(s.shown.begin(), paint_cols, screen_cell{U' ', base});
    for (int r = 1; r < paint_rows; ++r)
      std::memcpy(s.shown.data() + r * paint_cols, s.shown.data(), paint_cols * sizeof(screen_cell));
    s.current = base;
    // The clear homes the cursor, on the area's first cell or outside it.
    s.row = s.col = caps.top == 0 && caps.left == 0 ? 0 : -1;
    s.wrap_pending = false;
    s.valid = true;
  }
  for (int r = 0; r < rows && !just_clear; ++r) {
    if (same_row(s.shown.data() + r * paint_cols, want + r * paint_cols, cols)) continue;
    const screen_cell *want_row = want + r * paint_cols;
    const screen_cell *shown_row = s.shown.data() + r * paint_cols;
    for (int c = 0; c < cols; ++c) {
      // Most cells of a changed row are shown already: passed in a tight loop.
      while (c < cols && shown_row[c] == want_row[c]) ++c;
      if (c == cols) break;
      const screen_cell &w = want[r * paint_cols + c];
      screen_cell &shown = s.shown[static_cast<std::size_t>(r * paint_cols + c)];
      if (same_look(shown, w)) {
        shown = w;  // alike: kept as want has it, for the bytewise row test
        continue;
      }
      // A changed second half is drawn with its wide glyph.
      if (w.glyph == covered_glyph) {
        if (c == 0) continue;
        --c;
        s.shown[static_cast<std::size_t>(r * paint_cols + c)].glyph = unknown_glyph;
        --c;
        continue;
      }
      int after = erasable(caps, w) ? erase_run(caps, s, want, r, c, cols, out) : c;
      if (after > c) {
        c = after - 1;
        continue;
      }
      bool last_column = caps.left + c == caps.cols - 1;
      // Drawing there would scroll the whole screen.
      if (last_column && caps.top + r == caps.rows - 1 && caps.margins_wrap && !caps.wrap_waits)
        continue;
      move_to(caps, s, r, c, true, out);
      // A blank drawn in the current pen may show the same: no pen change.
      if (!same_look({w.glyph, s.current}, w)) set_pen(caps, s.current, blank_pen(s.current, w), out);
      if (w.glyph < 0x80)
        out.push_back(static_cast<char>(w.glyph));  // most glyphs: no call
      else
        append_utf8(out, w.glyph);
      // A narrow glyph over the first half of a wide one blanks the second.
      if (c + 1 < cols && s.shown[static_cast<std::size_t>(r * paint_cols + c + 1)].glyph ==
                              covered_glyph)
        s.shown[static_cast<std::size_t>(r * paint_cols + c + 1)].glyph = unknown_glyph;
      shown = w;  // the terminal shows it alike, in the current pen
      if (c + 1 < cols && want[r * paint_cols + c + 1].glyph == covered_glyph) {
        // The wide glyph covers the next cell as well.
        ++c;
        s.shown[static_cast<std::size_t>(r * paint_cols + c)] = {covered_glyph, s.current};
        last_column = c == caps.cols - 1;
        ++s.col;
      }
      if (!last_column) {
        ++s.col;
        c = glyph_run(caps, s, want + r * paint_cols, s.shown.data() + r * paint_cols, c, cols, out);
      } else if (!caps.margins_wrap) {
        // The cursor stays on the last column.
      } else if (caps.wrap_waits) {
        s.wrap_pending = true;
        s.col = -1;
      } else if (caps.left == 0) {
        ++s.row;
        s.col = 0;
      } else {
        s.row = s.col = -1;  // wrapped to a column left of the area
      }
    }
  }
  if (cursor_row >= 0) move_to(caps, s, cursor_row, cursor_col, false, out);
}

void move_cursor(const term_caps &caps, paint_state &s, int row, int col, std::string &out) {
  if (row >= 0) move_to(caps, s, row, col, false, out);
}

}  // namespace panel
