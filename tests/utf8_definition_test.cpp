// UTF-8 definitions: marked files and strings load as their code page 437
// form would, characters (not bytes) count for the line rules, unmarked text
// stays byte for byte, and bad or unmappable text is error 20.
#include <filesystem>
#include <string>
#include <vector>

#include "panel/cp437.h"
#include "tests/support.h"

// strafo's header of tests/strafo/utf8_form.pan. The source encoding needs
// no pragma: the string is UTF-8.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#include "utf8_form.h"
#pragma GCC diagnostic pop

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;
using test::screen_text;

const std::string mark = "\xEF\xBB\xBF";

// A CP437 definition as a UTF-8 editor would hold it: every byte as its
// glyph (character 4 as ♦), tabs and line ends as themselves.
std::string to_utf8(const std::string &cp437) {
  std::string out;
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (b == '\t' || b == '\n' || b == '\r')
      out += c;
    else
      append_utf8(out, cp437_unicode[b]);
  }
  return out;
}

// Everything a load leaves behind: the rectangle, the field table and all
// of video memory.
struct loaded {
  std::string rectangle;
  std::string fields;
  std::string cells;
  bool operator==(const loaded &) const = default;
};

std::ostream &operator<<(std::ostream &os, const loaded &l) {
  return os << l.rectangle << "\n" << l.fields << "\n" << test::screen_text();
}

loaded load(const std::string &definition) {
  test::reset_library();
  pan_activate(definition.c_str());
  loaded l;
  l.rectangle = std::to_string(lib.active.area.top) + " " + std::to_string(lib.active.area.left) +
                " " + std::to_string(lib.active.area.bottom) + " " +
                std::to_string(lib.active.area.right);
  for (int k = 0; k < lib.active.count; ++k) {
    const field_entry &f = lib.active.table[k];
    l.fields += std::string(f.name) + "/" + f.attr_letters + "/" + std::to_string(f.protected_) +
                "/" + std::to_string(f.grouped) + "@" + std::to_string(f.row) + "," +
                std::to_string(f.col) + " ";
  }
  for (int i = 0; i < screen_rows * screen_cols; ++i) {
    append_utf8(l.cells, video_base[i].ch);
    l.cells += static_cast<char>(video_base[i].attr);
  }
  return l;
}

class Utf8DefinitionTest : public test::LibraryTest {
 protected:
  test::temp_dir dir;
};

TEST_F(Utf8DefinitionTest, EveryExampleLoadsAlikeInBothEncodings) {
  int examples = 0;
  std::size_t multibyte = 0;
  for (const auto &entry : std::filesystem::directory_iterator(PANEL_SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".pan") continue;
    ++examples;
    const std::string name = entry.path().stem().string();
    const std::string cp437 = test::read_file(entry.path());
    const std::string utf8 = mark + to_utf8(cp437);
    multibyte += utf8.size() - mark.size() - cp437.size();
    dir.write("cp437/" + name + ".pan", cp437);
    dir.write("utf8/" + name + ".pan", utf8);
    test::scoped_env env(dir.path(), "");
    EXPECT_EQ(load("utf8/" + name), load("cp437/" + name)) << name << " as a file";
    EXPECT_EQ(load(utf8), load(cp437)) << name << " as a string";
    EXPECT_EQ(lib.loaded_utf8, 1);
    load("cp437/" + name);
    EXPECT_EQ(lib.loaded_utf8, 0);
  }
  EXPECT_GE(examples, 4);
  EXPECT_GT(multibyte, 100u);  // the examples do hold box drawing
}

TEST_F(Utf8DefinitionTest, MarkedStringsCountCharactersNotBytes) {
  const char *cases[] = {
      // box drawing, an accented letter, and ♦ for character 4
      "size 2 3 6 30\nbackground 1\ntag $ p\ntag # u name\n$┌──┐ José ♦\n │#é│\n └──┘\n",
      // tabs expand to multiples of eight characters
      "tag $\n$é\tx\n┌─\t─┐\ttab\n",
      // a line longer than 81 characters is cut at 81 characters
      "tag $\n$═══════════════════════════════════════════════════════════════════════════════"
      "═══════════\nnext\n",
      // tag symbols and the attribute and name words around them
      "tag ~ PR4 one two\ntag ! h\n~ñ!Ç~ü\n",
      // the PC glyphs of the control characters other than tab and line feed
      "tag $\n$☺☻♥♣♠•◘♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂\n",
  };
  for (const char *c : cases) EXPECT_EQ(load(mark + c), load(def(c))) << c;

  load(mark + "tag $\n$♦┌─┐\n");
  EXPECT_EQ(get_char(0, 1), 4);
  EXPECT_EQ(get_char(0, 2), 0xDA);
  EXPECT_EQ(get_char(0, 3), 0xC4);
  load(mark + "tag $\n$é\tx\n");
  EXPECT_EQ(get_char(0, 8), 'x');
  // The glyphs of the tab and line feed bytes are characters like any other.
  load(mark + "tag $\n$○◙x\n");
  EXPECT_EQ(screen_text(0, 0, 0, 3), " ○◙x");
  EXPECT_EQ(get_char(0, 1), 0x09);
  EXPECT_EQ(get_char(0, 2), 0x0A);
}

