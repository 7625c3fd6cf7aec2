// The paint encoder's bytes, pinned: a table of screens (the benchmark form,
// boxes of UTF-8 and wide glyphs, fields, colour and monochrome) painted one
// after another (the first paint, a typed character, the cursor alone, a
// pop-up, scrolling, a resize to a larger terminal, a view smaller than the
// terminal) with the strings of several terminals. Each paint's length and
// FNV-1a hash were recorded from the encoder as it was before its fast paths:
// a faster encoder must send the very same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "panel/internal.h"
#include "panel/look.h"
#include "panel/paint.h"
#include "tests/support.h"

namespace panel {
namespace {

using grid = std::vector<screen_cell>;  // paint_rows x paint_cols

grid blank_grid() { return grid(paint_rows * paint_cols); }

std::string number_text(const char *head, int n, const char *tail) {
  return head + std::to_string(n) + tail;
}

// The terminals' strings as their terminfo entries give them (padding left
// out, as tputs sends none at these speeds).
term_caps tmux_caps() {
  term_caps c = ansi_caps();
  c.sgr0 = "\033[m\017";
  for (int i = 8; i < 16; ++i) c.fg[static_cast<std::size_t>(i)] = number_text("\033[", 82 + i, "m");
  c.bce = true;  // as tmux behaves, whatever its entry says
  return c;
}
term_caps xterm_caps() {
  term_caps c = ansi_caps();
  c.sgr0 = "\033(B\033[m";
  c.clear = "\033[H\033[2J";
  c.bce = true;
  return c;
}
// 8 colours: bright foregrounds are bold instead (the display's mapping).
term_caps linux_caps() {
  term_caps c = ansi_caps();
  c.sgr0 = "\033[m\017";
  for (int i = 8; i < 16; ++i) c.fg[static_cast<std::size_t>(i)].clear();
  c.scroll_up = nullptr;
  c.scroll_down = nullptr;
  c.bce = true;
  return c;
}
// Erases in the terminal's own colours, and without ECH.
term_caps screen_caps() {
  term_caps c = linux_caps();
  c.bce = false;
  c.ech = nullptr;
  c.scroll_up = [](int n) { return number_text("\033[", n, "S"); };
  c.scroll_down = [](int n) { return number_text("\033[", n, "T"); };
  return c;
}
// Monochrome, no column address, no erasing of characters, no scrolling.
term_caps vt100_caps() {
  term_caps c = ansi_caps();
  c.sgr0 = "\033[m\017";
  for (auto &s : c.fg) s.clear();
  for (auto &s : c.bg) s.clear();
  c.hpa = nullptr;
  c.ech = nullptr;
  c.scroll_up = nullptr;
  c.scroll_down = nullptr;
  return c;
}
// Auto-margins without the xenl wait (the bottom right cell scrolls), and
// an SGR that cannot be merged.
term_caps ansi_no_xenl_caps() {
  term_caps c = ansi_caps();
  c.wrap_waits = false;
  c.bold = "\033[1m\033[0m\033[1m";
  return c;
}
// No auto-margins: the cursor stays on the last column.
term_caps no_margins_caps() {
  term_caps c = xterm_caps();
  c.margins_wrap = false;
  c.cuf1.clear();
  c.cuf = nullptr;
  return c;
}

struct terminal_kind {
  const char *name;
  term_caps (*caps)();
  colour_depth depth;
};
const terminal_kind terminals[] = {
    {"tmux-256color", tmux_caps, colour_depth::sixteen},
    {"xterm-256color", xterm_caps, colour_depth::sixteen},
    {"linux", linux_caps, colour_depth::eight},
    {"screen", screen_caps, colour_depth::eight},
    {"vt100", vt100_caps, colour_depth::mono},
    {"ansi", ansi_no_xenl_caps, colour_depth::sixteen},
    {"no-am", no_margins_caps, colour_depth::sixteen},
};

// 64-bit FNV-1a.
uint64_t fnv(const std::string &s) {
  uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char b : s) h = (h ^ b) * 0x100000001b3u;
  return h;
}

struct recorded {
  const char *name;
  std::size_t size;
  uint64_t hash;
};

// Screens in video memory terms, turned into cells as the display would for
// the terminal's colour depth.
struct video_screen {
  std::vector<video_cell> cells = std::vector<video_cell>(paint_rows * paint_cols, {U' ', 0x07});
  void put(int r, int c, char32_t ch, uint8_t attr) {
    cells[static_cast<std::size_t>(r * paint_cols + c)] = {ch, attr};
  }
  void text(int r, int c, const std::u32string &s, uint8_t attr) {
    for (char32_t ch : s) put(r, c++, ch, attr);
  }
  void box(int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) {
        const bool v = c == left || c == right, h = r == top || r == bottom;
        char32_t ch = h && v ? (r == top ? (c == left ? U'╔' : U'╗') : (c == left ? U'╚' : U'╝'))
                      : h    ? U'═'
                      : v    ? U'║'
                             : U' ';
        put(r, c, ch, attr);
      }
  }
  grid cells_for(colour_depth depth) const {
    grid g = blank_grid();
    for (std::size_t i = 0; i < g.size(); ++i) {
      g[i] = shown_cell(cells[i].ch, cells[i].attr, depth);
      // Wide glyphs take the next cell, as the display lays them out.
      if (i + 1 < g.size() && cells[i + 1].ch == covered_glyph) g[i + 1] = {covered_glyph, g[i].look};
    }
    return g;
  }
};

