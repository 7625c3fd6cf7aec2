// The paint encoder: its bytes replayed on a small ANSI terminal model must
// give the screen asked for, cell and pen, and the common updates must cost
// what they should (one byte for a character typed into a field, the
// benchmark form's first paint what it is pinned to).
#include "panel/paint.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "panel/look.h"
#include "panel/unicode.h"
#include "panel/internal.h"
#include "tests/support.h"

namespace panel {
namespace {

// An ANSI terminal of rows x cols with auto-margins and the xenl wrap: just
// what the encoder may send (CUP, HPA, CUF, ED, EL, ECH, SGR, CR, LF, BS,
// UTF-8). Erasing paints the current background with bce, else the
// terminal's own.
struct model {
  int rows, cols;
  std::vector<screen_cell> cells;
  int row = 0, col = 0;
  bool wrap = false;
  bool bce = false;
  pen p;
  int drawn = 0;  // glyphs written
  model(int r = paint_rows, int c = paint_cols)
      : rows(r), cols(c), cells(static_cast<std::size_t>(r * c)) {}

  screen_cell &at(int r, int c) { return cells[static_cast<std::size_t>(r * cols + c)]; }
  screen_cell blank() const {
    screen_cell e;
    if (bce) e.look.bg = p.bg;
    return e;
  }

  void sgr(const std::vector<int> &ps) {
    for (int v : ps) {
      if (v == 0)
        p = pen{};
      else if (v == 1)
        p.bold = true;
      else if (v == 4)
        p.underline = true;
      else if (v == 5)
        p.blink = true;
      else if (v == 7)
        p.reverse = true;
      else if (v >= 30 && v <= 37)
        p.fg = static_cast<int8_t>(v - 30);
      else if (v >= 90 && v <= 97)
        p.fg = static_cast<int8_t>(v - 82);
      else if (v >= 40 && v <= 47)
        p.bg = static_cast<int8_t>(v - 40);
      else
        ADD_FAILURE() << "SGR " << v;
    }
  }

  // Whether (r, c) holds the first half of a wide glyph.
  bool wide_at(int r, int c) {
    const char32_t g = at(r, c).glyph;
    return g >= 0x1100 && cells_of(g) == 2 && c + 1 < cols && at(r, c + 1).glyph == covered_glyph;
  }
  // As xterm and tmux do: writing or erasing either half of a wide glyph
  // takes the whole glyph away, its other half becoming a blank.
  void break_wide(int r, int c) {
    if (at(r, c).glyph == covered_glyph && c > 0 && wide_at(r, c - 1)) at(r, c - 1).glyph = U' ';
    if (wide_at(r, c)) at(r, c + 1).glyph = U' ';
  }

  void put(char32_t g) {
    if (wrap) {
      wrap = false;
      col = 0;
      ASSERT_LT(++row, rows) << "the screen would scroll";
    }
    const bool wide = g >= 0x1100 && cells_of(g) == 2;
    ASSERT_FALSE(wide && col == cols - 1) << "a wide glyph in the last column";
    break_wide(row, col);
    if (wide) break_wide(row, col + 1);
    at(row, col) = {g, p};
    ++drawn;
    if (wide) at(row, ++col) = {covered_glyph, p};
    if (col == cols - 1)
      wrap = true;
    else
      ++col;
  }