TEST_F(Utf8DefinitionTest, StrafoHeaderShowsWhatItsFileShows) {
  const std::string file = test::read_file(PANEL_SOURCE_DIR "/tests/strafo/utf8_form.pan");
  ASSERT_EQ(file.substr(0, 3), mark);
  EXPECT_EQ(std::string(utf8_form), file);
  const loaded from_file = load(PANEL_SOURCE_DIR "/tests/strafo/utf8_form");
  EXPECT_EQ(load(utf8_form), from_file);
  EXPECT_EQ(screen_text(7, 12, 7, 52), " │ Grüße aus Zürich ♦ ½ ∞ ░▒▓█          │");
}

TEST_F(Utf8DefinitionTest, MarkedFileLinesSplitAfter81Characters) {
  // 81 characters before the line end, 241 bytes: the line end comes back
  // as an empty line, as in the code page 437 file.
  std::string body = "$";
  for (int i = 0; i < 80; ++i) body += "═";
  dir.write("long.pan", mark + "tag $\r\n" + body + "\r\nsecond\r\n");
  test::scoped_env env(dir.path(), "");
  pan_activate("long");
  EXPECT_EQ(get_char(0, 79), 0xCD);
  EXPECT_EQ(screen_text(1, 0, 1, 5), "      ");
  EXPECT_EQ(screen_text(2, 0, 2, 5), "second");
}

TEST_F(Utf8DefinitionTest, UnmarkedTextLoadsByteForByteUnlessItIsUtf8) {
  // ╔═ in code page 437 (C9 CD) is no UTF-8: the file is code page 437.
  dir.write("plain.pan", "tag $\n$\xC9\xCD\xB3\n");
  test::scoped_env env(dir.path(), "");
  pan_activate("plain");
  EXPECT_EQ(get_char(0, 1), 0xC9);
  EXPECT_EQ(get_char(0, 2), 0xCD);
  EXPECT_EQ(lib.loaded_utf8, 0);
  pan_activate("tag $\n$\xC9\xCD\xB3\n");
  EXPECT_EQ(get_char(0, 1), 0xC9);
  EXPECT_EQ(lib.loaded_utf8, 0);
  // ─│ (C4 B3) is also valid UTF-8 for one letter, and read as that: the
  // one ambiguity of the unmarked form.
  dir.write("letter.pan", "tag $\n$\xC4\xB3\n");
  pan_activate("letter");
  EXPECT_EQ(get_code(0, 1), U'\u0133');
  EXPECT_EQ(get_code(0, 2), U' ');
  EXPECT_EQ(lib.loaded_utf8, 1);
  // ASCII alone stays code page 437.
  pan_activate("tag $\n$ab\n");
  EXPECT_EQ(lib.loaded_utf8, 0);
  // Two bytes of the mark are no mark.
  dir.write("half.pan", "\xEF\xBB");
  auto r = run_fatal([] { pan_activate("half"); });
  EXPECT_EQ(r.err, report(2, 0, "") + "half.pan:1: \xEF\xBB\n");
}

TEST_F(Utf8DefinitionTest, MarkAloneIsAnEmptyDefinition) {
  dir.write("mark.pan", mark);
  test::scoped_env env(dir.path(), "");
  auto r = run_fatal([] { pan_activate("mark"); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(13, 0, "") + "mark.pan:1: (end of file)\n");
  r = run_fatal([] { pan_activate((mark + "\n").c_str()); });
  EXPECT_EQ(r.err, report(2, 0, ""));
}

TEST(Utf8DefinitionText, EveryByteRoundTripsThroughUtf8) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  const std::string utf8 = definition_to_utf8(every);
  EXPECT_EQ(utf8.substr(0, 3), mark);
  // Read back character by character: each must name its byte again.
  std::string back;
  for (std::string_view rest = std::string_view(utf8).substr(mark.size()); !rest.empty();) {
    char32_t cp = 0;
    const int length = decode_utf8_char(rest, cp);
    ASSERT_GT(length, 0) << "broken UTF-8 after " << back.size() << " bytes";
    const int b = unicode_to_cp437(cp);
    ASSERT_GE(b, 0) << "U+" << std::hex << static_cast<uint32_t>(cp);
    back += static_cast<char>(b);
    rest.remove_prefix(static_cast<std::size_t>(length));
  }
  EXPECT_EQ(back, every);
  EXPECT_EQ(definition_to_utf8("\x04\t\x01\r\n\xC9\x7F"), mark + "♦\t☺\r\n╔⌂");
  EXPECT_EQ(definition_to_utf8(""), mark);
}

struct error_case {
  const char *name;
  std::string text;  // after the mark
  int number;
  std::string detail;
  std::string where;  // the line a file's report ends with, as UTF-8
};

