// The definition format and loader: header lines, tags and attribute
// letters, names, the painted body and the field table, errors, and finding
// panel files.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;
using test::screen_text;

class LoaderTest : public test::LibraryTest {
 protected:
  // The converted text is a temporary that lives until pan_activate returns, so a test using this
  // helper must read its results from the library's state and not from the definition.
  static void activate(const std::string &utf8) { pan_activate(def(utf8).c_str()); }
};

struct error_case {
  const char *name;
  std::string definition;  // UTF-8
  int number;
  // Expected bytes in the report, after the text has passed through def. The definition is UTF-8
  // but this is not: the box drawing symbol ═ goes in as three bytes and is expected back as the
  // single byte CD.
  std::string detail;
  bool colour = true;
};

// Shown in test names as the case's name, not as raw bytes.
[[maybe_unused]] void PrintTo(const error_case &c, std::ostream *os) { *os << c.name; }

class LoaderErrors : public ::testing::TestWithParam<error_case> {};

// Each case runs in a child through run_fatal, because the loader ends the process on an error.
// The colour mode is set before the child starts, and the closing reset goes back to the default
// so that one case's mode does not reach the next test.
TEST_P(LoaderErrors, StopWithNumberedReport) {
  const error_case &c = GetParam();
  test::reset_library(c.colour);
  std::string text = def(c.definition);
  auto r = run_fatal([&] { pan_activate(text.c_str()); });
  EXPECT_EQ(r.exit_code, 1);
  // The whole error output is compared, so any added text fails the case. A definition held in a
  // string must give the report alone, with no location line after it.
  EXPECT_EQ(r.err, report(c.number, 0, c.detail));
  test::reset_library();
}

// Builds a definition with n start symbols in rows of 80, the width of the screen. For 501 that is
// six full rows and one of 21, which fits in 25 rows, so the number of fields is the only thing
// out of range.
std::string many_symbols(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += '$';
  std::string d = "tag $\n";
  for (std::size_t i = 0; i < body.size(); i += 80) d += body.substr(i, 80) + "\n";
  return d;
}

// Defines n different symbols and a body that uses the first of them, so nothing but the number of
// tags can be at fault. The list holds 32 symbols, so n must not exceed 32.
std::string many_tags(int n) {
  const char *symbols = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  std::string d;
  for (int i = 0; i < n; ++i) d += std::string("tag ") + symbols[i] + "\n";
  return d + "!\n";
}