  void feed(const std::string &s) {
    for (std::size_t i = 0; i < s.size();) {
      auto b = static_cast<unsigned char>(s[i]);
      if (b == '\033' && i + 1 < s.size() && s[i + 1] == '[') {
        std::size_t j = i + 2;
        std::vector<int> ps{0};
        for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
          if (s[j] == ';')
            ps.push_back(0);
          else
            ps.back() = ps.back() * 10 + (s[j] - '0');
        }
        ASSERT_LT(j, s.size());
        char f = s[j];
        int n = ps[0] == 0 ? 1 : ps[0];
        if (f == 'm') {
          sgr(ps);
        } else if (f == 'H') {
          row = n - 1;
          col = (ps.size() > 1 && ps[1] > 0 ? ps[1] : 1) - 1;
          wrap = false;
        } else if (f == 'G') {
          col = n - 1;
          wrap = false;
        } else if (f == 'C') {
          col = std::min(col + n, cols - 1);
          wrap = false;
        } else if (f == 'J') {
          for (int c = col; c < cols; ++c) at(row, c) = blank();
          for (int r = row + 1; r < rows; ++r)
            for (int c = 0; c < cols; ++c) at(r, c) = blank();
        } else if (f == 'S' || f == 'T') {
          for (int k = 0; k < n; ++k) {
            if (f == 'S') {
              std::copy(cells.begin() + cols, cells.end(), cells.begin());
              for (int c = 0; c < cols; ++c) at(rows - 1, c) = blank();
            } else {
              std::copy_backward(cells.begin(), cells.end() - cols, cells.end());
              for (int c = 0; c < cols; ++c) at(0, c) = blank();
            }
          }
        } else if (f == 'K' || f == 'X') {
          // Terminals differ on erasing while a wrap waits: never sent so.
          EXPECT_FALSE(wrap) << "erase with a wrap pending";
          int end = f == 'K' ? cols : std::min(cols, col + n);
          break_wide(row, col);
          if (end < cols) break_wide(row, end - 1);
          for (int c = col; c < end; ++c) at(row, c) = blank();
        } else {
          ADD_FAILURE() << "CSI final " << f;
        }
        i = j + 1;
      } else if (b == '\r') {
        col = 0, wrap = false, ++i;
      } else if (b == '\n') {
        wrap = false, ++i;
        ASSERT_LT(++row, rows);
      } else if (b == '\b') {
        if (col > 0) --col;
        wrap = false, ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "control " << int(b);
        ++i;
      } else {
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t g = len == 1 ? b : b & (0x3F >> (len - 1));
        for (int k = 1; k < len; ++k) g = (g << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        put(g);
        i += static_cast<std::size_t>(len);
      }
    }
  }
};

using grid = std::vector<screen_cell>;  // paint_rows x paint_cols

grid blank_grid() { return grid(paint_rows * paint_cols); }

void expect_shows(model &m, const grid &want, int rows = paint_rows, int cols = paint_cols) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      ASSERT_TRUE(same_look(m.at(r, c), want[static_cast<std::size_t>(r * paint_cols + c)]))
          << "cell " << r << "," << c << ": glyph " << uint32_t(m.at(r, c).glyph) << " fg "
          << int(m.at(r, c).look.fg) << " bg " << int(m.at(r, c).look.bg);
}

const pen field{4, 7};   // blue on light grey
const pen frame{15, 4};  // bright white on blue

struct Paint : ::testing::Test {
  term_caps caps = ansi_caps();
  paint_state state;
  model term;
  grid want = blank_grid();
  std::string out;