[[maybe_unused]] void PrintTo(const error_case &c, std::ostream *os) { *os << c.name; }

class Utf8DefinitionErrors : public ::testing::TestWithParam<error_case> {};

// The same report from a marked string and from a marked file, which adds
// the line: in UTF-8, its broken bytes and controls as '?'.
TEST_P(Utf8DefinitionErrors, ReportLineAndCharacter) {
  const error_case &c = GetParam();
  test::reset_library();
  std::string text = mark + c.text;
  auto r = run_fatal([&] { pan_activate(text.c_str()); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(c.number, 0, c.detail)) << "string";

  test::temp_dir dir;
  dir.write("bad.pan", text);
  test::scoped_env env(dir.path(), "");
  r = run_fatal([] { pan_activate("bad"); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(c.number, 0, c.detail) + "bad.pan:" + c.where + "\n") << "file";
  test::reset_library();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8DefinitionErrors,
    ::testing::Values(
        error_case{"ZeroWidthSpace", "tag $\n$ab\n x\u200B\n", err_encoding,
                   "line 3, character 3: U+200B \"\u200B\" has no cell of its own", "3:  x\u200B"},
        error_case{"CountsCharactersNotBytes", "tag $\n$┌─\u0301┐\n", err_encoding,
                   "line 2, character 4: U+0301 \"\u0301\" has no cell of its own",
                   "2: $┌─\u0301┐"},
        error_case{"CarriageReturnsAreCharacters", "tag $\r\n$\r\n\r\n  \u200D\r\n", err_encoding,
                   "line 4, character 3: U+200D \"\u200D\" has no cell of its own", "4:   \u200D"},
        error_case{"ControlWithoutGlyphIsNotShown", "tag $\n$\xC2\x85\n", err_encoding,
                   "line 2, character 2: U+0085 has no cell of its own", "2: $?"},
        error_case{"SecondMarkInside", "tag $\n$\xEF\xBB\xBF\n", err_encoding,
                   "line 2, character 2: U+FEFF \"\xEF\xBB\xBF\" has no cell of its own",
                   "2: $\xEF\xBB\xBF"},
        // A file is read as the same text in a string would be: the first
        // mark alone marks it.
        error_case{"SecondMarkAtTheStart", mark + "tag $\n$\n", err_encoding,
                   "line 1, character 1: U+FEFF \"\xEF\xBB\xBF\" has no cell of its own",
                   "1: \xEF\xBB\xBFtag $"},
        error_case{"PastTheBodyStillCounts", "tag $\n$\n" + std::string(40, '\n') + "\u200B\n",
                   err_encoding, "line 43, character 1: U+200B \"\u200B\" has no cell of its own",
                   "43: \u200B"},
        error_case{"MarkWithoutALetter", "tag $\n$ \u0308\n", err_encoding,
                   "line 2, character 3: U+0308 \"\u0308\" has no cell of its own", "2: $ \u0308"},
        error_case{"InvalidByte", "tag \xFF\n$\n", err_encoding,
                   "line 1, character 5: invalid UTF-8 (byte 0xFF)", "1: tag ?"},
        error_case{"LoneContinuation", "tag $\n$\x80\n", err_encoding,
                   "line 2, character 2: invalid UTF-8 (byte 0x80)", "2: $?"},
        error_case{"CutSequence", "tag $\n$\xE2\x94\n", err_encoding,
                   "line 2, character 2: invalid UTF-8 (byte 0xE2)", "2: $??"},
        error_case{"CutAtTheEnd", "tag $\n$\xE2\x94", err_encoding,
                   "line 2, character 2: invalid UTF-8 (byte 0xE2)", "2: $??"},
        error_case{"Overlong", "tag $\n$\xC0\xAF\n", err_encoding,
                   "line 2, character 2: invalid UTF-8 (byte 0xC0)", "2: $??"},
        error_case{"Surrogate", "tag $\n$\xED\xA0\x80\n", err_encoding,
                   "line 2, character 2: invalid UTF-8 (byte 0xED)", "2: $???"},
        error_case{"PastTheLastCodePoint", "tag $\n$\xF4\x90\x80\x80\n", err_encoding,
                   "line 2, character 2: invalid UTF-8 (byte 0xF4)", "2: $????"},
        // The format's own errors are the code page 437 ones, their details
        // given back in UTF-8.
        error_case{"BoxDrawingSymbol", "tag ═\n═\n", 9, "═", "1: tag ═"},
        error_case{"AccentedAttributeLetter", "tag $ pé\n$\n", 5, "Pé", "1: tag $ pé"},
        error_case{"AccentedName", "tag $ p naïve\n$\n", 4, "NAïve", "1: tag $ p naïve"},
        error_case{"FirstBodyCharacterNoTag", "tag $\n┌$\n", 2, "", "2: ┌$"}),
    [](const auto &p) { return std::string(p.param.name); });

}  // namespace
}  // namespace panel
