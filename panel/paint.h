// The terminal output encoder: turns the cells that differ from what the
// terminal shows into the fewest bytes it can find (cursor moves, SGR
// changes, UTF-8 glyphs). Pure: the terminal's strings come in term_caps.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace panel {

constexpr int paint_rows = 25;
constexpr int paint_cols = 80;

// What the terminal draws with: colours as terminal colour numbers (-1 for
// the terminal's own) and attributes.
struct pen {
  int8_t fg = -1;
  int8_t bg = -1;
  // One byte for the four, so a cell is eight bytes: the display keeps
  // three screens of them.
  bool bold : 1 = false;
  bool underline : 1 = false;
  bool reverse : 1 = false;
  bool blink : 1 = false;
  uint8_t unused : 4 = 0;  // always zero, for the bytewise comparison
  // Compared bytewise: the encoder compares every cell of the screen.
  bool operator==(const pen &o) const { return std::memcmp(this, &o, sizeof(pen)) == 0; }
};

static_assert(std::has_unique_object_representations_v<pen>);

// A wide glyph takes its cell and the next, whose glyph is covered_glyph.
constexpr char32_t covered_glyph = 0;

struct screen_cell {
  char32_t glyph = U' ';
  pen look;
  // Always zero: a row of cells compares bytewise (memcmp) with another.
  uint8_t spare = 0;
  bool operator==(const screen_cell &o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

static_assert(std::has_unique_object_representations_v<screen_cell>);
static_assert(sizeof(screen_cell) == 8);

// How long a string of numbers comes out without formatting it: its text
// and the numbers' digits. count 0: not known, the string is formatted to
// see.
struct number_length {
  std::size_t text = 0;
  bool add_one = false;  // %i
  int count = 0;
  std::size_t operator()(int p1, int p2 = 0) const {
    return text + digits(p1 + (add_one ? 1 : 0)) + (count == 2 ? digits(p2 + (add_one ? 1 : 0)) : 0);
  }
  // As std::to_chars writes n.
  static std::size_t digits(int n) {
    std::size_t d = n < 0 ? 2 : 1;
    unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    while (u >= 10) u /= 10, ++d;
    return d;
  }
};

// The terminal's strings, ready to send; an empty one is missing. The
// functions format the parameterised ones.
struct term_caps {
  std::string sgr0, bold, underline, reverse, blink;
  std::array<std::string, 16> fg;  // setaf by colour
  std::array<std::string, 8> bg;   // setab by colour
  std::string clear;               // clears the screen, cursor home
  std::string cr, cuf1, cub1, cud1;
  std::function<std::string(int row, int col)> cup;
  std::function<std::string(int col)> hpa;  // may be empty
  std::function<std::string(int n)> cuf;    // may be empty
  std::function<std::string(int n)> ech;    // erases n cells, the cursor staying; may be empty
  // The lengths cup, hpa, cuf and ech give, where known: the encoder weighs
  // many moves and erases for each one it sends. Each describes its function.
  number_length cup_length, hpa_length, cuf_length, ech_length;
  std::string el;                           // erases to the end of the row
  // Scrolls the whole terminal up (down) by n rows, the rows coming in
  // blank; may be empty. Where the cursor ends is not known.
  std::function<std::string(int n)> scroll_up, scroll_down;
  bool bce = false;                         // erasing paints the current background
  bool margins_wrap = true;                 // am
  bool wrap_waits = true;                   // xenl: the last column does not wrap at once
  int rows = paint_rows;                    // the terminal's size
  int cols = paint_cols;
  // The terminal cell where the painted area starts; the cells around the
  // area are left blank.
  int top = 0;
  int left = 0;
};

// term_caps of an ANSI terminal of the given size, as xterm and tmux have
// them; for tests and tools.
term_caps ansi_caps(int rows = paint_rows, int cols = paint_cols);

// A terminfo string taking decimal parameters alone (%i, %p1%d, %p2%d, %%)
// formatted as tiparm would, into out: tiparm costs thousands of
// instructions a call. False (out unspecified) for anything else, padding
// included, which is tiparm's and tputs' to do.
bool format_plain_cap(const char *cap, int p1, int p2, std::string &out);
// The same for the strings that compute with their parameters too (%{n},
// arithmetic, comparisons, %? %t %e %;), as setaf and setab of the 256-colour
// entries do; %c, %s, formatted %d, variables and padding stay tiparm's.
bool format_cap(const char *cap, int p1, int p2, std::string &out);

// A terminfo string of one or two numbers in the plainest form (text, %i
// perhaps, %p1%d, then for two text and %p2%d, then text), as cup, hpa,
// cuf and ech mostly are, taken apart once: formatting it is a few appends.
// count is 0 for a string of any other form.
struct number_form {
  std::string head, middle, tail;
  bool add_one = false;  // %i
  int count = 0;
  // count numbers expected.
  static number_form of(const char *cap, int count);
  // The length of what it gives; count 0 when it is not of this form.
  number_length length() const {
    return {head.size() + middle.size() + tail.size(), add_one, count};
  }
  // As tiparm would give it; count must not be 0.
  std::string operator()(int p1, int p2 = 0) const;
};

// setaf or setab as the 256-colour entries have them (below 8 one text and
// the number, below 16 another and the number less 8, else a third and the
// number), taken apart once: formatting one is a few appends, where
// format_cap runs the whole string. Its texts are views into the string,
// which must outlive it. known is false for any other form.
struct colour_form {
  std::string_view head, low, bright, high, tail;
  bool known = false;
  static colour_form of(const char *cap);
  // As format_cap gives it; known must be true.
  std::string operator()(int n) const;
};

// A blank without the attributes that show on blanks.
inline bool plain_blank(const screen_cell &c) {
  return c.glyph == U' ' && !c.look.underline && !c.look.reverse && !c.look.blink;
}

// Whether a blank's foreground may be lost. Some terminals draw the cursor
// in the foreground of its cell; blanks in other foregrounds than light grey
// and white are most likely input fields, where the cursor goes, so they keep
// their own. Erasing leaves the terminal's own foreground.
inline bool loose_foreground(const pen &p) { return p.fg < 0 || (p.fg & 7) == 7; }

// Whether the terminal shows a and b alike. A blank shows its background;
// its boldness never shows, and its foreground only as above, so only
// foregrounds other than light grey and white tell blanks apart.
inline bool same_look(const screen_cell &a, const screen_cell &b) {
  if (a.glyph != b.glyph) return false;  // neither the same nor two blanks
  if (a == b) return true;
  // The background first: blanks mostly differ in it.
  if (a.look.bg != b.look.bg || !plain_blank(a) || !plain_blank(b)) return false;
  return a.look.fg == b.look.fg || (loose_foreground(a.look) && loose_foreground(b.look));
}

// A screen's worth of cells left unset when made: the display's static
// state would otherwise set 6,000 cells before main, more work than the
// whole first paint. Every cell is written before it is read: a paint with
// valid false clears the screen and records it first, and the display
// converts every cell of the view after opening or a new size.
struct unset_screen {
  using cells_type = std::array<screen_cell, paint_rows * paint_cols>;
  union {
    cells_type cells;
  };
  unset_screen() {}
  screen_cell &operator[](std::size_t i) { return cells[i]; }
  const screen_cell &operator[](std::size_t i) const { return cells[i]; }
  screen_cell *data() { return cells.data(); }
  const screen_cell *data() const { return cells.data(); }
  cells_type::iterator begin() { return cells.begin(); }
  cells_type::const_iterator begin() const { return cells.begin(); }
};
static_assert(std::is_trivially_copyable_v<unset_screen>);

// What the encoder knows of the terminal.
struct paint_state {
  unset_screen shown;
  bool valid = false;  // false: shown is unknown, the next paint clears first
  pen current;         // the terminal's pen, valid once painted
  int row = -1;        // the terminal's cursor; -1 when unknown
  int col = -1;
  // Past the last column of row, waiting to wrap with the next glyph.
  bool wrap_pending = false;
};

// Appends to out what sets the terminal's pen from current to want, changing
// only what differs; current becomes want.
void set_pen(const term_caps &caps, pen &current, const pen &want, std::string &out);

// Where the painted area is the whole terminal, moves what it shows up by
// n rows (down for negative n) with the terminal's own scrolling, when that
// leaves fewer cells to draw for want; whether it did.
bool scroll_area(const term_caps &caps, paint_state &state, const screen_cell *want, int rows,
                 int cols, int n, std::string &out);

// Appends to out what makes the terminal show want (rows x cols cells,
// row-major, paint_cols apart, from terminal cell (caps.top, caps.left) on)
// and, when cursor_row >= 0, puts its cursor at (cursor_row, cursor_col) of
// that area. Cells beyond rows x cols are left alone. A paint that starts
// from scratch clears the whole terminal.
void paint(const term_caps &caps, paint_state &state, const screen_cell *want, int rows, int cols,
           int cursor_row, int cursor_col, std::string &out);
// The cursor alone to (row, col) of the area, for a refresh whose cells
// all show what the last paint left them showing (that paint again would
// send this and nothing else).
void move_cursor(const term_caps &caps, paint_state &state, int row, int col, std::string &out);

}  // namespace panel