// The details show how far the loader got. A bad name is upper-cased only up to the offending
// character: ab_c is reported as AB_c, and abcdefghi as ABCDEFGHi, since the ninth letter is one
// too many. A bad attribute word is reported wholly in upper case. The blank after a header word
// matters: "size" alone is body text and gives error 2, because s is no tag, while "size " is a
// header without numbers and gives error 15. A rectangle needs at least two rows and two columns
// and must end by row 24 and column 79.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    ::testing::Values(
        error_case{"SizeWordAloneIsBody", "size\ntag $\n$\n", 2, ""},
        error_case{"NoTags", "hello\n", 2, ""},
        error_case{"EmptyFirstBodyLine", "tag $\n\n$\n", 2, ""},
        error_case{"BodyStartsWithUndefinedSymbol", "tag $\n#\n", 2, ""},
        error_case{"TwentySixTags", many_tags(26), 3, ""},
        error_case{"NameStartsWithDigit", "tag $ p 1ABC\n$\n", 4, "1ABC"},
        error_case{"NameWithUnderscore", "tag $ p ab_c\n$\n", 4, "AB_c"},
        error_case{"NameOfNineCharacters", "tag $ p abcdefghi\n$\n", 4, "ABCDEFGHi"},
        error_case{"HighAndLow", "tag $ HL\n$\n", 5, "HL"},
        error_case{"ProtectedAndUnprotected", "tag $ pu\n$\n", 5, "PU"},
        error_case{"MaskedTwice", "tag $ mpm\n$\n", 5, "MPM"},
        error_case{"DigitEight", "tag $ 8\n$\n", 5, "8"},
        error_case{"NameInAttributePlace", "tag $ total\n$\n", 5, "TOTAL"},
        error_case{"TwoDigits", "tag $ 12\n$\n", 5, "12"},
        error_case{"LetterSymbol", "tag a\n$\n", 9, "a"},
        error_case{"EmptySymbolWord", "tag \n$\n", 9, ""},
        error_case{"BoxDrawingSymbol", "tag ═\n═\n", 9, "\xCD"},
        error_case{"TooManyFields", many_symbols(501), 8, ""},
        error_case{"BackgroundNotDigit", "background x\ntag $\n$\n", 14, "background x"},
        error_case{"BackgroundEight", "background 8\ntag $\n$\n", 14, "background 8"},
        error_case{"BackgroundMissingWord", "background \ntag $\n$\n", 14, "background "},
        error_case{"OneRowPanel", "size 5 5 5 70\ntag $\n$\n", 15, "size 5 5 5 70"},
        error_case{"OneColumnPanel", "size 5 5 9 5\ntag $\n$\n", 15, "size 5 5 9 5"},
        error_case{"PastBottomRow", "size 20 0 25 10\ntag $\n$\n", 15, "size 20 0 25 10"},
        error_case{"PastRightColumn", "size 0 70 5 80\ntag $\n$\n", 15, "size 0 70 5 80"},
        error_case{"NegativeTop", "size -1 0 5 10\ntag $\n$\n", 15, "size -1 0 5 10"},
        error_case{"HugeNumbers", "size 0 0 99999999999 10\ntag $\n$\n", 15,
                   "size 0 0 99999999999 10"},
        error_case{"MissingNumbers", "size \ntag $\n$\n", 15, "size "},
        error_case{"OnlyHeaderLines", "size 1 1 5 5\ntag $\n", 13, ""},
        error_case{"OnlyLineFeed", "\n", 2, ""}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(LoaderTest, SmallestDefinitionIsFullScreenWithOneField) {
  activate("tag $\n$\n");
  EXPECT_EQ(lib.active.area.top, 0);
  EXPECT_EQ(lib.active.area.left, 0);
  EXPECT_EQ(lib.active.area.bottom, 24);
  EXPECT_EQ(lib.active.area.right, 79);
  ASSERT_EQ(lib.active.count, 1);
  EXPECT_EQ(lib.active.table[0].row, 0);
  EXPECT_EQ(lib.active.table[0].col, 0);
  EXPECT_EQ(lib.active.table[0].protected_, 0);
  EXPECT_STREQ(lib.active.table[0].name, "");
  // The start cell of a field holds character 0, not a blank, which is why the loop below leaves
  // it out.
  EXPECT_EQ(get_char(0, 0), 0);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      if (r == 0 && c == 0) continue;
      // ASSERT stops at the first wrong cell; EXPECT could print a failure for each of the other
      // 1999 cells.
      ASSERT_EQ(get_char(r, c), ' ');
      ASSERT_EQ(get_attr(r, c), 0x07);
    }
  EXPECT_EQ(lib.cursor.row, 25);  // hidden after painting
  EXPECT_EQ(lib.depth, 1);
}

TEST_F(LoaderTest, QuitPromptPaintsFrameFieldsAndBlink) {
  activate(
      "size 22 28 24 51\n"
      "tag $\n"
      "tag % b\n"
      "$╔════════════════════╗\n"
      " ║%Exit to DOS? (Y/N)$║\n"
      " ╚════════════════════╝\n");
  // Start cells hold character 0 but read as blanks in screen_text, so the symbols $ and % leave
  // gaps in the expected picture.
  EXPECT_EQ(screen_text(22, 28, 24, 51),
            " ╔════════════════════╗ \n"
            " ║ Exit to DOS? (Y/N) ║ \n"
            " ╚════════════════════╝ ");
  ASSERT_EQ(lib.active.count, 3);
  // Screen positions, not panel positions: in the second row % is the third character, so its
  // column is 28 + 2 = 30. The closing $ follows 18 characters of text and lands on 49.
  int expected[3][2] = {{22, 28}, {23, 30}, {23, 49}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lib.active.table[k].row, expected[k][0]);
    EXPECT_EQ(lib.active.table[k].col, expected[k][1]);
    EXPECT_EQ(lib.active.table[k].protected_, 0);
    EXPECT_EQ(get_char(expected[k][0], expected[k][1]), 0);
    EXPECT_EQ(get_attr(expected[k][0], expected[k][1]), 0x07);
  }
  EXPECT_STREQ(lib.active.table[1].attr_letters, "B");
  EXPECT_EQ(get_attr(23, 29), 0x07);  // frame
  // Blink sets the top bit, 07 + 80 = 87. It begins in the cell after %, at column 31, and ends
  // before the $ at column 49; the start cell at column 30 keeps the plain panel attribute.
  for (int c = 31; c <= 48; ++c) EXPECT_EQ(get_attr(23, c), 0x87) << c;
  EXPECT_EQ(get_attr(23, 50), 0x07);
  EXPECT_EQ(get_attr(24, 51), 0x07);
  EXPECT_EQ(get_char(21, 28), ' ');  // outside the panel: untouched blank screen
}

