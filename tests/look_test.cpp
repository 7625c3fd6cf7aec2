// The look of cells: attribute bytes as terminal colours and attributes,
// and CP437 bytes as glyphs of width 1.
#include "panel/look.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

#include "panel/cp437.h"

namespace panel {
namespace {

// PC numbers put blue in bit 0 and red in bit 2, while ANSI puts them the other way round, so the
// mapping swaps those bits and keeps green and the bright bit. PC 3 (011) becomes 6 (110), and PC
// 11 (1011) becomes 14 (1110).
TEST(Look, PcColoursToAnsi) {
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), ansi[pc]) << "PC colour " << pc;
}

// The expected fg and bg are ANSI numbers, not the PC numbers held in the attribute byte: 0x4E has
// PC foreground 14 and background 4, which come out as 11 and 1.
struct look_case {
  uint8_t attr;
  colour_depth depth;
  int fg, bg;
  bool bold, underline, reverse, blink, blank;
};

TEST(Look, AttributeBytes) {
  using enum colour_depth;
  // Bit 7 is blink at each depth, so it never brightens the background. Mono rows stay at 7 on 0
  // even when reversed, because the reverse flag alone carries the swap.
  const look_case cases[] = {
      // 16 colours: bit 3 is the bright colour, never bold.
      {0x07, sixteen, 7, 0, false, false, false, false, false},
      {0x1F, sixteen, 15, 4, false, false, false, false, false},
      {0x4E, sixteen, 11, 1, false, false, false, false, false},
      {0x70, sixteen, 0, 7, false, false, false, false, false},
      {0x8F, sixteen, 15, 0, false, false, false, true, false},
      {0x00, sixteen, 0, 0, false, false, false, false, false},
      // 8 colours: bit 3 is bold on the base colour.
      {0x1F, eight, 7, 4, true, false, false, false, false},
      {0x0E, eight, 3, 0, true, false, false, false, false},
      {0x62, eight, 2, 3, false, false, false, false, false},
      {0x87, eight, 7, 0, false, false, false, true, false},
      // Monochrome: the adapter's few looks.
      {0x07, mono, 7, 0, false, false, false, false, false},
      {0x0F, mono, 7, 0, true, false, false, false, false},
      {0x01, mono, 7, 0, false, true, false, false, false},
      {0x09, mono, 7, 0, true, true, false, false, false},
      {0x71, mono, 7, 0, false, true, false, false, false},
      {0x70, mono, 7, 0, false, false, true, false, false},
      {0x78, mono, 7, 0, true, false, true, false, false},
      {0xF0, mono, 7, 0, false, false, true, true, false},
      {0x17, mono, 7, 0, false, false, false, false, false},
      {0x87, mono, 7, 0, false, false, false, true, false},
      {0x00, mono, 7, 0, false, false, false, false, true},
      {0x08, mono, 7, 0, false, false, false, false, true},
      {0x80, mono, 7, 0, false, false, false, false, true},
      {0x88, mono, 7, 0, false, false, false, false, true},
  };
  for (const auto &c : cases) {
    cell_look l = attr_look(c.attr, c.depth);
    // The attribute is printed in decimal, so a failure on 0x1F reads "attribute 31".
    std::string what = "attribute " + std::to_string(c.attr) + " depth " +
                       std::to_string(static_cast<int>(c.depth));
    EXPECT_EQ(l.fg, c.fg) << what;
    EXPECT_EQ(l.bg, c.bg) << what;
    EXPECT_EQ(l.bold, c.bold) << what;
    EXPECT_EQ(l.underline, c.underline) << what;
    EXPECT_EQ(l.reverse, c.reverse) << what;
    EXPECT_EQ(l.blink, c.blink) << what;
    EXPECT_EQ(l.blank, c.blank) << what;
    // The pair is checked against the colours the look itself reports, so a wrong fg or bg fails
    // above without also failing here.
    EXPECT_EQ(l.pair, colour_pair(l.fg, l.bg, c.depth)) << what;
  }
}

TEST(Look, EveryColourCombinationHasItsOwnPairInRange) {
  for (colour_depth d : {colour_depth::eight, colour_depth::sixteen}) {
    std::set<int> pairs;
    // Stopping at 127 leaves out the blink bit, which adds no colours: 0x87 has the same ones as
    // 0x07.
    for (int a = 0; a < 128; ++a) {
      cell_look l = attr_look(static_cast<uint8_t>(a), d);
      int p = l.pair;
      EXPECT_GE(p, 0);
      EXPECT_LT(p, pair_count(d));
      // The set drops repeats, so its size counts distinct pairs: 8 foregrounds by 8 backgrounds
      // give 64, and 16 by 8 give 128.
      pairs.insert(p);
    }
    // 8 colours fold bit 3 into bold, so half the bytes share pairs.
    EXPECT_EQ(pairs.size(), d == colour_depth::eight ? 64u : 128u);
  }
}