  // One update: the bytes it took, replayed on the model.
  std::string update(int cursor_row = -1, int cursor_col = 0) {
    out.clear();
    paint(caps, state, want.data(), paint_rows, paint_cols, cursor_row, cursor_col, out);
    term.feed(out);
    return out;
  }
  void set(int r, int c, char32_t g, pen p) {
    want[static_cast<std::size_t>(r * paint_cols + c)] = {g, p};
  }
  // want holds rows first_row ... of a taller screen, as a view scrolled there.
  void view_rows(const grid &screen, int first_row, int rows) {
    std::copy_n(screen.begin() + first_row * paint_cols, rows * paint_cols, want.begin());
  }
};

TEST_F(Paint, FirstPaintClearsThenDrawsOnlyWhatDiffersFromBlank) {
  set(3, 10, U'╔', frame);
  set(3, 11, U'═', frame);
  EXPECT_EQ(update(), "\033[m\033[H\033[J\033[4;11H\033[97;44m╔═");
  expect_shows(term, want);
  EXPECT_EQ(update(), "") << "nothing changed";
}

TEST_F(Paint, TypingIntoAFieldCostsTheCharacterAlone) {
  for (int c = 20; c < 40; ++c) set(9, c, U' ', field);
  update(9, 20);
  ASSERT_EQ(term.row * 100 + term.col, 9 * 100 + 20);
  // The first key may set the pen; every later one is its character.
  set(9, 20, U'a', field);
  update(9, 21);
  for (int c = 21; c < 30; ++c) {
    set(9, c, static_cast<char32_t>('a' + c - 20), field);
    EXPECT_EQ(update(9, c + 1), std::string(1, static_cast<char>('a' + c - 20)));
  }
  expect_shows(term, want);
  EXPECT_EQ(term.row * 100 + term.col, 9 * 100 + 30);
}

TEST_F(Paint, ABlankIsRedrawnOnlyWhenItWouldLookDifferent) {
  // A blank shows its background (and underline, reverse); its foreground
  // only where the cursor takes the cell's colour, which matters for the
  // field colours, not for light grey or white.
  update();
  set(0, 0, U' ', {-1, 0});
  EXPECT_EQ(update(), "\033[40m ");
  const struct {
    pen to;
    const char *bytes;
  } cases[] = {
      {{7, 0}, ""},             // light grey: looks the same
      {{15, 0, true}, ""},      // white, bold: the same
      {{7, 1}, "\b\033[41m "},  // a new background
      {{4, 1}, "\b\033[34m "},  // a field colour keeps its foreground
      {{4, 1, false, true}, "\b\033[4m "},
  };
  for (const auto &c : cases) {
    set(0, 0, U' ', c.to);
    EXPECT_EQ(update(), c.bytes) << int(c.to.fg) << " on " << int(c.to.bg);
    expect_shows(term, want);
  }
}

struct pen_case {
  pen from, to;
  const char *bytes;
};

TEST_F(Paint, PenChangesSendOnlyWhatDiffersInOneSequence) {
  pen bold_white{7, 4, true};
  pen underlined{7, 4};
  underlined.underline = true;
  const pen_case cases[] = {
      {{7, 4}, {7, 1}, "\033[41m"},
      {{7, 4}, {11, 1}, "\033[93;41m"},
      {{7, 4}, bold_white, "\033[1m"},
      {bold_white, {7, 4}, "\033[0;37;44m"},  // bold off takes a reset
      {{7, 4}, {}, "\033[m"},                 // the terminal's own colours
      {{7, 4}, {-1, 4}, "\033[0;44m"},
      {{7, 4}, underlined, "\033[4m"},
  };
  for (const pen_case &c : cases) {
    state = paint_state{};
    term = model{};
    want = blank_grid();
    set(5, 5, U'x', c.from);
    update(5, 6);
    set(5, 6, U'y', c.to);
    EXPECT_EQ(update(5, 7), std::string(c.bytes) + "y") << c.bytes + 1;
    expect_shows(term, want);
  }
}

TEST_F(Paint, UnmergeableStringsAreSentAsTheyAre) {
  caps.sgr0 = "\033(B\033[m";  // xterm's: its charset reset is dropped when merged
  caps.bold = "\033#B";        // not an SGR: sent on its own
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  set(0, 0, U'x', {7, 4, true});
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_EQ(out, "\033#B\033[37m\033[44mx");
  set(0, 1, U'y', {7, 4});
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_EQ(out, "\033[0;37;44my");
}

struct move_case {
  const char *what;
  int from_row, from_col, row, col;
  const char *bytes;
};

TEST_F(Paint, CursorTakesTheCheapestWay) {
  // Row 7 holds text in the pen last used, so rewriting it is a way along.
  for (int c = 0; c < 30; ++c) set(7, c, static_cast<char32_t>('A' + c % 26), field);
  const move_case cases[] = {
      {"one on over known text: rewrite it", 7, 3, 7, 4, "D"},
      {"two on", 7, 3, 7, 5, "DE"},
      {"past the text: CUF", 7, 29, 7, 31, "\033[2C"},
      {"back to the start: CR", 7, 29, 7, 0, "\r"},
      {"back a little: BS", 7, 29, 7, 27, "\b\b"},
      {"far along: HPA", 7, 29, 7, 70, "\033[71G"},
      {"next row start: CR LF", 7, 29, 8, 0, "\r\n"},
      {"next row, same column: LF", 7, 29, 8, 29, "\n"},
      {"next row, further left: LF and HPA", 7, 29, 8, 12, "\n\033[13G"},
      {"elsewhere: CUP", 7, 29, 20, 40, "\033[21;41H"},
  };
  for (const move_case &m : cases) {
    state = paint_state{};
    term = model{};
    update(m.from_row, m.from_col);
    EXPECT_EQ(update(m.row, m.col), m.bytes) << m.what;
    EXPECT_EQ(term.row * 100 + term.col, m.row * 100 + m.col) << m.what;
  }
}

TEST_F(Paint, TheLastColumnWrapsIntoTheNextRowWithoutAMove) {
  update();
  set(4, 79, U'a', field);
  set(5, 0, U'b', field);
  EXPECT_EQ(update(), "\033[5;80H\033[34;47mab");
  expect_shows(term, want);
}

TEST_F(Paint, BottomRightCellIsLeftAloneWhereDrawingItWouldScroll) {
  caps.wrap_waits = false;
  update();
  set(24, 79, U'z', field);
  set(24, 78, U'y', field);
  EXPECT_EQ(update(), "\033[25;79H\033[34;47my");
  caps.wrap_waits = true;
  EXPECT_EQ(update(), "z");
}

TEST_F(Paint, CellsOutsideTheAreaAreLeftAlone) {
  update();
  set(0, 0, U'a', field);
  set(20, 0, U'b', field);
  set(0, 70, U'c', field);
  out.clear();
  paint(caps, state, want.data(), 20, 60, -1, 0, out);
  EXPECT_EQ(out, "\033[34;47ma");
}

// The terminals the erasing is tried on: bce with ECH and EL (xterm, and
// tmux as it behaves), EL alone without bce (screen's entry, run in tmux,
// which erases in colour all the same), neither.
enum class kind { bce_ech_el, el_only, nothing };
bool erases_in_colour(kind k) { return k != kind::nothing; }
term_caps caps_of(kind k) {
  term_caps c = ansi_caps();
  c.bce = k == kind::bce_ech_el;
  if (k != kind::bce_ech_el) c.ech = nullptr;
  if (k == kind::nothing) c.el.clear();
  return c;
}

// Random screens one after another, every one replayed on the model: the
// encoder's idea of the terminal must never drift from the terminal's.
TEST_F(Paint, RandomUpdatesAlwaysShowTheWantedScreen) {
  const char32_t glyphs[] = {U' ', U'a', U'Z', U'═', U'║', U'░', U'é', U'·'};
  const pen pens[] = {{},
                      field,
                      frame,
                      {7, 0},
                      {0, 7, true},
                      {-1, 2},
                      {3, 0, false, true},
                      {6, 1, false, false, true},
                      {2, 5, true, false, false, true}};
  for (kind k : {kind::bce_ech_el, kind::el_only, kind::nothing}) {
    std::mt19937 rng(12345);
    caps = caps_of(k);
    state = paint_state{};
    term = model{};
    term.bce = erases_in_colour(k);
    want = blank_grid();
    for (int round = 0; round < 300; ++round) {
      int changes = round % 10 == 0 ? 2000 : static_cast<int>(rng() % 40);
      for (int i = 0; i < changes; ++i) {
        int r = static_cast<int>(rng() % paint_rows), c = static_cast<int>(rng() % paint_cols);
        // Runs along a row, as fields and frames are drawn; some are long
        // runs of blanks in one pen, as panels and fields are blanked.
        bool blanks = rng() % 4 == 0;
        int len = blanks ? 1 + static_cast<int>(rng() % 60) : 1 + static_cast<int>(rng() % 6);
        pen run_pen = pens[rng() % 9];
        for (int n = 0; n < len && c + n < paint_cols; ++n)
          set(r, c + n, blanks ? U' ' : glyphs[rng() % 8], blanks ? run_pen : pens[rng() % 9]);
      }
      if (round % 50 == 25) state.valid = false;  // a resize: cleared, drawn anew
      int cr = static_cast<int>(rng() % (paint_rows + 1)) - 1;
      int cc = static_cast<int>(rng() % paint_cols);
      update(cr, cc);
      ASSERT_NO_FATAL_FAILURE(expect_shows(term, want)) << "kind " << int(k) << " round " << round;
      if (cr >= 0) {
        ASSERT_EQ(term.row * 100 + term.col, cr * 100 + cc) << "round " << round;
      }
    }
  }
}

// The empty screen a program starts on is one clear in its blank's pen:
// nothing is drawn cell by cell, and the terminal shows it all the same.
TEST_F(Paint, AFreshScreenOfOneBlankIsTheClearAlone) {
  struct blank_case {
    kind k;
    pen p;
    const char *bytes;
  } cases[] = {
      {kind::bce_ech_el, {}, "\033[m\033[H\033[J"},
      {kind::bce_ech_el, {7, 4}, "\033[0;37;44m\033[H\033[J"},
      {kind::bce_ech_el, {-1, 1, true}, "\033[0;1;41m\033[H\033[J"},
      {kind::nothing, {7, -1}, "\033[0;37m\033[H\033[J"},
  };
  for (const blank_case &c : cases) {
    caps = caps_of(c.k);
    state = paint_state{};
    term = model{};
    term.bce = erases_in_colour(c.k);
    want.assign(want.size(), screen_cell{U' ', c.p});
    EXPECT_EQ(update(), c.bytes);
    expect_shows(term, want);
    EXPECT_EQ(update(3, 4), "\033[4;5H") << "drawn once";
  }
}

// A refresh that changes no cell sends the cursor move alone: paint would
// send exactly that for the same screen, whatever it holds (wide glyphs,
// the bottom-right cell that is never drawn where it would scroll, blanks
// erased or written).
TEST_F(Paint, AnUnchangedScreenCostsWhatTheCursorMoveCosts) {
  const char32_t glyphs[] = {U' ', U'a', U'═', U'é', U'中'};
  const pen pens[] = {{}, field, frame, {-1, 2}, {3, 0, false, true}};
  for (kind k : {kind::bce_ech_el, kind::el_only, kind::nothing})
    for (bool waits : {true, false}) {
      std::mt19937 rng(777);
      caps = caps_of(k);
      caps.wrap_waits = waits;
      state = paint_state{};
      want = blank_grid();
      for (int round = 0; round < 60; ++round) {
        for (int i = 0; i < 30; ++i) {
          int r = static_cast<int>(rng() % paint_rows), c = static_cast<int>(rng() % paint_cols);
          char32_t g = glyphs[rng() % 5];
          const pen p = pens[rng() % 5];
          // A wide glyph's second cell has its colours, as the loader stores it.
          if (g == U'中' && c + 1 < paint_cols) set(r, c + 1, covered_glyph, p);
          set(r, c, g == U'中' && c + 1 == paint_cols ? U'x' : g, p);
        }
        set(24, 79, U'z', field);
        // As the display hands screens over: wide glyphs whole or not at all.
        for (int r = 0; r < paint_rows; ++r)
          fix_wide_glyphs(want.data() + r * paint_cols, paint_cols, false);
        int cr = static_cast<int>(rng() % paint_rows), cc = static_cast<int>(rng() % paint_cols);
        out.clear();
        paint(caps, state, want.data(), paint_rows, paint_cols, cr, cc, out);
        int to_row = static_cast<int>(rng() % (paint_rows + 1)) - 1;
        int to_col = static_cast<int>(rng() % paint_cols);
        paint_state again = state, moved = state;
        std::string by_paint, by_move;
        paint(caps, again, want.data(), paint_rows, paint_cols, to_row, to_col, by_paint);
        move_cursor(caps, moved, to_row, to_col, by_move);
        ASSERT_EQ(by_move, by_paint) << "kind " << int(k) << " round " << round;
        ASSERT_EQ(moved.row * 100 + moved.col, again.row * 100 + again.col);
        state = moved;
      }
    }
}

// The screen shown through a view: an area of the terminal that starts
// elsewhere than its top-left corner, or a terminal smaller than the screen.
struct area_case {
  int term_rows, term_cols, top, left, rows, cols;
};

TEST_F(Paint, RandomUpdatesOfAnAreaOfTheTerminalShowItThereAndLeaveTheRestBlank) {
  const char32_t glyphs[] = {U' ', U'a', U'═', U'é'};
  const pen pens[] = {{}, field, frame, {7, 0}, {-1, 2}, {3, 0, false, true}};
  const area_case areas[] = {
      {40, 120, 7, 20, 25, 80},  // centred on a larger terminal
      {25, 81, 0, 0, 25, 80},    // one spare column on the right
      {26, 80, 0, 0, 25, 80},    // one spare row below
      {24, 60, 0, 0, 24, 60},    // a smaller terminal, all of it shown
  };
  for (const area_case &a : areas) {
    for (kind k : {kind::bce_ech_el, kind::nothing}) {
      std::mt19937 rng(777);
      caps = caps_of(k);
      caps.rows = a.term_rows;
      caps.cols = a.term_cols;
      caps.top = a.top;
      caps.left = a.left;
      state = paint_state{};
      term = model(a.term_rows, a.term_cols);
      term.bce = erases_in_colour(k);
      want = blank_grid();
      for (int round = 0; round < 120; ++round) {
        int changes = round % 10 == 0 ? 2000 : static_cast<int>(rng() % 40);
        for (int i = 0; i < changes; ++i) {
          int r = static_cast<int>(rng() % a.rows), c = static_cast<int>(rng() % a.cols);
          bool blanks = rng() % 3 == 0;
          int len = blanks ? 1 + static_cast<int>(rng() % 80) : 1 + static_cast<int>(rng() % 6);
          pen run_pen = pens[rng() % 6];
          for (int n = 0; n < len && c + n < a.cols; ++n)
            set(r, c + n, blanks ? U' ' : glyphs[rng() % 4], blanks ? run_pen : pens[rng() % 6]);
        }
        if (round % 40 == 20) state.valid = false;
        int cr = static_cast<int>(rng() % (a.rows + 1)) - 1;
        int cc = static_cast<int>(rng() % a.cols);
        out.clear();
        paint(caps, state, want.data(), a.rows, a.cols, cr, cc, out);
        term.feed(out);
        for (int r = 0; r < a.term_rows; ++r)
          for (int c = 0; c < a.term_cols; ++c) {
            const int vr = r - a.top, vc = c - a.left;
            const bool inside = vr >= 0 && vr < a.rows && vc >= 0 && vc < a.cols;
            const screen_cell w =
                inside ? want[static_cast<std::size_t>(vr * paint_cols + vc)] : screen_cell{};
            ASSERT_TRUE(same_look(term.at(r, c), w))
                << "terminal " << a.term_rows << "x" << a.term_cols << " kind " << int(k)
                << " round " << round << " cell " << r << "," << c;
          }
        if (cr >= 0) {
          ASSERT_EQ(term.row * 1000 + term.col, (cr + a.top) * 1000 + cc + a.left)
              << "round " << round;
        }
      }
    }
  }
}

// A terminal narrower than the screen shows columns first_col.. of it: a
// view that starts on the second half of a wide character, or ends on the
// first half of one, shows a blank in that cell, and every other glyph in
// its own column, while the view moves over the rows column by column.
TEST_F(Paint, AViewCuttingWideCharactersShowsBlanksAndKeepsTheGrid) {
  // Rows of wide characters, each after 0, 1 or 2 narrow ones, so that both
  // parities of column meet a first and a second half.
  video_cell screen[3][paint_cols];
  for (int r = 0; r < 3; ++r) {
    int c = 0;
    for (; c < r; ++c) screen[r][c] = {static_cast<char32_t>('a' + c), 0x17};
    for (int k = 0; c + 1 < paint_cols; c += 2, ++k) {
      screen[r][c] = {k % 3 == 0 ? U'東' : k % 3 == 1 ? U'京' : U'😀', 0x1E};
      screen[r][c + 1] = {wide_tail, 0x1E};
    }
    for (; c < paint_cols; ++c) screen[r][c] = {U'z', 0x17};
  }
  for (int term_cols : {61, 60, 33}) {
    caps = ansi_caps();
    caps.rows = 3;
    caps.cols = term_cols;
    state = paint_state{};
    term = model(3, term_cols);
    std::vector<int> firsts;
    for (int f = 0; f + term_cols <= paint_cols; ++f) firsts.push_back(f);
    for (int f = paint_cols - term_cols; f >= 0; f -= 3) firsts.push_back(f);
    for (int first_col : firsts) {
      // As the terminal display hands a view over: the cells from the
      // view's corner, then wide glyphs whole or not at all.
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < term_cols; ++c) {
          const video_cell &v = screen[r][first_col + c];
          want[static_cast<std::size_t>(r * paint_cols + c)] =
              shown_cell(v.ch, v.attr, colour_depth::sixteen);
        }
        fix_wide_glyphs(want.data() + r * paint_cols, term_cols, false);
      }
      out.clear();
      paint(caps, state, want.data(), 3, term_cols, -1, 0, out);
      term.feed(out);
      expect_shows(term, want, 3, term_cols);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < term_cols; ++c) {
          const char32_t ch = screen[r][first_col + c].ch;
          const bool cut = (c == 0 && ch == wide_tail) ||
                           (c == term_cols - 1 && ch != wide_tail && cells_of(ch) == 2);
          const char32_t expected = cut ? U' ' : ch == wide_tail ? covered_glyph : ch;
          ASSERT_EQ(term.at(r, c).glyph, expected)
              << term_cols << " columns from " << first_col << ": cell " << r << "," << c;
        }
    }
  }
}