struct attr_case {
  const char *letters;
  int background;
  bool colour;
  // The high digit is the background, with 80 added for blink; the low digit is the foreground,
  // with 8 added for high intensity.
  uint8_t attr;
  int16_t protected_;
};

TEST_F(LoaderTest, AttributeLettersTable) {
  // Reverse swaps the two colours before intensity is added: RH on background 1 goes from 17 to 71
  // to 79. D makes the foreground equal to the background, so reversing it changes nothing and DR
  // on 1 stays 11. In monochrome a colour digit has no effect and _ gives 01, while in colour _
  // has no effect.
  attr_case cases[] = {
      {"", 0, true, 0x07, 0},    {"PR7", 0, true, 0x70, 1}, {"pr7", 0, true, 0x70, 1},
      {"PD", 0, true, 0x00, 1},  {"DR", 0, true, 0x00, 0},  {"D", 1, true, 0x11, 0},
      {"DR", 1, true, 0x11, 0},  {"4h", 1, true, 0x1C, 0},  {"R", 1, true, 0x71, 0},
      {"BH2", 0, true, 0x8A, 0}, {"L", 0, true, 0x07, 0},   {"RH", 1, true, 0x79, 0},
      {"U", 0, true, 0x07, 0},   {"_", 0, true, 0x07, 0},   {"_", 0, false, 0x01, 0},
      {"4", 0, false, 0x07, 0},  {"", 7, true, 0x77, 0},    {"0", 7, true, 0x70, 0},
      {"_P", 0, false, 0x01, 1}, {"M", 0, true, 0x07, 0},   {"pmr7", 1, true, 0x71, 1},
      {"MHB2U", 0, true, 0x8A, 0}, {"M_", 0, false, 0x01, 0},
  };
  for (const auto &c : cases) {
    // The colour mode must be set before the definition is loaded, since the same letters give
    // different attributes in the two modes.
    test::reset_library(c.colour);
    // The $ takes cell 0 and # cell 1, so x in cell 2 is the first cell drawn with the tested
    // letters, and the tested field is entry 1 of the table.
    std::string d =
        "background " + std::to_string(c.background) + "\ntag $\ntag # " + c.letters + "\n$#x\n";
    activate(d);
    EXPECT_EQ(get_attr(0, 2), c.attr) << c.letters << " on " << c.background;
    EXPECT_EQ(lib.active.table[1].protected_, c.protected_) << c.letters;
    std::string upper = c.letters;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lib.active.table[1].attr_letters, upper);
  }
}

TEST_F(LoaderTest, HeaderKeywordsInAnyCase) {
  activate("SIZE 2 3 6 20\nBackground 1\nTAG $ P\nTag # u\n$ab#cd\n");
  EXPECT_EQ(lib.active.area.top, 2);
  EXPECT_EQ(lib.active.area.left, 3);
  EXPECT_EQ(lib.active.area.bottom, 6);
  EXPECT_EQ(lib.active.area.right, 20);
  EXPECT_EQ(get_attr(2, 3), 0x17);  // start cell: panel attribute on blue
  // The last corner is padding with no body text, so this shows that the background fills the
  // whole rectangle.
  EXPECT_EQ(get_attr(6, 20), 0x17);
  ASSERT_EQ(lib.active.count, 2);
  EXPECT_EQ(lib.active.table[0].protected_, 1);
  EXPECT_EQ(lib.active.table[1].protected_, 0);
}

// Where "size" reads whole numbers, "background" looks at one character: 12 is taken as 1, and
// blue is expected in the first and last cells of the screen.
TEST_F(LoaderTest, BackgroundUsesFirstCharacterOnly) {
  activate("background 12\ntag $\n$\n");
  EXPECT_EQ(get_attr(0, 0), 0x17);
  EXPECT_EQ(get_attr(24, 79), 0x17);
  activate("background 7\ntag $\n$\n");
  // The start cell does not follow the tag's attribute. On background 7 the panel attribute turns
  // to black on grey, 70, while text under the plain tag stays 77.
  EXPECT_EQ(get_attr(0, 0), 0x70);
  EXPECT_EQ(get_attr(3, 3), 0x77);  // the default tag attribute is grey on grey
}

// The x that is error 14 in colour is accepted here, and both it and a valid 4 leave the attribute
// at 07.
TEST_F(LoaderTest, MonochromeAcceptsAnyBackgroundAsZero) {
  test::reset_library(false);
  activate("background x\ntag $\n$\n");
  EXPECT_EQ(get_attr(0, 0), 0x07);
  activate("background 4\ntag $\n$\n");
  EXPECT_EQ(get_attr(1, 1), 0x07);
}

