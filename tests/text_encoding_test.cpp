// Text beyond code page 437: cells holding any character, wide characters in
// two cells through every edit, combining marks composed, the UTF-8 text
// mode of every string call, and UTF-8 definitions found without the mark.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/look.h"
#include "panel/mem_display.h"
#include "panel/paint.h"
#include "panel/unicode.h"
#include "tests/support.h"

namespace panel {
namespace {

using test::screen_text;

// One field of six cells on row 0 (columns 2-7), one of four that runs over
// the row end (columns 18-19 of row 0, 0-1 of row 1), and a protected rest.
const char *const form =
    "size 0 0 2 19\n"
    "tag $ p\n"
    "tag # u six\n"
    "tag % u wrap\n"
    "$#      $        %\n"
    "  $\n";

class TextTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    test::LibraryTest::SetUp();
    pan_text_encoding(PAN_TEXT_UTF8);
  }
  std::string get(const char *name) {
    std::string text(pan_field_size(name, 1), '\0');
    pan_get_field(name, 1, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  // Types UTF-8 text into the field six from its first cell (after keys
  // that come first), then ends with Esc.
  void type(const std::string &text, std::initializer_list<uint16_t> before = {}) {
    mem::push_keys(before);
    mem::push_chars(text);
    mem::push_keys({PAN_KEY_ESC});
    pan_execute("six", 1, 0);
  }
};

TEST_F(TextTest, CharactersOfOneToFourBytesGoInAndComeOut) {
  pan_activate(form);
  const struct {
    const char *text, *stored;
    std::size_t size;
  } cases[] = {
      {"abc", "abc   ", 7},
      {"Łódź", "Łódź  ", 10},    // two-byte letters
      {"€—→", "€—→   ", 13},     // three-byte symbols
      {"𝐀x", "𝐀x    ", 10},     // a four-byte letter, one cell wide
      {"東京", "東京  ", 9},     // wide: two cells each
      {"😀ab", "😀ab  ", 9},     // an emoji is wide too
      {"東京東京", "東京東", 10},  // cut to the six cells
      {"ab東京東", "ab東京", 9},  // a wide one without two cells left is dropped
  };
  for (const auto &c : cases) {
    pan_put_field("six", 1, c.text);
    EXPECT_EQ(get("six"), c.stored) << c.text;
    EXPECT_EQ(pan_field_size("six", 1), c.size) << c.text;
  }
  // The same cells in code page 437: a byte a cell, '?' for what it lacks.
  pan_put_field("six", 1, "é東");
  pan_text_encoding(PAN_TEXT_CP437);
  EXPECT_EQ(pan_field_size("six", 1), 7u);
  char text[8];
  pan_get_field("six", 1, text);
  EXPECT_EQ(std::string(text), "\x82??   ");
  pan_put_field("six", 1, "\x82\x01");
  pan_text_encoding(PAN_TEXT_UTF8);
  EXPECT_EQ(get("six"), "é☺    ");
}

TEST_F(TextTest, PutFieldComposesMarksAndReplacesBrokenText) {
  pan_activate(form);
  // What cannot stand in a cell shows as U+FFFD, as broken UTF-8 does; it was
  // dropped without a trace, so "1\u200B0" became "10".
  pan_put_field("six", 1, "e\u0301o\u0308\u0301");  // é, then ö with a mark left over
  EXPECT_EQ(get("six"), "éö\uFFFD   ");
  pan_put_field("six", 1, "a\xFF" "b\u200Bc");  // broken byte, zero-width space
  EXPECT_EQ(get("six"), "a\uFFFDb\uFFFDc ");
  pan_put_field("six", 1, "\uFEFFx\u0085y\u200D");  // a mark of order, a C1 control, a joiner
  EXPECT_EQ(get("six"), "\uFFFDx\uFFFDy\uFFFD ");
}

TEST_F(TextTest, AWideCharacterNeverSplitsOverARowEnd) {
  pan_activate(form);
  // wrap: (0,18) (0,19) (1,0) (1,1)
  pan_put_field("wrap", 1, "ab東c");
  EXPECT_EQ(get_code(0, 18), U'a');
  EXPECT_EQ(get_code(0, 19), U'b');
  EXPECT_EQ(get_code(1, 0), U'東');
  EXPECT_EQ(get_code(1, 1), wide_tail);
  EXPECT_EQ(get("wrap"), "ab東");
  pan_put_field("wrap", 1, "a東b");
  EXPECT_EQ(get_code(0, 19), U' ');  // the row has one cell left: a blank
  EXPECT_EQ(get_code(1, 0), U'東');
  EXPECT_EQ(get("wrap"), "a 東");
  // Typed there, the same: the character goes on to the next row.
  pan_put_field("wrap", 1, "a");
  mem::push_keys({PAN_KEY_RIGHT});
  mem::push_chars("東");
  mem::push_keys({PAN_KEY_ESC});
  pan_execute("wrap", 1, 0);
  EXPECT_EQ(get("wrap"), "a 東");
}

TEST_F(TextTest, TypingWideCharacters) {
  const struct {
    const char *name;
    std::string start, typed;
    std::initializer_list<uint16_t> before;
    std::string after;
    int bells;
  } cases[] = {
      {"overtype", "abcdef", "東", {}, "東cdef", 0},
      {"insert", "abcd", "東", {PAN_KEY_INSERT}, "東abcd", 0},
      {"insert pushes out the last", "abcdef", "東", {PAN_KEY_INSERT}, "東abcd", 0},
      {"narrow over half a wide one", "東京", "x", {}, "x 京  ", 0},
      {"at the last cell: refused", "abcde", "東", {PAN_KEY_END}, "abcde ", 1},
      {"then narrow still fits", "abcde", "東x", {PAN_KEY_END}, "abcdex", 1},
      {"composed with the letter before", "", "e\u0301", {}, "é     ", 0},
      {"a mark with no letter: refused", "", "\u0301", {}, "      ", 1},
      {"a mark that makes nothing: refused", "", "q\u0301", {}, "q     ", 1},
      {"zero-width and C1 controls: refused", "", "a\u200B\u0085b", {}, "ab    ", 2},
  };
  for (const auto &c : cases) {
    test::reset_library();
    pan_text_encoding(PAN_TEXT_UTF8);
    pan_activate(form);
    pan_put_field("six", 1, c.start.c_str());
    mem::reset_bells();
    type(c.typed, c.before);
    EXPECT_EQ(get("six"), c.after) << c.name;
    EXPECT_EQ(mem::bells(), c.bells) << c.name;
  }
}

TEST_F(TextTest, DeleteCtrlEndAndTheCursorTakeAPairAsOneCharacter) {
  pan_activate(form);
  pan_put_field("six", 1, "a東京b");
  // Delete on 東: the rest moves up by a whole character.
  type("", {PAN_KEY_RIGHT, PAN_KEY_DELETE});
  EXPECT_EQ(get("six"), "a京b  ");
  // Right from a steps over both cells of 京; typing lands after it.
  type("x", {PAN_KEY_RIGHT, PAN_KEY_RIGHT});
  EXPECT_EQ(get("six"), "a京x  ");
  // Left from the cell after 京 stands on 京, never on its second cell.
  mem::push_keys({PAN_KEY_RIGHT, PAN_KEY_RIGHT, PAN_KEY_LEFT, PAN_KEY_ESC});
  pan_execute("six", 1, 0);
  EXPECT_EQ(pan_col, 3);
  // End stands on the character the last cell belongs to.
  pan_put_field("six", 1, "abcd東");
  mem::push_keys({PAN_KEY_END, PAN_KEY_ESC});
  pan_execute("six", 1, 0);
  EXPECT_EQ(pan_col, 6);
  // Ctrl+End on 京 blanks it and everything after.
  pan_put_field("six", 1, "a京x");
  type("", {PAN_KEY_RIGHT, PAN_KEY_CTRL_END});
  EXPECT_EQ(get("six"), "a     ");
  EXPECT_EQ(get_code(0, 3), U' ');
}

TEST_F(TextTest, ListItemsAndFieldNamesInBothEncodings) {
  // Item texts are taken in the encoding in force when the list is shown.
  pan_list *list = pan_linit();
  list->row = 0;
  list->col = 0;
  list->height = 2;
  list->width = 8;
  list->border = 0;
  pan_ladd(list, "東京 €", nullptr);
  pan_ladd(list, "Jos\x82", nullptr);  // code page 437 bytes are no UTF-8
  pan_lact(list);
  EXPECT_EQ(screen_text(0, 1, 1, 8), "東京 €  \nJos\uFFFD    ");
  pan_destroy();
  pan_text_encoding(PAN_TEXT_CP437);
  pan_lact(list);
  EXPECT_EQ(screen_text(1, 1, 1, 8), "José    ");
  pan_destroy();
  pan_lfree(list, 0, 0);
  // Names are ASCII: the same in both, and pan_field_name after a key too.
  pan_activate(form);
  for (int encoding : {PAN_TEXT_CP437, PAN_TEXT_UTF8}) {
    pan_text_encoding(encoding);
    pan_field_attr("SIX", 1, "r");
    mem::push_keys({PAN_KEY_ESC});
    pan_execute("six", 1, 0);
    EXPECT_STREQ(pan_field_name, "SIX");
  }
}

TEST_F(TextTest, KeysGiveTheirCharacterInUtf8ModeAndTheirByteInCp437) {
  pan_activate(form);
  mem::push_chars("aé€");
  EXPECT_EQ(pan_get_key(), 'a');
  EXPECT_EQ(pan_get_key(), PAN_KEY_CHAR);
  EXPECT_EQ(pan_key_char(), U'é');
  EXPECT_EQ(pan_get_key(), PAN_KEY_CHAR);
  EXPECT_EQ(pan_key_char(), U'€');
  pan_text_encoding(PAN_TEXT_CP437);
  mem::push_chars("é€");
  EXPECT_EQ(pan_get_key(), 0x82);
  EXPECT_NE(pan_get_key() & 0xFF00, 0);  // no character: refused when typed
  // Typed in code page 437 mode, € is refused with the click.
  mem::reset_bells();
  mem::push_chars("€x");
  mem::push_keys({PAN_KEY_ESC});
  pan_execute("six", 1, 0);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_EQ(get_char(0, 2), 'x');
}

// ---- definitions ------------------------------------------------------------------

TEST_F(TextTest, DefinitionsHoldAnyCharacterWithOrWithoutTheMark) {
  const std::string body = "tag $ p\ntag # u name\n$Łódź #     $\n 東京 €\n";
  for (const std::string &text : {body, "\xEF\xBB\xBF" + body}) {
    test::reset_library();
    pan_text_encoding(PAN_TEXT_UTF8);
    pan_activate(text.c_str());
    EXPECT_EQ(lib.loaded_utf8, 1);
    EXPECT_EQ(screen_text(0, 0, 1, 12), " Łódź        \n 東京 €      ");
    EXPECT_EQ(lib.active.table[1].col, 6);  // characters, not bytes, count
    EXPECT_EQ(get_code(1, 2), wide_tail);
  }
  // A wide character that would stand on the panel's last column is cut.
  pan_activate("size 0 0 1 3\ntag $\n$ab東\n");
  EXPECT_EQ(screen_text(0, 0, 0, 3), " ab ");
}

TEST_F(TextTest, EveryExamplePanelIsReadInItsOwnEncoding) {
  int utf8 = 0, cp437 = 0;
  for (const auto &entry : std::filesystem::directory_iterator(PANEL_SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".pan") continue;
    const std::string text = test::read_file(entry.path().string());
    const bool marked = text.rfind("\xEF\xBB\xBF", 0) == 0;
    bool high = false;
    for (char c : text) high = high || static_cast<unsigned char>(c) >= 0x80;
    // The examples are code page 437 art, unless marked.
    EXPECT_EQ(is_utf8_definition(text), marked) << entry.path();
    (marked ? utf8 : cp437) += high ? 1 : 0;
  }
  EXPECT_GT(cp437, 0);
  const struct {
    const char *text;
    bool utf8;
  } cases[] = {
      {"tag $\n$\xC9\xCD\xCD\xBB\n", false},  // ╔══╗ in code page 437
      {"tag $\n$\xC3\xA9\n", true},           // é in UTF-8
      {"tag $\n$abc\n", false},               // ASCII: nothing to tell
      {"tag $\n$\xE2\x94\n", false},          // a cut sequence
      {"tag $\n$\xCC\x81x\n", false},         // a mark with no letter does not load
      {"tag $\n$\xC2\x85\n", false},          // a C1 control does not either
      {"\xEF\xBB\xBFtag $\n$\n", true},       // the mark alone decides
  };
  for (const auto &c : cases) EXPECT_EQ(is_utf8_definition(c.text), c.utf8) << c.text;
}

// ---- widths and compositions --------------------------------------------------------

TEST(TextTables, WidthsAndCompositions) {
  const struct {
    char32_t ch;
    int width;
  } widths[] = {
      {U'a', 1}, {U'é', 1}, {U'Ω', 1}, {U'Ж', 1},   {U'€', 1},     {U'東', 2}, {U'한', 2},
      {U'Ａ', 2}, {U'😀', 2}, {0x0301, 0}, {0x200B, 0}, {0x0085, 0}, {0x0007, 0}, {0xE000, 1},
      // Either side of a range's edge, inside a block of mixed widths.
      {0x25FC, 1}, {0x25FD, 2}, {0x3029, 2}, {0x302A, 0}, {0xA48C, 2}, {0xA48D, 0},
      {0xD7A3, 2}, {0xD7A4, 0}, {0xFF00, 0}, {0xFF01, 2}, {0xFF60, 2}, {0xFF61, 1},
  };
  for (const auto &w : widths) EXPECT_EQ(char_width(w.ch), w.width) << std::hex << static_cast<unsigned>(w.ch);
  // Every code page 437 glyph takes one cell.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(char_width(cp437_unicode[b]), 1) << b;
  const struct {
    char32_t base, mark, composed;
  } pairs[] = {
      {U'e', 0x0301, U'é'}, {U'Z', 0x030C, U'Ž'}, {U'l', 0x0323, U'ḷ'}, {U'ε', 0x0301, U'έ'},
      {U'И', 0x0306, U'Й'}, {U'ѐ', 0x0301, 0},     {U'q', 0x0301, 0},     {U'ệ', 0x0301, 0},
  };
  for (const auto &p : pairs) EXPECT_EQ(compose(p.base, p.mark), p.composed) << std::hex << static_cast<unsigned>(p.base);
}


// ---- drawing ------------------------------------------------------------------------

std::u32string glyphs(const screen_cell *row, int n) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += row[i].glyph == covered_glyph ? U'|' : row[i].glyph;
  return out;
}

TEST(TextDrawing, HalvesOfWideGlyphsAreBlankedAndForeignOnesAreQuestionMarks) {
  const struct {
    std::u32string in;  // '|' for the second cell of a wide glyph
    bool cp437_only;
    std::u32string out;
  } cases[] = {
      {U"a東|b", false, U"a東|b"},
      {U"|b東", false, U" b "},     // a second half alone, a first one at the end
      {U"東x|", false, U" x "},
      {U"é€東|", true, U"é???"},    // é is in code page 437, € and 東 are not
      {U"┌─♦", true, U"┌─♦"},
      // The first thing to fix far into a row, after glyphs left alone.
      {U"ab═é|c", false, U"ab═é c"},
      {U"ab═éxyz東", false, U"ab═éxyz "},
      {U"abc═é€", true, U"abc═é?"},
      {U"ab═東|東|x|", false, U"ab═東|東|x "},
  };
  for (const auto &c : cases) {
    std::vector<screen_cell> row;
    for (char32_t g : c.in) row.push_back({g == U'|' ? covered_glyph : g, pen{}});
    fix_wide_glyphs(row.data(), static_cast<int>(row.size()), c.cp437_only);
    EXPECT_EQ(glyphs(row.data(), static_cast<int>(row.size())), c.out);
  }
}

// The display fixes only rows holding a glyph needs_fixing names: any
// other glyph, wherever it stands in a row, must come through unchanged.
TEST(TextDrawing, GlyphsThatNeedNoFixingAreLeftAloneAnywhere) {
  for (bool cp437_only : {false, true}) {
    int kept = 0;
    for (char32_t g = 1; g < 0x30000; g += g < 0x3000 ? 1 : 61) {
      if (needs_fixing(g, cp437_only)) continue;
      ++kept;
      for (const std::u32string &in : {std::u32string{g}, std::u32string{U'a', g, U'b'},
                                       std::u32string{U'a', U'b', g}}) {
        std::vector<screen_cell> row;
        for (char32_t x : in) row.push_back({x, pen{}});
        fix_wide_glyphs(row.data(), static_cast<int>(row.size()), cp437_only);
        ASSERT_EQ(glyphs(row.data(), static_cast<int>(row.size())), in)
            << std::hex << static_cast<unsigned>(g) << " cp437_only " << cp437_only;
      }
    }
    // Wide glyphs and second halves always need it; foreign ones too where
    // the terminal has code page 437 alone.
    EXPECT_TRUE(needs_fixing(covered_glyph, cp437_only));
    EXPECT_TRUE(needs_fixing(U'東', cp437_only));
    EXPECT_EQ(needs_fixing(U'€', cp437_only), cp437_only);
    EXPECT_GT(kept, 100);
  }
  // Box drawing, the commonest non-ASCII glyph of a panel, costs nothing.
  EXPECT_FALSE(needs_fixing(U'═', false));
}

TEST(TextDrawing, TheEncoderWritesAWideGlyphOnceAndKnowsWhereTheCursorIs) {
  const term_caps caps = ansi_caps();
  paint_state state;
  std::array<screen_cell, paint_rows * paint_cols> want{};
  std::string out;
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  // a, 東 over two cells, b: four cells, three glyphs, no move between.
  want[0] = {U'a', pen{}};
  want[1] = {U'東', pen{}};
  want[2] = {covered_glyph, pen{}};
  want[3] = {U'b', pen{}};
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_NE(out.find("a東b"), std::string::npos) << out;
  EXPECT_EQ(out.find('\0'), std::string::npos);
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_EQ(out, "");
  // 東 becomes x and a blank: both cells are drawn again.
  want[1] = {U'x', pen{}};
  want[2] = {U' ', pen{}};
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_NE(out.find("x "), std::string::npos) << out;
  // A new wide glyph in a new look: drawn whole, once, then nothing more.
  pen red;
  red.fg = 1;
  want[2] = {covered_glyph, red};
  want[1] = {U'京', red};
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_NE(out.find("京"), std::string::npos) << out;
  EXPECT_EQ(out.find('\0'), std::string::npos);
  out.clear();
  paint(caps, state, want.data(), paint_rows, paint_cols, -1, 0, out);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace panel