TEST_F(Paint, AViewScrolledByARowRedrawsOnlyTheRowsThatDiffer) {
  // A full-screen box on a terminal one row short: the rows between its
  // top and bottom edges are alike, so scrolling changes two rows only.
  grid screen(25 * paint_cols);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < paint_cols; ++c) {
      const bool edge = r == 0 || r == 24;
      const char32_t g = c == 0 || c == 79 ? (edge ? U'+' : U'║') : edge ? U'═' : U'.';
      screen[static_cast<std::size_t>(r * paint_cols + c)] = {g, frame};
    }
  caps.rows = 24;
  term = model(24, paint_cols);
  auto show_from = [&](int first_row) {
    view_rows(screen, first_row, 24);
    out.clear();
    term.drawn = 0;
    paint(caps, state, want.data(), 24, paint_cols, -1, 0, out);
    term.feed(out);
    expect_shows(term, want, 24, paint_cols);
  };
  show_from(0);
  EXPECT_EQ(term.drawn, 24 * paint_cols);
  for (int first_row : {1, 0}) {
    show_from(first_row);
    EXPECT_EQ(term.drawn, 2 * paint_cols) << "scrolled to " << first_row;
    EXPECT_LT(out.size(), 2u * 3 * paint_cols + 40u);
  }
}