TEST_F(LoaderTest, NamesAreHandedOutInOrderAndTheLastOneRepeats) {
  // The first word after the symbol is the attribute word and the rest are names. The # fields
  // between the $ fields have no names and do not use any up, so the five $ fields are the even
  // entries of the table.
  activate("tag $ P7 SF1 sf2 Sf3\ntag # u\n$#$#$#$#$#\n");
  ASSERT_EQ(lib.active.count, 10);
  const char *names[] = {"SF1", "SF2", "SF3", "SF3", "SF3"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(lib.active.table[2 * i].name, names[i]);
    EXPECT_EQ(lib.active.table[2 * i].protected_, 1);
    EXPECT_STREQ(lib.active.table[2 * i + 1].name, "");
  }
  // Eight characters is the longest name accepted; nine is error 4 in the table of errors.
  activate("tag $ p abc1 abcdefgh\n$$$\n");
  EXPECT_STREQ(lib.active.table[0].name, "ABC1");
  EXPECT_STREQ(lib.active.table[1].name, "ABCDEFGH");
  EXPECT_STREQ(lib.active.table[2].name, "ABCDEFGH");
}

// The second tag line for $ is no error, but neither its name nor its unprotected attribute takes
// effect, even for the second field.
TEST_F(LoaderTest, FirstDefinitionOfASymbolWins) {
  activate("tag $ p one\ntag $ u two\n$x$\n");
  EXPECT_STREQ(lib.active.table[0].name, "ONE");
  EXPECT_STREQ(lib.active.table[1].name, "ONE");
  EXPECT_EQ(lib.active.table[1].protected_, 1);
}

TEST_F(LoaderTest, BodyPaddingPunctuationAndTabs) {
  activate(
      "size 1 2 4 30\n"
      "tag $\n"
      "tag # 4\n"
      "$a.b#c\n"
      "x\ty!\n");
  // Tabs are expanded by position in the body line, not on the screen: y moves to position 8 of
  // its line, which is screen column 2 + 8 = 10.
  EXPECT_EQ(screen_text(1, 2, 4, 30),
            " a.b c                       \n"
            "x       y!                   \n"
            "                             \n"
            "                             ");
  EXPECT_EQ(get_attr(1, 4), 0x07);   // '.' is not a tag: text
  EXPECT_EQ(get_attr(1, 7), 0x04);   // after '#'
  EXPECT_EQ(get_attr(2, 2), 0x04);   // the attribute carries on to the next row
  EXPECT_EQ(get_attr(4, 30), 0x04);  // padding rows too
  EXPECT_EQ(get_char(0, 2), ' ');
}

TEST_F(LoaderTest, TabExpansionToMultiplesOfEight) {
  // A tab always moves on by at least one column: after seven characters it adds one blank, after
  // eight it adds eight.
  struct {
    const char *in;
    const char *out;
  } cases[] = {{"\tx", "        x"},
               {"abcdefg\tx", "abcdefg x"},
               {"abcdefgh\tx", "abcdefgh        x"},
               {"a\t\tb", "a               b"},
               {"", ""}};
  for (auto c : cases) {
    char line[line_size];
    std::strcpy(line, c.in);
    expand_tabs(line);
    EXPECT_STREQ(line, c.out);
  }
  char line[line_size];
  // Twenty tabs would expand to 160 blanks, well beyond the buffer. As 81 characters must remain,
  // line_size has to leave room for them and the terminator.
  std::memset(line, '\t', 20);
  line[20] = '\0';
  expand_tabs(line);
  EXPECT_EQ(std::strlen(line), 81u);  // cut at what a line can hold
}

TEST_F(LoaderTest, NextTokenSkipsBlanksAndDropsControls) {
  char word[line_size];
  const char *line = "tag  $x\t 7\n";
  // Scanning starts at 3, just behind "tag". Each call returns where the next one must start, so
  // the position has to be passed on.
  int pos = next_token(line, 3, word);
  EXPECT_STREQ(word, "$x");
  pos = next_token(line, pos, word);
  EXPECT_STREQ(word, "7");
  pos = next_token(line, pos, word);
  // At the end of the line the word comes back empty and the position rests on the terminator; an
  // empty word is how a caller knows there are no more.
  EXPECT_STREQ(word, "");
  EXPECT_EQ(line[pos], '\0');
}

TEST_F(LoaderTest, CharactersPastTheRectangleAreIgnored) {
  activate("size 0 0 1 4\ntag $\n$abcdefgh\nijklmnop\nqrst\n");
  // The area read is two columns and one row larger than the panel, so text drawn outside the
  // rectangle would show. Of the first line only $ and abcd fit in columns 0 to 4.
  EXPECT_EQ(screen_text(0, 0, 2, 6), " abcd  \nijklm  \n       ");
  EXPECT_EQ(lib.active.count, 1);
}

