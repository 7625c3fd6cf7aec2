// CP437 <-> Unicode tables and conversions.
#include "panel/cp437.h"

#include <gtest/gtest.h>

namespace panel {
namespace {

TEST(Cp437, RoundTripsEveryByteThroughUnicode) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(unicode_to_cp437(cp437_unicode[b]), b) << "byte " << b;
  }
}

TEST(Cp437, GlyphsOfSpecialBytes) {
  struct {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {{0x00, U' '},      {0x04, U'\u2666'}, {0x01, U'\u263A'}, {0x7F, U'\u2302'},
               {0xFF, U'\u00A0'}, {0xC4, U'\u2500'}, {0xCD, U'\u2550'}, {0xB3, U'\u2502'},
               {0xDB, U'\u2588'}, {'A', U'A'}};
  for (auto c : cases) EXPECT_EQ(cp437_glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, ConvertsUtf8BothWays) {
  EXPECT_EQ(cp437_from_utf8("╔═╗\n║x║"), "\xC9\xCD\xBB\n\xBAx\xBA");
  EXPECT_EQ(utf8_from_cp437("\xC9\xCD\xBB\n"), "╔═╗\n");
  EXPECT_EQ(utf8_from_cp437(std::string("\x04\n\0", 3), true), "♦◙ ");
  EXPECT_EQ(cp437_from_utf8("€ and \xFF"), "? and ?");
  EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

}  // namespace
}  // namespace panel