TEST_F(Paint, TerminalScrollingLeavesOnlyTheIncomingRowToDraw) {
  // Every row of the screen different, a terminal one row short of it.
  grid screen(25 * paint_cols);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < paint_cols; ++c)
      screen[static_cast<std::size_t>(r * paint_cols + c)] = {
          static_cast<char32_t>('a' + (r + c) % 26), r % 2 == 0 ? frame : field};
  for (kind k : {kind::bce_ech_el, kind::nothing}) {
    caps = caps_of(k);
    caps.rows = 24;
    state = paint_state{};
    term = model(24, paint_cols);
    term.bce = erases_in_colour(k);
    auto show_from = [&](int first_row, int scrolled_by) {
      view_rows(screen, first_row, 24);
      out.clear();
      term.drawn = 0;
      const bool scrolled = scroll_area(caps, state, want.data(), 24, paint_cols, scrolled_by, out);
      paint(caps, state, want.data(), 24, paint_cols, 5, 5, out);
      term.feed(out);
      expect_shows(term, want, 24, paint_cols);
      EXPECT_EQ(term.row * 100 + term.col, 5 * 100 + 5);
      return scrolled;
    };
    show_from(0, 0);
    const struct {
      int first_row, by;
      const char *starts;
    } steps[] = {{1, 1, "\033[1S"}, {0, -1, "\033[1T"}, {1, 1, "\033[1S"}};
    for (const auto &step : steps) {
      EXPECT_TRUE(show_from(step.first_row, step.by)) << step.first_row;
      EXPECT_NE(out.find(step.starts), std::string::npos) << out.substr(0, 12);
      EXPECT_EQ(term.drawn, paint_cols) << "only the row that came in";
    }
    // Nothing to gain: the same rows again.
    EXPECT_FALSE(show_from(1, 1));
    EXPECT_EQ(out, "");
    // An area that is not the whole terminal cannot scroll.
    caps.rows = 25;
    EXPECT_FALSE(scroll_area(caps, state, want.data(), 24, paint_cols, 1, out));
    caps.rows = 24;
    caps.scroll_up = nullptr;
    EXPECT_FALSE(scroll_area(caps, state, want.data(), 24, paint_cols, 1, out));
  }
}