// The rest of a long line in memory is dropped: "next" stands on row 1, directly below. A line
// read from a file behaves differently, as its rest comes back as a further line.
TEST_F(LoaderTest, InMemoryLinesLongerThan81AreCut) {
  std::string d = "tag $\n$" + std::string(100, 'x') + "\nnext\n";
  activate(d);
  EXPECT_EQ(get_char(0, 79), 'x');
  EXPECT_EQ(screen_text(1, 0, 1, 3), "next");
}

// A call with text starts a new scan, and calls with null continue it from a position kept between
// calls, so two scans cannot be interleaved. An empty line is returned as an empty string and only
// the end gives null. The last line needs no line feed, and asking again after the end still gives
// null.
TEST_F(LoaderTest, PanGetsSplitsAtLineFeeds) {
  char buf[line_size];
  const char *text = "one\n\nthree";
  ASSERT_NE(pan_gets(buf, text), nullptr);
  EXPECT_STREQ(buf, "one");
  ASSERT_NE(pan_gets(buf, nullptr), nullptr);
  EXPECT_STREQ(buf, "");
  ASSERT_NE(pan_gets(buf, nullptr), nullptr);
  EXPECT_STREQ(buf, "three");
  EXPECT_EQ(pan_gets(buf, nullptr), nullptr);
  EXPECT_EQ(pan_gets(buf, nullptr), nullptr);
}

class LoaderFileTest : public LoaderTest {
 protected:
  // Holds the panel files a test writes. They are found by making this directory, or one below it,
  // the current directory or a part of the search path through scoped_env.
  test::temp_dir dir;
};

TEST_F(LoaderFileTest, FileLineOf81CharactersLeavesLineEndAsExtraLine) {
  // The 81 characters fill the read exactly, so the line feed is left for the next read and
  // becomes an empty row. "second" is therefore on row 2, not row 1.
  std::string body = "$" + std::string(80, 'a');  // 81 characters before the line end
  dir.write("long.pan", "tag $\n" + body + "\nsecond\n");
  test::scoped_env env(dir.path(), "");
  pan_activate("long");
  EXPECT_EQ(get_char(0, 79), 'a');
  EXPECT_EQ(screen_text(1, 0, 1, 5), "      ");  // the line end came back as an empty line
  EXPECT_EQ(screen_text(2, 0, 2, 5), "second");
}

TEST_F(LoaderFileTest, CrLfFileReadsLikeLfFile) {
  dir.write("crlf.pan", "size 0 0 2 9\r\ntag $ p name\r\n$ab\r\ncd\r\n");
  dir.write("lf.pan", "size 0 0 2 9\ntag $ p name\n$ab\ncd\n");
  test::scoped_env env(dir.path(), "");
  pan_activate("crlf");
  // The text must be saved here, because the second panel is drawn over the same rectangle.
  std::string crlf = screen_text(0, 0, 2, 9);
  EXPECT_STREQ(lib.active.table[0].name, "NAME");
  pan_activate("lf");
  EXPECT_EQ(screen_text(0, 0, 2, 9), crlf);
  EXPECT_EQ(crlf, " ab       \ncd        \n          ");
}

// Only a CR directly before an LF is dropped, in either encoding; another is
// a character, drawn as its glyph.
TEST_F(LoaderFileTest, LoneCarriageReturnInFileIsACharacter) {
  // In "b\r\r\n" the first CR is kept and only the second belongs to the line end. The CR after
  // "cd" is the last byte of the file, with no LF behind it, so it is drawn too.
  const struct {
    const char *name;
    const char *bytes;
    const char *rows;
  } cases[] = {
      {"code page 437", "size 0 0 1 9\ntag $ p\n$a\rb\r\r\ncd\r", " a♪b♪     \ncd♪       "},
      {"UTF-8", "size 0 0 1 9\ntag $ p\n$é\rb\r\r\ncd\r", " é♪b♪     \ncd♪       "},
  };
  test::scoped_env env(dir.path(), "");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("cr.pan", c.bytes);
    pan_activate("cr");
    EXPECT_EQ(screen_text(0, 0, 1, 9), c.rows);
    pan_destroy();
  }
}

