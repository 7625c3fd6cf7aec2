// CP437 <-> Unicode tables and conversions.
#include "panel/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "panel/pan.h"

namespace panel {
namespace {

TEST(Cp437, RoundTripsEveryByteThroughUnicode) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(unicode_to_cp437(cp437_unicode[b]), b) << "byte " << b;
  }
}

TEST(Cp437, DecodesOneUtf8Character) {
  struct {
    std::string bytes;
    int length;  // 0: invalid
    char32_t cp;
  } cases[] = {
      {"A", 1, U'A'},
      {"\x7F", 1, 0x7F},
      {"\xC2\x80", 2, 0x80},
      {"\xDF\xBFx", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xE2\x94\x80", 3, 0x2500},
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"", 0, 0},
      {"\x80", 0, 0},              // continuation without a lead
      {"\xC1\xBF", 0, 0},          // overlong two bytes
      {"\xE0\x9F\xBF", 0, 0},      // overlong three bytes
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong four bytes
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},
      {"\xE2\x94", 0, 0},      // cut short
      {"\xE2\x28\xA1", 0, 0},  // not a continuation
  };
  for (const auto &c : cases) {
    char32_t cp = 0xDEAD;
    EXPECT_EQ(decode_utf8_char(c.bytes, cp), c.length) << testing::PrintToString(c.bytes);
    if (c.length > 0) {
      EXPECT_EQ(cp, c.cp);
    }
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

// The internal conversion and the public call share one strict decoder: an
// overlong form, a surrogate or a value past U+10FFFF is never a character,
// and each broken piece is one '?'.
TEST(Cp437, InternalAndPublicConversionAgreeOnBrokenUtf8) {
  struct {
    std::string utf8, cp437;
  } cases[] = {
      {"\xC0\x80", "??"},              // overlong NUL
      {"\xC1\x81", "??"},              // overlong 'A'
      {"\xE0\x80\xAF", "???"},         // overlong '/'
      {"\xED\xA0\x80", "???"},         // surrogate
      {"\xF4\x90\x80\x80", "????"},    // past U+10FFFF
      {"\xE2\x95" "A", "?A"},            // cut short: one piece
      {"\x80x\xF0\x9F\x98", "?x?"},    // stray continuation, cut at the end
      {"\xE2\x95\x90", "\xCD"},         // valid: ═
  };
  for (const auto &c : cases) {
    EXPECT_EQ(cp437_from_utf8(c.utf8), c.cp437) << testing::PrintToString(c.utf8);
    std::string out(c.utf8.size() + 1, 'X');
    std::size_t n = pan_utf8_to_cp437(c.utf8.c_str(), out.data(), out.size());
    EXPECT_EQ(out.substr(0, n), c.cp437) << testing::PrintToString(c.utf8);
  }
}

// Runs a conversion call into a buffer of `size` bytes (filled with 'X'
// first, so a write past the result shows) and returns what it wrote.
struct converted {
  std::size_t needed;
  std::string buffer;  // all `size` bytes, as left
};
converted convert(size_t (*call)(const char *, char *, size_t), const char *text,
                  std::size_t size) {
  std::string buffer(size + 4, 'X');
  std::size_t needed = call(text, size == 0 ? nullptr : buffer.data(), size);
  EXPECT_EQ(buffer.substr(size), "XXXX") << "wrote past the buffer";
  return {needed, buffer.substr(0, size)};
}

TEST(Cp437Conversion, ToUtf8AtBufferEdges) {
  // "A╔é": 1 + 3 + 2 bytes.
  const char *text = "A\xC9\x82";
  struct {
    std::size_t size;
    std::string written;  // the buffer up to and including its terminator
  } cases[] = {
      {7, std::string("A╔é\0", 7)},  // exact fit
      {6, std::string("A╔\0", 5)},   // one byte short: é is left out whole
      {5, std::string("A╔\0", 5)},  {4, std::string("A\0", 2)},  // nor ╔ cut
      {2, std::string("A\0", 2)},   {1, std::string("\0", 1)},
  };
  for (const auto &c : cases) {
    converted r = convert(pan_cp437_to_utf8, text, c.size);
    EXPECT_EQ(r.needed, 6u) << "size " << c.size;
    EXPECT_EQ(r.buffer.substr(0, c.written.size()), c.written) << "size " << c.size;
  }
  EXPECT_EQ(convert(pan_cp437_to_utf8, text, 0).needed, 6u);  // nothing written, NULL buffer
}

TEST(Cp437Conversion, ToCp437AtBufferEdges) {
  const char *text = "A╔é";  // becomes 3 bytes
  struct {
    std::size_t size;
    std::string written;
  } cases[] = {
      {4, std::string("A\xC9\x82\0", 4)},
      {3, std::string("A\xC9\0", 3)},
      {1, std::string("\0", 1)},
  };
  for (const auto &c : cases) {
    converted r = convert(pan_utf8_to_cp437, text, c.size);
    EXPECT_EQ(r.needed, 3u) << "size " << c.size;
    EXPECT_EQ(r.buffer.substr(0, c.written.size()), c.written) << "size " << c.size;
  }
  EXPECT_EQ(convert(pan_utf8_to_cp437, text, 0).needed, 3u);
}

TEST(Cp437Conversion, EmptyAndNullText) {
  for (auto call : {pan_cp437_to_utf8, pan_utf8_to_cp437}) {
    for (const char *text : {"", static_cast<const char *>(nullptr)}) {
      converted r = convert(call, text, 3);
      EXPECT_EQ(r.needed, 0u);
      EXPECT_EQ(r.buffer[0], '\0');
      EXPECT_EQ(convert(call, text, 0).needed, 0u);
    }
  }
}

// Whole results, in a buffer with room to spare.
std::string to_cp437(const std::string &utf8) {
  std::string out(utf8.size() + 1, 'X');
  std::size_t n = pan_utf8_to_cp437(utf8.c_str(), out.data(), out.size());
  EXPECT_EQ(out[n], '\0');
  return out.substr(0, n);
}
std::string to_utf8(const std::string &cp437) {
  std::string out(cp437.size() * 3 + 1, 'X');
  std::size_t n = pan_cp437_to_utf8(cp437.c_str(), out.data(), out.size());
  EXPECT_EQ(out[n], '\0');
  return out.substr(0, n);
}

TEST(Cp437Conversion, InvalidAndUnmappableUtf8BecomeQuestionMarks) {
  struct {
    const char *name;
    std::string utf8, cp437;
  } cases[] = {
      {"no code page 437 form", "€ 😀 ☃", "? ? ?"},
      {"lone continuation bytes",
       "a\x80\xBF"
       "b",
       "a??b"},
      {"lead byte at the end", "ab\xC3", "ab?"},
      {"sequence cut by ASCII", "\xE2\x94z", "?z"},
      {"overlong forms, one '?' per broken byte", "\xC0\xAF\xC1\x81\xE0\x80\xAF", "???????"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5", "?????"},
      {"never-valid bytes", "\xFE\xFF", "??"},
      {"PC glyphs and controls", "☺♦◙⌂\t\x01", "\x01\x04\x0A\x7F\t\x01"},
      {"no-break space", "\u00A0", "\xFF"},
  };
  for (const auto &c : cases) EXPECT_EQ(to_cp437(c.utf8), c.cp437) << c.name;
}

TEST(Cp437Conversion, EveryByteRoundTripsAsTheScreenDrawsIt) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = to_utf8(all);
  EXPECT_EQ(utf8, utf8_from_cp437(all, true));  // controls as the PC glyphs
  EXPECT_EQ(to_cp437(utf8), all);
  EXPECT_EQ(to_utf8(std::string("ab\0cd", 5)), "ab");  // byte 0 ends field text
}

}  // namespace
}  // namespace panel