// A screen as panels leave it: dark grey-on-black blanks, a blue box with
// text and blank runs inside, an input field.
void draw_box(grid &g) {
  for (auto &cell : g) cell = {U' ', {7, 0}};
  for (int r = 6; r < 18; ++r)
    for (int c = 16; c < 64; ++c)
      g[static_cast<std::size_t>(r * paint_cols + c)] = {r == 6 || r == 17    ? U'═'
                                                         : c == 17 || c == 62 ? U'║'
                                                                              : U' ',
                                                         frame};
  for (int c = 28; c < 48; ++c) g[static_cast<std::size_t>(9 * paint_cols + c)] = {U' ', field};
  const char *label = "Name:";
  for (int i = 0; label[i] != '\0'; ++i)
    g[static_cast<std::size_t>(9 * paint_cols + 20 + i)] = {static_cast<char32_t>(label[i]), frame};
}

bool has_erase(const std::string &s) {
  for (std::size_t i = s.find("\033["); i != std::string::npos; i = s.find("\033[", i + 1)) {
    std::size_t j = i + 2;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j < s.size() && (s[j] == 'X' || s[j] == 'K')) return true;
  }
  return false;
}

TEST_F(Paint, BlanksAreErasedOnlyWhereTheTerminalCanAndItIsCheaper) {
  std::size_t bytes[3];
  for (kind k : {kind::bce_ech_el, kind::el_only, kind::nothing}) {
    caps = caps_of(k);
    state = paint_state{};
    term = model{};
    term.bce = erases_in_colour(k);
    want = blank_grid();
    update();  // the display's first, empty screen
    draw_box(want);
    std::string first = update(9, 28);
    bytes[static_cast<int>(k)] = first.size();
    expect_shows(term, want);
    EXPECT_EQ(update(9, 28), "") << "an identical redraw";
    // The field's blanks keep their own foreground for the cursor.
    EXPECT_NE(first.find("\033[34;47m" + std::string(20, ' ')), std::string::npos) << int(k);
    if (k != kind::bce_ech_el) {
      EXPECT_FALSE(has_erase(first)) << "nothing to erase in colour";
    }
    // Typing into the field after it: the character alone.
    set(9, 28, U'a', field);
    update(9, 29);
    set(9, 29, U'b', field);
    EXPECT_EQ(update(9, 30), "b");
    expect_shows(term, want);
  }
  // The screen cleared in black, the box's inner blanks erased.
  EXPECT_LT(bytes[0] * 2, bytes[1]);
  EXPECT_EQ(bytes[1], bytes[2]);
}

