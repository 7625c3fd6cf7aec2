// Field checks: every rule on passing and failing values, the check and skip
// lines' errors, pan_validate and the program's own check, and the checks in
// the input loop (refused characters, the message, the skip keys).
#include <string>
#include <vector>

#include "panel/checks.h"
#include "panel/render.h"
#include "tests/support.h"

namespace panel {
namespace {

using test::report;
using test::run_fatal;
using test::screen_text;

class ChecksTest : public test::LibraryTest {};

// Field A of 12 cells on row 1, B of 12 on row 2; the rest protected.
const char *const two_fields =
    "size 0 0 3 29\n"
    "tag $ p\n"
    "tag # u a\n"
    "tag % u b\n"
    "$\n"
    " A:#            $\n"
    " B:%            $\n";

// The message A fails with, or "" when it passes.
std::string message_for(const std::string &rule, const std::string &a, const std::string &b = "") {
  pan_activate(two_fields);
  pan_put_field("a", 1, a.c_str());
  pan_put_field("b", 1, b.c_str());
  pan_check("a", 1, rule.c_str());
  std::vector<check_failure> f = failed_checks(true);
  const int first = pan_validate();
  pan_destroy();
  EXPECT_EQ(first, f.empty() ? 0 : 2) << rule << " on '" << a << "'";
  return f.empty() ? "" : f[0].message;
}

struct rule_case {
  const char *rule;
  const char *value;
  const char *message;  // "" passes
  const char *other = "";
};

TEST_F(ChecksTest, EveryRuleOnPassingAndFailingValues) {
  const rule_case cases[] = {
      {"required", "x", ""},
      {"required", "", "Required"},
      {"required", "   ", "Required"},
      {"int 18 130", "42", ""},
      {"int 18 130", "  130", ""},
      {"int 18 130", "17", "A whole number from 18 to 130"},
      {"int 18 130", "4 2", "A whole number from 18 to 130"},
      {"int 18 130", "", ""},  // blank passes all but required
      {"int -5 5", "-5", ""},
      {"int -5 5", "+6", "A whole number from -5 to 5"},
      {"INT 1 9", "99999999999999999999", "A whole number from 1 to 9"},
      {"number 0 1.5", "1.25", ""},
      {"number 0 1.5", ".5", ""},
      {"number 0 1.5", "1.51", "A number from 0 to 1.5"},
      {"number 0 1.5", "1.", "A number from 0 to 1.5"},
      {"number -1 1", "-0.999", ""},
      {"chars a-z0-9_", "ab_9", ""},
      {"chars a-z0-9_", "aB", "Only these characters: a-z0-9_"},
      {"chars -a", "a-a", ""},
      {"length 2 4", "abcd", ""},
      {"length 2 4", "a", "At least 2 characters"},
      {"length 2 4", "abcde", "4 characters at most"},
      {"length 2 4", "", ""},
      {"oneof red, Green,blue", "GREEN", ""},
      {"oneof red, Green,blue", " blue", ""},
      {"oneof red, Green,blue", "pink", "One of: red, Green, blue"},
      {"match [a-z]+@[a-z]+\\.org", "ada@x.org", ""},
      {"match [a-z]+@[a-z]+\\.org", "ada@x.org.uk", "Does not match the required form"},
      {"match [a-z]+@[a-z]+\\.org", "Xada@x.org", "Does not match the required form"},
      {"match a|ab", "ab", ""},  // the whole value, not the first alternative
      {"match [[:digit:]]{3}", "123", ""},
      {"same B", "pw1", "", "pw1"},
      {"same B", "pw1", "Must equal B", "pw2"},
      // A confirmation left blank equals nothing but a blank.
      {"same B", "", "Must equal B", "pw"},
      {"same B", "", "", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(message_for(c.rule, c.value, c.other), c.message)
        << c.rule << " on '" << c.value << "'";
}

// Rules judge the text as Unicode characters: before, a character outside
// code page 437 counted as '?', and a rule could not name one.
TEST_F(ChecksTest, RulesJudgeUnicodeCharactersInUtf8Text) {
  pan_text_encoding(PAN_TEXT_UTF8);
  const rule_case cases[] = {
      {"chars a-zł", "łódź", "Only these characters: a-zł"},
      {"chars a-zó-źł", "łódź", ""},
      {"chars a-z", "?", "Only these characters: a-z"},  // no longer what Ł was taken for
      {"chars 一-龥", "東京", ""},
      {"chars 一-龥", "東x", "Only these characters: 一-龥"},
      {"length 4 4", "łódź", ""},  // characters, not bytes
      {"length 1 2", "東京", ""},
      {"length 3 9", "東京", "At least 3 characters"},
      {"oneof Łódź, Kraków", "ŁÓDŹ", ""},  // without case beyond ASCII too
      {"oneof Łódź, Kraków", "kraków", ""},
      {"oneof Ωμέγα, Привет", "ΩΜΈΓΑ", ""},
      {"oneof Ωμέγα, Привет", "привет", ""},
      {"oneof Łódź, Kraków", "Lodz", "One of: Łódź, Kraków"},
      {"same B", "東京", "", "東京"},
      {"same B", "東京", "Must equal B", "東亰"},
      // '.' and bracket expressions take whole characters, a quantifier a
      // whole literal, ranges go by code point.
      {"match .{4}", "łódź", ""},
      {"match .{4}", "東京", "Does not match the required form"},
      {"match ..", "東京", ""},
      {"match ł+ó?d*ź", "łłłdź", ""},
      {"match [ŁŃ]ódź", "Łódź", ""},
      {"match [ŁŃ]ódź", "Lódź", "Does not match the required form"},
      {"match [^ł]+", "ódź", ""},
      {"match [^ł]+", "óło", "Does not match the required form"},
      {"match [^a-z]+", "東京€", ""},
      {"match [a-ž]+", "łódź", ""},
      {"match [Ā-ž]{2}[a-z]", "łóa", "Does not match the required form"},  // ó is below Ā
      {"match [[:alpha:]]+", "abc", ""},
      {"match [[:alpha:]]+", "łódź", "Does not match the required form"},  // the C locale's classes
      {"match (東|京)+\\1", "東京京", ""},
      {"match (.)(東)\\2\\1", "x東東x", ""},
      {"match (.)(東)\\2\\1", "x東東y", "Does not match the required form"},
      {"match [€$]?[0-9]+", "€12", ""},
      {"match \\€[0-9]", "€1", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(message_for(c.rule, c.value, c.other), c.message)
        << c.rule << " on '" << c.value << "'";
}

// In code page 437 text the rules and values are code page 437 bytes, and
// mean the same characters: 82h is é.
TEST_F(ChecksTest, RulesInCodePage437TextMeanTheSameCharacters) {
  const rule_case cases[] = {
      {"chars a-z\x82", "caf\x82", ""},
      {"chars a-z", "caf\x82", "Only these characters: a-z"},
      {"length 4 4", "caf\x82", ""},
      {"oneof CAF\x90", "caf\x82", ""},  // 90h is É
      {"match caf.", "caf\x82", ""},
      {"match caf[\x82\x8A]", "caf\x8A", ""},
      {"match [^\x82]+", "\x8A\x8A", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(message_for(c.rule, c.value, c.other), c.message)
        << c.rule << " on '" << c.value << "'";
  // A message comes back as code page 437 text, what CP437 lacks as '?'.
  pan_activate(two_fields);
  pan_check("a", 1, "required");
  pan_check("a", 1, "message Pole wymagane \x82");
  char buffer[64];
  pan_check_message(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Pole wymagane \x82");
  pan_check_clear("a", 1);
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_check("a", 1, "required");
  pan_check("a", 1, "message Pole wymagane: ł");
  pan_text_encoding(PAN_TEXT_CP437);
  pan_check_message(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Pole wymagane: ?");
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_check_message(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Pole wymagane: ł");
}

// Check lines of a UTF-8 file keep their characters (the loader made them
// code page 437, Ł becoming a byte no rule knew), and broken patterns are
// still error 24.
TEST_F(ChecksTest, CheckLinesOfAUtf8FileKeepTheirCharacters) {
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_activate(
      "tag $ p\ntag # u city\ncheck city chars Łódźa-z\ncheck city message Tylko litery: Ł\n"
      "$\n Miasto: #        $\n");
  pan_put_field("city", 1, "Łódź");
  EXPECT_EQ(pan_validate(), 0);
  pan_put_field("city", 1, "Łódź東");
  EXPECT_EQ(pan_validate(), 2);
  char buffer[64];
  pan_check_message(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Tylko litery: Ł");
  pan_destroy();
  const auto r = run_fatal([] { pan_activate("tag $ p\ntag # u a\ncheck a match [ł\n$#  ł\n"); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(24, 0, "check a match [ł"));
}

TEST_F(ChecksTest, RulesOfOneFieldAllApplyAndMessageReplacesTheirs) {
  pan_activate(
      "tag $ p\ntag # u age\ncheck age required\ncheck AGE int 1 9\n"
      "check age message Your age, please\n$\n #   $\n");
  EXPECT_EQ(pan_validate(), 2);
  EXPECT_STREQ(pan_field_name, "AGE");
  EXPECT_EQ(pan_field_sub, 1);
  EXPECT_EQ(failed_checks(false).at(0).message, "Your age, please");
  pan_put_field("age", 1, "12");
  EXPECT_EQ(failed_checks(false).at(0).message, "Your age, please");
  pan_put_field("age", 1, "7");
  EXPECT_EQ(pan_validate(), 0);
  pan_check_clear("age", 1);
  pan_put_field("age", 1, "");
  EXPECT_EQ(pan_validate(), 0);
}

TEST_F(ChecksTest, CheckMessageOfEachFieldThroughThePublicCall) {
  pan_activate(two_fields);
  pan_check("a", 1, "int 1 9");
  pan_check("b", 1, "required");
  pan_put_field("a", 1, "12");
  const std::string a = failed_checks(true).at(0).message;
  ASSERT_FALSE(a.empty());
  char buffer[80];
  EXPECT_EQ(pan_check_message(0, buffer, sizeof buffer), 0u);  // the label has no rules
  EXPECT_EQ(pan_check_message(1, buffer, sizeof buffer), a.size());
  EXPECT_EQ(std::string(buffer), a);
  EXPECT_EQ(pan_check_message(2, buffer, sizeof buffer), 0u);  // the label after A
  EXPECT_EQ(pan_check_message(3, nullptr, 0), failed_checks(true).at(1).message.size());
  char small[5];
  EXPECT_EQ(pan_check_message(1, small, sizeof small), a.size());  // cut, terminated
  EXPECT_EQ(std::string(small), a.substr(0, 4));
  pan_put_field("a", 1, "7");
  pan_put_field("b", 1, "x");
  for (int k : {1, 3, 5, -1}) EXPECT_EQ(pan_check_message(k, buffer, sizeof buffer), 0u) << k;
}

TEST_F(ChecksTest, SharedNamesAreNamedAsPrintNamesThem) {
  pan_activate(
      "tag $ p\ntag # u opt\ncheck OPT_2 required\ncheck opt_1 same OPT_2\n"
      "$\n #   $\n #   $\n");
  // The second OPT is the one required; the first must equal it.
  EXPECT_EQ(pan_validate(), 4);
  EXPECT_EQ(pan_field_sub, 2);
  pan_put_field("opt", 2, "x");
  EXPECT_EQ(pan_validate(), 2);
  EXPECT_EQ(failed_checks(false).at(0).message, "Must equal OPT_2");
  pan_put_field("opt", 1, "x");
  EXPECT_EQ(pan_validate(), 0);
}

struct line_error {
  const char *name;
  std::string lines;  // between the tag lines and the body
  int number;
  std::string detail;
};

TEST_F(ChecksTest, CheckAndSkipLineErrors) {
  const std::string long_line = "check A match " + std::string(67, 'x');  // 81 characters
  const line_error cases[] = {
      {"too long", long_line, 21, long_line},
      {"unknown rule", "check A between 1 2", 22, "check A between 1 2"},
      {"no rule", "check A", 22, "check A"},
      {"required takes nothing", "check A required x", 22, "check A required x"},
      {"empty oneof item", "check A oneof x,,y", 22, "check A oneof x,,y"},
      {"backward range", "check A chars z-a", 22, "check A chars z-a"},
      {"int word", "check A int 1 x", 23, "check A int 1 x"},
      {"int backwards", "check A int 9 1", 23, "check A int 9 1"},
      {"int one bound", "check A int 1", 23, "check A int 1"},
      {"number word", "check A number 1.x 2", 23, "check A number 1.x 2"},
      {"negative length", "check A length -1 2", 23, "check A length -1 2"},
      {"bad pattern", "check A match a(b", 24, "check A match a(b"},
      {"no such field", "check C required", 25, "check C required"},
      {"shared without number", "check B required", 25, "check B required"},
      {"same no field", "check A same C", 25, "check A same C"},
      {"subscript past", "check B_3 required", 25, "check B_3 required"},
      {"bad key", "skip Esc F13", 26, "skip Esc F13"},
  };
  for (const auto &c : cases) {
    const std::string d = "tag $ p\ntag # u a\ntag % u b\n" + c.lines + "\n$#  %  %  \n";
    auto r = run_fatal([&] { pan_activate(d.c_str()); });
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.err, report(c.number, 0, c.detail)) << c.name;
  }
}

TEST_F(ChecksTest, AnErrorInAFileNamesTheCheckLinesOwnPlace) {
  test::temp_dir dir;
  dir.write("form.pan", "tag $ p\ntag # u a\ncheck a required\r\ncheck a int 1 z\ncheck a required\n$#\n");
  test::scoped_env env(dir.path(), nullptr);
  auto r = run_fatal([] { pan_activate("form"); });
  EXPECT_EQ(r.err, report(23, 0, "check a int 1 z") + "form.pan:4: check a int 1 z\n");
}

TEST_F(ChecksTest, OlderOrdersAreBodyLines) {
  // A check line before a tag line ends the header there, as it always did.
  auto r = run_fatal([] { pan_activate("tag $\ncheck X required\ntag # u x\n$#\n"); });
  EXPECT_EQ(r.err, report(2, 0, ""));
  // "checks" or "skipped" are no header words.
  r = run_fatal([] { pan_activate("tag $\nskipped\n$\n"); });
  EXPECT_EQ(r.err, report(2, 0, ""));
}

TEST_F(ChecksTest, APanelWithoutChecksKeepsNoRecord) {
  pan_activate(two_fields);
  EXPECT_EQ(lib.active.checks, nullptr);
  EXPECT_EQ(pan_validate(), 0);
}

TEST_F(ChecksTest, CheckFuncRunsAfterTheRulesAndNamesItsField) {
  static int calls;
  calls = 0;
  pan_activate(two_fields);
  pan_check("a", 1, "required");
  pan_check_func([] {
    ++calls;
    char b[20];
    pan_get_field("b", 1, b);
    return b[0] == 'x' ? 0 : 4;  // B is field 3
  });
  EXPECT_EQ(pan_validate(), 2);
  EXPECT_EQ(calls, 0);  // the rules failed first
  pan_put_field("a", 1, "ok");
  EXPECT_EQ(pan_validate(), 4);
  EXPECT_STREQ(pan_field_name, "B");
  EXPECT_EQ(calls, 1);
  pan_put_field("b", 1, "x");
  EXPECT_EQ(pan_validate(), 0);
  pan_check_func([] { return 999; });
  EXPECT_EQ(pan_validate(), -1);
  EXPECT_STREQ(pan_field_name, "");
  pan_check_func(nullptr);
  EXPECT_EQ(pan_validate(), 0);
}

TEST_F(ChecksTest, ChecksBelongToTheirPanel) {
  pan_activate(two_fields);
  pan_check("a", 1, "required");
  pan_activate(two_fields);
  EXPECT_EQ(pan_validate(), 0);
  pan_destroy();
  EXPECT_EQ(pan_validate(), 2);
}

TEST_F(ChecksTest, ApiErrors) {
  auto r = run_fatal([] { pan_validate(); });
  EXPECT_EQ(r.err, report(10, 0, ""));
  r = run_fatal([] {
    pan_activate(two_fields);
    pan_check("c", 1, "required");
  });
  EXPECT_EQ(r.err, report(11, 0, "c"));
  r = run_fatal([] {
    pan_activate(two_fields);
    pan_check("a", 1, "int one two");
  });
  EXPECT_EQ(r.err, report(23, 0, "int one two"));
}

// ---- In the input loop ----------------------------------------------------

class CheckedInputTest : public test::LibraryTest {
 protected:
  // Name, age and the closing line; rows 5-9 of columns 10-49.
  void SetUp() override {
    LibraryTest::SetUp();
    pan_activate(
        "size 5 10 9 49\nbackground 1\ntag $ p\ntag # u name\ntag % u age\n"
        "check name required\ncheck age int 18 130\n"
        "$\n Name: #          $\n Age:  %    $\n\n F10 saves\n");
  }
};

TEST_F(CheckedInputTest, AFailureKeepsThePanelShowsWhyAndTheNextKeyActs) {
  bool looked = false;
  static bool *seen;
  seen = &looked;
  mem::set_on_empty([] {
    if (*seen) return mem::push_keys({PAN_KEY_ESC});
    *seen = true;
    // The cursor on NAME's first cell, the message reversed on the bottom row.
    EXPECT_EQ(lib.cursor.row, 6);
    EXPECT_EQ(lib.cursor.col, 18);
    EXPECT_EQ(screen_text(9, 10, 9, 49), "  Required " + std::string(29, ' '));
    EXPECT_EQ(get_attr(9, 12), 0x71);
    mem::push_keys({'A', 'd', 'a'});
  });
  mem::push_keys({PAN_KEY_F10});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  mem::set_on_empty(nullptr);
  EXPECT_TRUE(looked);
  EXPECT_EQ(mem::bells(), 1);
  // The message gone with the next key, which was typed as usual.
  EXPECT_EQ(screen_text(9, 10, 9, 49), " F10 saves" + std::string(30, ' '));
  EXPECT_EQ(get_attr(9, 12), 0x17);
  char name[20];
  pan_get_field("name", 1, name);
  EXPECT_EQ(std::string(name), "Ada       ");
}

TEST_F(CheckedInputTest, APassingFormReturnsAndEscSkipsTheChecks) {
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  EXPECT_EQ(mem::bells(), 0);
  mem::push_text("Ada");
  mem::push_keys({PAN_KEY_TAB, '4', '2', PAN_KEY_F10});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_F10);
  EXPECT_EQ(mem::bells(), 0);
}

TEST_F(CheckedInputTest, AnAgeRefusesLettersAsTheyAreTyped) {
  mem::push_keys({PAN_KEY_TAB, 'x', '-', '4', ' ', '.', '2', PAN_KEY_ESC});
  pan_execute("", 1, 0);
  EXPECT_EQ(mem::bells(), 3);  // x, - (no negative ages) and .
  char age[8];
  pan_get_field("age", 1, age);
  EXPECT_EQ(std::string(age), "4 2 ");
}

// Typed characters are judged as themselves: Ł was '?' to a chars rule, so
// no rule could let it in, and every character CP437 lacks passed an int
// field's rule as '?' does not.
TEST_F(ChecksTest, TypedCharactersAreJudgedAsUnicode) {
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_activate(
      "size 0 0 3 29\ntag $ p\ntag # u city\ntag % u n\ncheck city chars a-zł-ź\n"
      "check n int 0 99\ncheck city message Małe litery, nie 東京\n"
      "$\n #          $\n %    $\n\n");
  mem::push_chars("łx東ź");  // 東 refused
  mem::push_keys({PAN_KEY_TAB});
  mem::push_chars("4€2");  // € refused
  mem::push_keys({PAN_KEY_HOME, PAN_KEY_ESC});
  pan_execute("", 1, 0);
  EXPECT_EQ(mem::bells(), 2);
  char text[64];
  pan_get_field("city", 1, text);
  EXPECT_STREQ(text, "łxź       ");
  pan_get_field("n", 1, text);
  EXPECT_STREQ(text, "42  ");
  // Code page 437 text: the byte of é is é, which the rule lacks.
  pan_text_encoding(PAN_TEXT_CP437);
  mem::reset_bells();
  mem::push_keys({PAN_KEY_CTRL_END, 0x82, 'a', PAN_KEY_ESC});
  pan_execute("", 1, 0);
  EXPECT_EQ(mem::bells(), 1);
  // The message holds a wide character: two cells, in reverse.
  pan_text_encoding(PAN_TEXT_UTF8);
  pan_put_field("city", 1, "A");
  mem::reset_bells();
  mem::set_on_empty([] {
    EXPECT_EQ(screen_text(3, 0, 3, 29), "  Małe litery, nie 東京       ");
    EXPECT_EQ(get_code(3, 19), U'東');
    EXPECT_EQ(get_code(3, 20), wide_tail);
    EXPECT_EQ(get_attr(3, 20), get_attr(3, 19));
    mem::set_on_empty(nullptr);
    mem::push_keys({PAN_KEY_ESC});
  });
  mem::push_keys({PAN_KEY_F10});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_EQ(screen_text(3, 0, 3, 29), std::string(30, ' '));
}

TEST_F(CheckedInputTest, SkipKeysReplaceEsc) {
  const uint16_t skip[] = {PAN_KEY_F3, 0};
  pan_skip_keys(skip);
  mem::push_keys({PAN_KEY_F3});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_F3);
  // Esc now checks: refused, then F3 leaves.
  mem::push_keys({PAN_KEY_ESC, PAN_KEY_F3});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_F3);
  EXPECT_EQ(mem::bells(), 1);
  pan_skip_keys(nullptr);
  mem::push_keys({PAN_KEY_ESC});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
}

TEST_F(ChecksTest, SkipLinesInTheFile) {
  pan_activate("tag $ p\ntag # u a\ncheck a required\nskip F3 esc\nSKIP pgdn\n$#  \n");
  for (int key : {PAN_KEY_F3, PAN_KEY_ESC, PAN_KEY_PGDN}) {
    mem::push_keys({static_cast<uint16_t>(key)});
    EXPECT_EQ(pan_execute("", 1, 0), key);
  }
  EXPECT_EQ(mem::bells(), 0);
  // "skip" alone: every response key checks, Esc too.
  pan_activate("tag $ p\ntag # u a\ncheck a required\nskip\n$#  \n");
  mem::push_keys({PAN_KEY_ESC, 'x', PAN_KEY_ESC});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  EXPECT_EQ(mem::bells(), 1);
}

TEST_F(ChecksTest, TheMessageGoesUnderTheFieldWhenTheBottomRowIsTypedInto) {
  // A's field runs on to the bottom row; B is there too.
  pan_activate(
      "size 2 0 4 29\ntag $ p\ntag # u a\ntag % u b\ncheck b required\n"
      "$\n A:#     $\n B:%            \n");
  static std::string shown;
  mem::set_on_empty([] {
    shown = screen_text(5, 0, 5, 29);
    mem::push_keys({PAN_KEY_ESC});
  });
  mem::push_keys({PAN_KEY_F10});
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  mem::set_on_empty(nullptr);
  EXPECT_EQ(shown, std::string(4, ' ') + " Required " + std::string(16, ' '));
  EXPECT_EQ(screen_text(5, 0, 5, 29), std::string(30, ' '));
}

TEST_F(ChecksTest, AMessageOverAMaskedFieldIsReadAsItIs) {
  // NAME fails; the row under it is PASS, masked; the bottom row is typed into.
  pan_activate(
      "size 0 0 2 19\ntag $ p\ntag # u name\ntag % um pass\ntag & u note\n"
      "check name required\n$#      $\n %                 \n &                 \n");
  pan_put_field("pass", 1, "secretsecret");
  static std::string drawn;
  mem::set_on_empty([] {
    drawn = render_panel(PAN_RENDER_TEXT, "x");
    mem::push_keys({PAN_KEY_ESC});
  });
  mem::push_keys({PAN_KEY_F10});
  pan_execute("", 1, 0);
  mem::set_on_empty(nullptr);
  // The message readable, the password cells beside it still masked.
  EXPECT_EQ(drawn.substr(21, 20), "   Required **      ");
  EXPECT_EQ(drawn.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace panel