// A 1Ah ends a file as DOS text mode ends it: neither it nor anything after
// it is part of the definition. In a UTF-8 file the arrow U+2192, the glyph
// of character 1Ah, is text; a 1Ah byte ends that file too.
TEST_F(LoaderFileTest, DosEndOfFileMarkEndsTheFile) {
  const std::string bom = "\xEF\xBB\xBF";
  // Some literals are split right after \x1A because a hex escape takes in every hex digit that
  // follows; "\x1Acd" would be read as one escape.
  struct eof_case {
    const char *name;
    std::string bytes;
    const char *rows;  // rows 0-2, columns 0-9, as drawn
  } cases[] = {
      {"in a line", "size 0 0 2 9\ntag $ p\n$ab\x1A\ncd\n", " ab       \n          \n          "},
      {"at a line start",
       "size 0 0 2 9\ntag $ p\n$ab\n\x1A"
       "cd\nef\n",
       " ab       \n          \n          "},
      {"after CR LF", "size 0 0 2 9\r\ntag $ p\r\n$ab\r\ncd\r\n\x1A\r\nef\r\n",
       " ab       \ncd        \n          "},
      {"UTF-8 arrow kept, byte ends",
       bom + "size 0 0 2 9\ntag $ p\n$a\u2192b\ncd\x1A"
             "ef\ngh\n",
       " a\u2192b      \ncd        \n          "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("eof.pan", c.bytes);
    test::scoped_env env(dir.path(), "");
    pan_activate("eof");
    EXPECT_EQ(screen_text(0, 0, 2, 9), c.rows);
    EXPECT_EQ(lib.active.count, 1);
    pan_destroy();
  }
  // Ended before its body, the file is empty or invalid.
  dir.write("cut.pan", "tag $ p\n\x1A$ab\n");
  test::scoped_env env(dir.path(), "");
  auto r = run_fatal([] { pan_activate("cut"); });
  EXPECT_EQ(r.err, report(13, 0, "") + "cut.pan:2: (end of file)\n");
}

TEST_F(LoaderFileTest, EmptyFileIsError13) {
  dir.write("empty.pan", "");
  test::scoped_env env(dir.path(), "");
  auto r = run_fatal([] { pan_activate("empty"); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(13, 0, "") + "empty.pan:1: (end of file)\n");
}

// A loader error in a file keeps its report and adds where it is: the file
// as found and the line, its control characters not sent as they are.
TEST_F(LoaderFileTest, ErrorInFileNamesFileAndLine) {
  // The text given by "where" has no line end; the comparison adds it. Where the detail quotes a
  // header line, as for size, it keeps the line feed read from the file, which a definition in a
  // string does not have. In "ctrl" the detail is a parsed word, from which the escape character
  // was dropped, while the location shows it as a question mark.
  struct file_case {
    const char *name, *text;
    int number;
    const char *detail, *where;
  } cases[] = {
      {"size", "size 5 5 2 2\ntag $\n$\n", 15, "size 5 5 2 2\n", "size.pan:1: size 5 5 2 2"},
      {"attr", "size 1 1 5 40\nbackground 1\ntag $ xq\n$\n", 5, "XQ", "attr.pan:3: tag $ xq"},
      {"first", "tag $\ntag #\nplain\n", 2, "", "first.pan:3: plain"},
      {"short", "size 1 1 5 40\ntag $\n", 13, "", "short.pan:3: (end of file)"},
      {"ctrl", "tag $ \x1b[2J\n$\n", 5, "[2J", "ctrl.pan:1: tag $ ?[2J"},
      // A detail quoting the file's line shows its controls as the location does.
      {"ctrlbg", "background 9\x1b[2J\ntag $\n$\n", 14, "background 9?[2J\n",
       "ctrlbg.pan:1: background 9?[2J"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(std::string(c.name) + ".pan", c.text);
    test::scoped_env env(dir.path(), "");
    auto r = run_fatal([&] { pan_activate(c.name); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report(c.number, 0, c.detail) + c.where + "\n");
  }
  // A line longer than 81 characters is read in pieces, but numbered as the
  // one line an editor shows: its rest is where the body starts here.
  std::string names;
  // The line is 7 + 90 = 97 characters. The first read takes 81, the start and 74 characters of
  // names, so the second begins at names[74]. That is a blank, which is no tag, hence error 2.
  for (int i = 0; i < 45; ++i) names += " n";
  dir.write("long.pan", "tag $ p" + names + "\n$\n");
  {
    // The inner block ends this environment before the next one is set up for the search along
    // PATH.
    test::scoped_env env(dir.path(), "");
    auto r = run_fatal([] { pan_activate("long"); });
    EXPECT_EQ(r.err, report(2, 0, "") + "long.pan:1: " + names.substr(74) + "\n");
  }
  // Found along PATH, the file is named by the path it was read from.
  dir.write("lib/far.pan", "tag $ q\n$\n");
  test::scoped_env env(dir.path(), (dir.path() + "/lib").c_str());
  auto r = run_fatal([] { pan_activate("far"); });
  EXPECT_EQ(r.err, report(5, 0, "Q") + dir.path() + "/lib/far.pan:1: tag $ q\n");
  // A definition held in a string has no file to name.
  r = run_fatal([] { pan_activate("tag $ q\n$\n"); });
  EXPECT_EQ(r.err, report(5, 0, "Q"));
}

TEST_F(LoaderFileTest, MissingFileIsError6WithName) {
  test::scoped_env env(dir.path(), dir.path().c_str());
  auto r = run_fatal([] { pan_activate("nowhere"); });
  EXPECT_EQ(r.exit_code, 1);
  // The report gives the name as the caller wrote it, without the .pan ending that the search
  // adds.
  EXPECT_EQ(r.err, report(6, 0, "nowhere"));
}

// A panel file that is there but cannot be read ends the search with error
// 6 and the cause; a file in a directory that cannot be searched is not
// there, and the search goes on.
TEST_F(LoaderFileTest, UnreadableFileIsError6WithTheCauseNotAnotherFile) {
  dir.write("cwd/here.pan", "tag $\n$cwd\n");
  dir.write("locked/x.pan", "tag $\n$locked\n");
  dir.write("closed/x.pan", "tag $\n$closed\n");
  dir.write("open/x.pan", "tag $\n$open\n");
  // The child may give up root's rights, so the temporary directory must be open to other users
  // for it to reach anything below.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir.path() + "/cwd/here.pan").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir.path() + "/locked/x.pan").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir.path() + "/closed").c_str(), 0), 0);
  struct search_case {
    const char *name;
    std::string path;
    std::string err;
  } cases[] = {
      {"here", dir.path() + "/open", report(6, 0, "here.pan: permission denied")},
      {"x", dir.path() + "/locked:" + dir.path() + "/open",
       report(6, 0, dir.path() + "/locked/x.pan: permission denied")},
      {"x", dir.path() + "/closed:" + dir.path() + "/open", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    test::scoped_env env(dir.path() + "/cwd", c.path.c_str());
    // The group has to be changed first, since a process that has given up root may no longer
    // change it. The drop happens in the child, so the test itself keeps its rights.
    auto r = run_fatal([&] {
      // Root reads every file: the child takes an ordinary user's rights.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::abort();
      pan_activate(c.name);
      // The panel is drawn in the child's memory, which the test cannot see, so the text is passed
      // back through standard output.
      std::fputs(screen_text(0, 0, 0, 6).c_str(), stdout);
    });
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.err.empty() ? " open  " : "");
  }
  // With mode 0 an ordinary user could not remove the file inside, so the directory is opened
  // again before the test ends.
  chmod((dir.path() + "/closed").c_str(), 0755);
}

TEST_F(LoaderFileTest, NameLongerThan76IsError17) {
  std::string name(77, 'n');
  // No such file exists, yet the result is error 17: the length is checked before any search.
  auto r = run_fatal([&] { pan_open(name.c_str()); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(17, 0, name));
  test::scoped_env env(dir.path(), "");
  // A name of 76 characters is accepted and searched for. Not finding it gives null from pan_open,
  // whereas pan_activate turns the same result into error 6.
  EXPECT_EQ(pan_open(std::string(76, 'n').c_str()), nullptr);
}

// The line feed alone decides how the argument is taken. "tag $" looks like a header line, but
// without a line feed it is the name of the file "tag $.pan".
TEST_F(LoaderFileTest, StringWithoutLineFeedIsAPanelName) {
  dir.write("tag $.pan", "tag #\n#named\n");
  test::scoped_env env(dir.path(), "");
  pan_activate("tag $");
  EXPECT_EQ(screen_text(0, 0, 0, 5), " named");
}

// Takes over the stream and closes it. A null stream gives "(none)", which differs from the empty
// string of an empty file, and the line feed stays in the result.
std::string first_line(FILE *f) {
  char buf[100] = {};
  if (f == nullptr) return "(none)";
  if (std::fgets(buf, sizeof buf, f) == nullptr) buf[0] = '\0';
  std::fclose(f);
  return buf;
}

TEST_F(LoaderFileTest, SearchesCurrentDirectoryThenPathInOrder) {
  dir.write("a/x.pan", "in a\n");
  dir.write("b/x.pan", "in b\n");
  dir.write("b/y.pan", "y in b\n");
  dir.write("cwd/x.pan", "in cwd\n");
  dir.write("cwd/sub/z.pan", "z in sub\n");
  dir.write("b/sub/w.pan", "w in b/sub\n");
  std::filesystem::create_directories(dir.path() + "/a/y.pan");  // a directory is not a panel file
  // The empty entries at the start, in the middle and at the end, and the directory that does not
  // exist, must not stop the search.
  std::string path = "::" + dir.path() + "/missing:" + dir.path() + "/a::" + dir.path() + "/b:";
  test::scoped_env env(dir.path() + "/cwd", path.c_str());
  EXPECT_EQ(first_line(pan_open("x")), "in cwd\n");
  EXPECT_EQ(first_line(pan_open("y")), "y in b\n");
  EXPECT_EQ(first_line(pan_open("sub/z")), "z in sub\n");
  EXPECT_EQ(first_line(pan_open("sub/w")), "(none)");  // a name with '/' is not searched
  EXPECT_EQ(first_line(pan_open("none")), "(none)");
  // With the copy in the current directory gone, the one in a must be found before the one in b.
  std::filesystem::remove(dir.path() + "/cwd/x.pan");
  EXPECT_EQ(first_line(pan_open("x")), "in a\n");
}

TEST_F(LoaderFileTest, PanelPathComesAfterTheCurrentDirectoryAndBeforePath) {
  // a stands in every place, b from p1 on, c from p2 on, d in PATH only.
  dir.write("cwd/a.pan", "a in cwd\n");
  // Each file's text names the directory it stands in, so the line read back shows which copy was
  // opened.
  for (const char *d : {"p1", "p2", "path"}) dir.write(std::string(d) + "/a.pan", "a in " + std::string(d) + "\n");
  for (const char *d : {"p1", "p2", "path"}) dir.write(std::string(d) + "/b.pan", "b in " + std::string(d) + "\n");
  for (const char *d : {"p2", "path"}) dir.write(std::string(d) + "/c.pan", "c in " + std::string(d) + "\n");
  dir.write("path/d.pan", "d in path\n");
  const std::string panel_path = ":" + dir.path() + "/p1::" + dir.path() + "/missing:" + dir.path() + "/p2:";
  const std::string path = dir.path() + "/path";
  test::scoped_env env(dir.path() + "/cwd", path.c_str(), panel_path.c_str());
  EXPECT_EQ(first_line(pan_open("a")), "a in cwd\n");
  EXPECT_EQ(first_line(pan_open("b")), "b in p1\n");
  EXPECT_EQ(first_line(pan_open("c")), "c in p2\n");
  EXPECT_EQ(first_line(pan_open("d")), "d in path\n");
  EXPECT_EQ(first_line(pan_open("p1/b")), "(none)");  // a name with '/' is not searched
  // PANEL_PATH alone, PATH unset.
  unsetenv("PATH");
  EXPECT_EQ(first_line(pan_open("c")), "c in p2\n");
  EXPECT_EQ(first_line(pan_open("d")), "(none)");
}

TEST_F(LoaderFileTest, UnsetPathFindsOnlyCurrentDirectory) {
  dir.write("here.pan", "here\n");
  // A null here leaves PATH unset, which is a different case from the empty PATH used in other
  // tests.
  test::scoped_env env(dir.path(), nullptr);
  EXPECT_EQ(first_line(pan_open("here")), "here\n");
  EXPECT_EQ(first_line(pan_open("elsewhere")), "(none)");
}

TEST_F(LoaderFileTest, LongPathDirectoriesAreSearchedWhole) {
  // Grows in steps of seven to exactly 120 characters, and the temporary directory's path comes in
  // front. The limit of 76 applies to the panel's name, not to the directories searched.
  std::string deep = "d";
  while (deep.size() < 120) deep += "/deeper";
  dir.write(deep + "/far.pan", "far\n");
  std::string path = dir.path() + "/" + deep;
  test::scoped_env env(dir.path(), path.c_str());
  EXPECT_EQ(first_line(pan_open("far")), "far\n");
}

// Only a regular file is a panel file, and looking never blocks: a FIFO of
// the name is passed over as a directory is.
TEST_F(LoaderFileTest, FifoIsNoPanelFileAndNeverBlocks) {
  ASSERT_EQ(mkfifo((dir.path() + "/x.pan").c_str(), 0600), 0);
  dir.write("lib/x.pan", "in lib\n");
  std::string lib = dir.path() + "/lib";
  test::scoped_env env(dir.path(), lib.c_str());
  auto r = run_fatal([] {
    alarm(5);  // a blocked open ends the child by SIGALRM
    std::fputs(first_line(pan_open("x")).c_str(), stdout);
    // The slash restricts the lookup to this one path, and as that is the FIFO, nothing is found,
    // although lib holds a regular x.pan.
    std::fputs(first_line(pan_open("./x")).c_str(), stdout);
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "in lib\n(none)");
}

}  // namespace
}  // namespace panel