// With 16 colours, 128 distinct pairs that all avoid 0 need numbers up to at least 128, so
// pair_count must be 129 or more there.
TEST(Look, PairZeroIsLightGreyOnBlackOnlyWithEightColours) {
  EXPECT_EQ(attr_look(0x07, colour_depth::eight).pair, 0);
  // With 16 colours pair 0 is the terminal's own colours: never a cell's.
  for (int a = 0; a < 128; ++a)
    EXPECT_NE(attr_look(static_cast<uint8_t>(a), colour_depth::sixteen).pair, 0) << a;
}

// An empty want, or an empty pen inside it, stands for the terminal's own colours, which differs
// from an explicit {0, 0}, black on black.
struct shown_case {
  uint8_t ch, attr;
  colour_depth depth;
  screen_cell want;
};

TEST(Look, CellsAsTheTerminalShowsThem) {
  using enum colour_depth;
  const pen grey_on_black{7, 0}, white_on_blue{15, 4}, bold_on_blue{7, 4, true};
  pen reversed;
  reversed.reverse = true;
  // The byte matters as well as the attribute: 0x00 with attribute 0x00 gives the default cell,
  // but a space with the same attribute keeps a black pen at 16 colours.
  const shown_case cases[] = {
      // Video memory nothing wrote is the terminal's own blank everywhere.
      {0x00, 0x00, sixteen, {}},
      {0x00, 0x00, eight, {}},
      {0x00, 0x00, mono, {}},
      // A written black-on-black cell keeps its colours.
      {' ', 0x00, sixteen, {U' ', {0, 0}}},
      {'A', 0x07, sixteen, {U'A', grey_on_black}},
      // With 8 colours light grey on black is the terminal's own colours.
      {'A', 0x07, eight, {U'A', {}}},
      {'A', 0x1F, sixteen, {U'A', white_on_blue}},
      {'A', 0x1F, eight, {U'A', bold_on_blue}},
      {0xC9, 0x1F, sixteen, {U'╔', white_on_blue}},
      {'A', 0x70, mono, {U'A', reversed}},
      {'A', 0x00, mono, {U' ', {}}},
  };
  for (const shown_case &c : cases)
    EXPECT_EQ(shown_cell(c.ch, c.attr, c.depth), c.want)
        << "char " << int(c.ch) << " attr " << int(c.attr) << " depth " << int(c.depth);
}

// Bytes in the control range have glyphs too, such as 0x04 and 0x7F, while 0x00 becomes a space.
// Only mono lets the attribute change the glyph, blanking it for 0x00 and 0x88.
TEST(Look, Glyphs) {
  struct {
    uint8_t ch, attr;
    colour_depth depth;
    char32_t glyph;
  } cases[] = {
      {0x00, 0x07, colour_depth::sixteen, U' '},    {0xC4, 0x07, colour_depth::sixteen, U'\u2500'},
      {0x04, 0x07, colour_depth::eight, U'\u2666'}, {0x7F, 0x07, colour_depth::mono, U'\u2302'},
      {'A', 0x00, colour_depth::sixteen, U'A'},  // colours hide it, not the glyph
      {'A', 0x00, colour_depth::mono, U' '},        {'A', 0x88, colour_depth::mono, U' '},
      {'A', 0x01, colour_depth::mono, U'A'},
  };
  for (const auto &c : cases) EXPECT_EQ(cell_glyph(c.ch, c.attr, c.depth), c.glyph) << int(c.ch);
}

// A glyph of any other width would shift the rest of its row; wcwidth gives -1 for an unprintable
// character and 0 for a combining one.
TEST(Look, EveryGlyphIsOneColumnWide) {
  // Copied into a string because a later setlocale call may overwrite the storage behind the
  // returned pointer.
  std::string old = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth depends on LC_CTYPE. A failed setlocale leaves the locale as it was, so the skip has
  // nothing to restore.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 0; b < 256; ++b) {
    char32_t g = cell_glyph(static_cast<uint8_t>(b), 0x07, colour_depth::sixteen);
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << "byte " << b;
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_CTYPE, old.c_str());
}

}  // namespace
}  // namespace panel