TEST_F(Paint, AScreenMostlyBlankAgainIsClearedAtOnce) {
  caps = caps_of(kind::bce_ech_el);
  term.bce = true;
  for (int r = 0; r < paint_rows; ++r)
    for (int c = 0; c < paint_cols; ++c)
      set(r, c, static_cast<char32_t>('a' + (r + c) % 26), frame);
  update();
  want = blank_grid();
  set(3, 3, U'x', field);
  EXPECT_EQ(update(), "\033[m\033[H\033[J\033[4;4H\033[34;47mx");
  expect_shows(term, want);
}

// The benchmark form's first paint, pinned: a change that makes it cost
// more shows here first. tmux erases in colour and knows ECH; screen's
// entry has neither.
TEST(PaintForm, BenchmarkFormFirstPaintBytes) {
  test::reset_library();
  pan_activate(PANEL_BENCH_FORM);
  grid g = blank_grid();
  for (std::size_t i = 0; i < g.size(); ++i)
    g[i] = shown_cell(video_base[i].ch, video_base[i].attr, colour_depth::sixteen);
  const struct {
    kind k;
    std::size_t bytes;
  } cases[] = {{kind::bce_ech_el, 1009}, {kind::el_only, 2530}};
  for (const auto &c : cases) {
    term_caps caps = caps_of(c.k);
    paint_state state;
    model term;
    term.bce = erases_in_colour(c.k);
    std::string out;
    grid empty = blank_grid();
    paint(caps, state, empty.data(), paint_rows, paint_cols, -1, 0, out);
    out.clear();
    paint(caps, state, g.data(), paint_rows, paint_cols, 9, 31, out);
    term.feed(out);
    expect_shows(term, g);
    EXPECT_EQ(out.size(), c.bytes) << int(c.k);
  }
  pan_destroy();
  test::reset_library();
}

}  // namespace
}  // namespace panel