video_screen form8_screen() {
  test::reset_library();
  pan_activate(PANEL_BENCH_FORM);
  video_screen s;
  for (std::size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = video_base[i];
  pan_destroy();
  test::reset_library();
  return s;
}

// Boxes, UTF-8 and wide glyphs, fields in several colours and attributes,
// and some scattered text: everything the encoder weighs.
video_screen busy_screen() {
  video_screen s;
  for (int r = 0; r < paint_rows; ++r)
    for (int c = 0; c < paint_cols; ++c) s.put(r, c, U' ', 0x17);
  s.box(1, 2, 22, 77, 0x1F);
  s.text(2, 4, U"Name:", 0x1E);
  for (int c = 10; c < 40; ++c) s.put(2, c, U' ', 0x70);
  s.text(2, 10, U"Jané Müller", 0x70);
  s.text(4, 4, U"Town", 0x1B);
  s.text(4, 10, U"東京", 0x71);
  s.put(4, 11, covered_glyph, 0x71);
  s.put(4, 13, covered_glyph, 0x71);
  s.cells[static_cast<std::size_t>(4 * paint_cols + 10)].ch = U'東';
  s.cells[static_cast<std::size_t>(4 * paint_cols + 12)].ch = U'京';
  s.text(6, 4, U"░░▒▒▓▓██", 0x1C);
  s.text(8, 4, U"Blinking", 0x9E);
  s.text(9, 4, U"Reverse", 0x71);
  s.text(10, 4, U"Bright", 0xCF);
  for (int c = 4; c < 76; ++c) s.put(12, c, U'─', 0x13);
  std::mt19937 rng(20261220);
  const char32_t glyphs[] = {U'a', U'Z', U'é', U'·', U' ', U'9', U'€', U'ß'};
  for (int i = 0; i < 300; ++i) {
    const int r = 13 + static_cast<int>(rng() % 8), c = 4 + static_cast<int>(rng() % 72);
    s.put(r, c, glyphs[rng() % 8], static_cast<uint8_t>(rng() % 256));
  }
  // Runs of blanks in a field's colour, long and short.
  for (int c = 30; c < 70; ++c) s.put(20, c, U' ', 0x30);
  for (int c = 60; c < 63; ++c) s.put(15, c, U' ', 0x30);
  // The last column and the bottom right cell.
  s.put(0, 79, U'X', 0x4F);
  s.put(24, 79, U'Y', 0x4F);
  s.text(24, 0, U"F1 Help  F10 Quit", 0x30);
  return s;
}

// A pop-up over the screen.
video_screen with_popup(video_screen s) {
  s.box(8, 20, 14, 60, 0x4F);
  s.text(10, 24, U"Save changes? 保存", 0x4E);
  s.put(10, 40, covered_glyph, 0x4E);
  s.cells[static_cast<std::size_t>(10 * paint_cols + 39)].ch = U'保';
  s.cells[static_cast<std::size_t>(10 * paint_cols + 40)].ch = covered_glyph;
  s.cells[static_cast<std::size_t>(10 * paint_cols + 41)].ch = U'存';
  s.cells[static_cast<std::size_t>(10 * paint_cols + 42)].ch = covered_glyph;
  return s;
}

// A screen taller than the view, the view its rows first ... first + rows.
grid rows_of(const std::vector<video_cell> &tall, int first, colour_depth depth) {
  video_screen s;
  for (int r = 0; r < paint_rows; ++r)
    for (int c = 0; c < paint_cols; ++c)
      s.cells[static_cast<std::size_t>(r * paint_cols + c)] =
          tall[static_cast<std::size_t>((first + r) * paint_cols + c)];
  return s.cells_for(depth);
}

struct PaintBytes : ::testing::Test {
  std::vector<std::pair<std::string, std::string>> paints;  // name, bytes

  void paint_as(const std::string &name, const term_caps &caps, paint_state &state,
                const grid &want, int rows, int cols, int cursor_row, int cursor_col) {
    std::string out = "(not empty: painting appends)";
    const std::size_t before = out.size();
    paint(caps, state, want.data(), rows, cols, cursor_row, cursor_col, out);
    paints.emplace_back(name, out.substr(before));
  }

  void check(const std::vector<recorded> &golden) {
    std::string table;
    for (const auto &[name, bytes] : paints) {
      char line[160];
      std::snprintf(line, sizeof line, "    {\"%s\", %zu, 0x%016llxu},\n", name.c_str(), bytes.size(),
                    static_cast<unsigned long long>(fnv(bytes)));
      table += line;
    }
    ASSERT_EQ(golden.size(), paints.size()) << "the table as painted now:\n" << table;
    for (std::size_t i = 0; i < paints.size(); ++i) {
      SCOPED_TRACE(paints[i].first);
      EXPECT_EQ(golden[i].name, paints[i].first);
      EXPECT_EQ(golden[i].size, paints[i].second.size());
      EXPECT_EQ(golden[i].hash, fnv(paints[i].second));
    }
    if (HasFailure()) ADD_FAILURE() << "the table as painted now:\n" << table;
  }
};

TEST_F(PaintBytes, EveryPaintSendsTheBytesRecorded) {
  const video_screen form = form8_screen(), busy = busy_screen(), popup = with_popup(busy);
  // A taller screen for the scrolling view: the busy screen over the form.
  std::vector<video_cell> tall = busy.cells;
  tall.insert(tall.end(), form.cells.begin(), form.cells.end());
  for (const terminal_kind &t : terminals) {
    const std::string n = t.name;
    const term_caps caps = t.caps();
    // The form as vistrel first shows it, then a character typed into its
    // first field, the cursor moved alone, and the form again unchanged.
    {
      paint_state s;
      grid g = form.cells_for(t.depth);
      paint_as(n + " form first", caps, s, g, paint_rows, paint_cols, 9, 31);
      g[static_cast<std::size_t>(9 * paint_cols + 31)].glyph = U'J';
      paint_as(n + " form typed", caps, s, g, paint_rows, paint_cols, 9, 32);
      paint_as(n + " form cursor", caps, s, g, paint_rows, paint_cols, 11, 31);
      move_cursor(caps, s, 12, 40, paints.emplace_back(n + " form move", "").second);
      // After an empty screen (the clear alone), as the bench first paints.
      paint_state e;
      const grid empty = blank_grid();
      paint_as(n + " empty", caps, e, empty, paint_rows, paint_cols, -1, 0);
      paint_as(n + " form after empty", caps, e, form.cells_for(t.depth), paint_rows, paint_cols, 9,
               31);
    }
    {
      paint_state s;
      const grid b = busy.cells_for(t.depth), p = popup.cells_for(t.depth);
      paint_as(n + " busy first", caps, s, b, paint_rows, paint_cols, 2, 21);
      paint_as(n + " popup", caps, s, p, paint_rows, paint_cols, 10, 44);
      paint_as(n + " popup gone", caps, s, b, paint_rows, paint_cols, -1, 0);
      // The form replaces it all: cleared and drawn anew.
      paint_as(n + " busy to form", caps, s, form.cells_for(t.depth), paint_rows, paint_cols, 9, 31);
    }
    {
      // A 24-row terminal showing a taller screen, scrolled by a row, then
      // by three back up; then the bottom of it.
      term_caps short_caps = caps;
      short_caps.rows = 24;
      paint_state s;
      paint_as(n + " view 0", short_caps, s, rows_of(tall, 0, t.depth), 24, paint_cols, 2, 10);
      int shown_first = 0;
      for (int first : {1, 4, 1, 25}) {
        const grid g = rows_of(tall, first, t.depth);
        std::string out;
        scroll_area(short_caps, s, g.data(), 24, paint_cols, first - shown_first, out);
        paint(short_caps, s, g.data(), 24, paint_cols, 23, 5, out);
        paints.emplace_back(n + " view " + std::to_string(first), out);
        shown_first = first;
      }
    }
    {
      // A resize to 40 x 120: the area centred, cleared and drawn anew; a
      // change in it; back to the terminal's own size.
      term_caps big = caps;
      big.rows = 40;
      big.cols = 120;
      big.top = 7;
      big.left = 20;
      paint_state s;
      const grid b = busy.cells_for(t.depth), p = popup.cells_for(t.depth);
      paint_as(n + " busy 25x80", caps, s, b, paint_rows, paint_cols, 2, 21);
      s.valid = false;
      paint_as(n + " resized", big, s, b, paint_rows, paint_cols, 2, 21);
      paint_as(n + " resized popup", big, s, p, paint_rows, paint_cols, 10, 44);
      s.valid = false;
      paint_as(n + " resized back", caps, s, p, paint_rows, paint_cols, 10, 44);
      // A terminal narrower than the screen: the area's first 60 columns.
      term_caps narrow = caps;
      narrow.cols = 60;
      s.valid = false;
      paint_as(n + " narrow", narrow, s, b, paint_rows, 60, 2, 21);
    }
  }
  check({
    {"tmux-256color form first", 1009, 0x71348b0082d626c7u},
    {"tmux-256color form typed", 9, 0xb9806746076e4b8bu},
    {"tmux-256color form cursor", 8, 0x57729787490c4868u},
    {"tmux-256color form move", 5, 0x8b62f0c0e502bd6fu},
    {"tmux-256color empty", 10, 0xa5c1b17c7f2ffa25u},
    {"tmux-256color form after empty", 1009, 0x71348b0082d626c7u},
    {"tmux-256color busy first", 4092, 0x3b4e0c4cd91cb688u},
    {"tmux-256color popup", 414, 0xaa7ffb3edd76108cu},
    {"tmux-256color popup gone", 818, 0xc148cdf41b6fc7edu},
    {"tmux-256color busy to form", 1009, 0x71348b0082d626c7u},
    {"tmux-256color view 0", 4046, 0x64605e55e975a7c7u},
    {"tmux-256color view 1", 55, 0x5613ff123ee0103fu},
    {"tmux-256color view 4", 31, 0x6062b531fa0f9f90u},
    {"tmux-256color view 1", 359, 0xa79f7e7de33b382au},
    {"tmux-256color view 25", 1008, 0x860322baa778c387u},
    {"tmux-256color busy 25x80", 4092, 0x3b4e0c4cd91cb688u},
    {"tmux-256color resized", 5158, 0xd2bd06138494c8a6u},
    {"tmux-256color resized popup", 415, 0x29b008e82436fbbfu},
    {"tmux-256color resized back", 3921, 0x8464f92f5f5268e8u},
    {"tmux-256color narrow", 3215, 0x5f8ddb60fb3972e8u},
    {"xterm-256color form first", 1010, 0x772fd65a42077d51u},
    {"xterm-256color form typed", 9, 0xb9806746076e4b8bu},
    {"xterm-256color form cursor", 8, 0x57729787490c4868u},
    {"xterm-256color form move", 5, 0x8b62f0c0e502bd6fu},
    {"xterm-256color empty", 13, 0xf2ea1342cb3971c7u},
    {"xterm-256color form after empty", 1010, 0x772fd65a42077d51u},
    {"xterm-256color busy first", 4093, 0xbcff80dd94f4970au},
    {"xterm-256color popup", 414, 0xaa7ffb3edd76108cu},
    {"xterm-256color popup gone", 818, 0xc148cdf41b6fc7edu},
    {"xterm-256color busy to form", 1010, 0x772fd65a42077d51u},
    {"xterm-256color view 0", 4047, 0x8d9cc92c62b45909u},
    {"xterm-256color view 1", 55, 0x5613ff123ee0103fu},
    {"xterm-256color view 4", 31, 0x6062b531fa0f9f90u},
    {"xterm-256color view 1", 359, 0xa79f7e7de33b382au},
    {"xterm-256color view 25", 1009, 0x3244177bfae281edu},
    {"xterm-256color busy 25x80", 4093, 0xbcff80dd94f4970au},
    {"xterm-256color resized", 5161, 0x4258746e6577b788u},
    {"xterm-256color resized popup", 415, 0x29b008e82436fbbfu},
    {"xterm-256color resized back", 3922, 0x757d73b9c7d87032u},
    {"xterm-256color narrow", 3216, 0x7a8ef7bd0ade878eu},
    {"linux form first", 1013, 0xa4bb2ec05c2bb91au},
    {"linux form typed", 11, 0x56169faf95227c18u},
    {"linux form cursor", 8, 0x57729787490c4868u},
    {"linux form move", 5, 0x8b62f0c0e502bd6fu},
    {"linux empty", 10, 0xa5c1b17c7f2ffa25u},
    {"linux form after empty", 1003, 0x03e7313e8c73fc1au},
    {"linux busy first", 4387, 0x7f51bd34642ff002u},
    {"linux popup", 414, 0xafa765e3516d4070u},
    {"linux popup gone", 920, 0x0cf55345898d0ca4u},
    {"linux busy to form", 1013, 0xa4bb2ec05c2bb91au},
    {"linux view 0", 4337, 0x2ed05f526ded7432u},
    {"linux view 1", 4365, 0x52601c34ef6b82d3u},
    {"linux view 4", 4058, 0xcd6b3ebd1a77fd31u},
    {"linux view 1", 4365, 0x52601c34ef6b82d3u},
    {"linux view 25", 1012, 0x6739af607f67a4ccu},
    {"linux busy 25x80", 4387, 0x7f51bd34642ff002u},
    {"linux resized", 5598, 0x318c53f7500aa3cfu},
    {"linux resized popup", 415, 0x73b839e1e7383e4bu},
    {"linux resized back", 4171, 0x2ba5f53a05c118beu},
    {"linux narrow", 3458, 0x58e1c84c4dcf4977u},
    {"screen form first", 1079, 0xa0261f677184f2b3u},
    {"screen form typed", 11, 0x56169faf95227c18u},
    {"screen form cursor", 8, 0x57729787490c4868u},
    {"screen form move", 5, 0x8b62f0c0e502bd6fu},
    {"screen empty", 10, 0xa5c1b17c7f2ffa25u},
    {"screen form after empty", 1069, 0xbb492cd7b27badb3u},
    {"screen busy first", 6277, 0x4686b370d0214058u},
    {"screen popup", 538, 0x7fdb37eba9596419u},
    {"screen popup gone", 1084, 0xd16981a6129c66b4u},
    {"screen busy to form", 1079, 0xa0261f677184f2b3u},
    {"screen view 0", 6172, 0x3b371b3b3928c911u},
    {"screen view 1", 130, 0xe75a1c98dfeeaa2cu},
    {"screen view 4", 20, 0x00a36b604f69d0c6u},
    {"screen view 1", 454, 0x61e27b272d9b6606u},
    {"screen view 25", 1078, 0xdfda4cd0555d043bu},
    {"screen busy 25x80", 6277, 0x4686b370d0214058u},
    {"screen resized", 6429, 0x51bd452bab3eb429u},
    {"screen resized popup", 539, 0x2289c1f5c0ada3e4u},
    {"screen resized back", 5817, 0x8a7bc61067ca7cefu},
    {"screen narrow", 4881, 0x21905a0dae19b044u},
    {"vt100 form first", 855, 0x34a2af70be4ea97du},
    {"vt100 form typed", 7, 0xc8f4f5365c73ded1u},
    {"vt100 form cursor", 8, 0x57729787490c4868u},
    {"vt100 form move", 5, 0x8b62f0c0e502bd6fu},
    {"vt100 empty", 10, 0xa5c1b17c7f2ffa25u},
    {"vt100 form after empty", 845, 0x247b59569776e47du},
    {"vt100 busy first", 2765, 0x54fbc7270f4982bfu},
    {"vt100 popup", 451, 0x2d0ca761440f6e05u},
    {"vt100 popup gone", 576, 0xc96a76a8f9076a7du},
    {"vt100 busy to form", 855, 0x34a2af70be4ea97du},
    {"vt100 view 0", 2727, 0x035f41fee70a3646u},
    {"vt100 view 1", 2755, 0x97d70c6862260159u},
    {"vt100 view 4", 2444, 0x408fd40297954734u},
    {"vt100 view 1", 2755, 0x97d70c6862260159u},
    {"vt100 view 25", 854, 0xcf60c2f1b9bdb621u},
    {"vt100 busy 25x80", 2765, 0x54fbc7270f4982bfu},
    {"vt100 resized", 2859, 0x966242d66b5a33b5u},
    {"vt100 resized popup", 458, 0x87d6293b2300d3d0u},
    {"vt100 resized back", 2726, 0xb2bbbc345aa54e3du},
    {"vt100 narrow", 2188, 0x5c3de89df90d9e1eu},
    {"ansi form first", 2538, 0xce0332f1a143be59u},
    {"ansi form typed", 9, 0xb9806746076e4b8bu},
    {"ansi form cursor", 8, 0x57729787490c4868u},
    {"ansi form move", 5, 0x8b62f0c0e502bd6fu},
    {"ansi empty", 9, 0x9789c7eef6ea6f9cu},
    {"ansi form after empty", 2529, 0x08805cef7a8638eau},
    {"ansi busy first", 5827, 0xf6e804a8f492324du},
    {"ansi popup", 546, 0xaaf81847e1836944u},
    {"ansi popup gone", 982, 0xe747b874ebfdfc7du},
    {"ansi busy to form", 2444, 0xe013a0f1a28d3cb4u},
    {"ansi view 0", 5731, 0x356e96c3c6b5ebd2u},
    {"ansi view 1", 124, 0x2104433843c6515cu},
    {"ansi view 4", 276, 0x98abb688a2a55661u},
    {"ansi view 1", 457, 0xc216ff379a955c0bu},
    {"ansi view 25", 2371, 0xd3c5ac437f40c91cu},
    {"ansi busy 25x80", 5827, 0xf6e804a8f492324du},
    {"ansi resized", 5988, 0xc86b333efe0b7df3u},
    {"ansi resized popup", 539, 0x0135e5c3fb2914b0u},
    {"ansi resized back", 5457, 0xf3e67e0e5daa7227u},
    {"ansi narrow", 4531, 0xb9c9b8575be1fe05u},
    {"no-am form first", 1010, 0x772fd65a42077d51u},
    {"no-am form typed", 9, 0xb9806746076e4b8bu},
    {"no-am form cursor", 8, 0x57729787490c4868u},
    {"no-am form move", 6, 0x4b6824c562894089u},
    {"no-am empty", 13, 0xf2ea1342cb3971c7u},
    {"no-am form after empty", 1010, 0x772fd65a42077d51u},
    {"no-am busy first", 4280, 0x0dbc3d14d9be84b6u},
    {"no-am popup", 414, 0xaa7ffb3edd76108cu},
    {"no-am popup gone", 818, 0xc148cdf41b6fc7edu},
    {"no-am busy to form", 1010, 0x772fd65a42077d51u},
    {"no-am view 0", 4234, 0x9df7c542a0293f35u},
    {"no-am view 1", 54, 0xba92287a31204156u},
    {"no-am view 4", 31, 0x6062b531fa0f9f90u},
    {"no-am view 1", 363, 0xf6e739ef4a51c050u},
    {"no-am view 25", 1009, 0x3244177bfae281edu},
    {"no-am busy 25x80", 4280, 0x0dbc3d14d9be84b6u},
    {"no-am resized", 5166, 0x3b68ba01396367d3u},
    {"no-am resized popup", 415, 0x29b008e82436fbbfu},
    {"no-am resized back", 4077, 0xbc0fbe7008e834a9u},
    {"no-am narrow", 3345, 0x97c590ea7ddd83d4u},
  });
}

}  // namespace
}  // namespace panel
