// Field access by name: reading and writing field text over row ends, to the
// bottom-right cell and in fields without cells; attribute letters; errors.
#include <array>
#include <cstring>
#include <string>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;

// Rows 2-5, columns 5-24. Fields in order: LABEL "ten" (protected), AMOUNT 1
// of ten cells, NONE without cells, PROT "z" (protected), AMOUNT 2 from the
// second-to-last column over the row end, THREE, FIVE, and LAST running to
// the bottom-right cell.
const char *const sample =
    "size 2 5 5 24\n"
    "tag $ p label\n"
    "tag % u amount\n"
    "tag ! u none\n"
    "tag & p prot\n"
    "tag # u three five\n"
    "tag @ u last\n"
    "$ten%ABC       !&z%x\n"
    "yz#abc#hello@last\n"
    "\n"
    "                   Z\n";

// LAST's 47 cells: its start cell is at (3,17), so "last" fills columns 18-21, 3 blanks finish row
// 3, 20 fill row 4 and 19 lead up to Z at (5,24).
const std::string last_text = "last" + std::string(3 + 20 + 19, ' ') + "Z";

using screen_copy = std::array<video_cell, 2000>;
// Returned by value, so later writes to the screen do not change a copy taken earlier. It holds
// all 2000 cells, not just the panel's, so a stray write outside the panel shows up too.
screen_copy snapshot() {
  screen_copy s;
  std::copy(video_base, video_base + s.size(), s.begin());
  return s;
}

// Names a field as the library calls do: sub counts from 1 among the fields with the same name, in
// reading order.
struct field_ref {
  const char *name;
  int sub;
};
// In reading order, so an index here is also the field's index in the library's table: 4 is the
// second AMOUNT, 5 is THREE.
constexpr field_ref sample_fields[] = {{"label", 1},  {"amount", 1}, {"none", 1}, {"prot", 1},
                                       {"amount", 2}, {"three", 1},  {"five", 1}, {"last", 1}};

// pan_get_field is not told the buffer's size, so the buffer must hold the longest field plus a
// terminator. In the sample that is LAST, with 47 + 1 bytes.
std::string get(const char *name, int sub) {
  char buffer[100];
  pan_get_field(name, sub, buffer);
  return buffer;
}

class FieldsTest : public test::LibraryTest {
 protected:
  // The base set-up runs first and the sample is loaded on top of it, so every test here starts
  // with the sample as the active panel.
  void SetUp() override {
    test::LibraryTest::SetUp();
    pan_activate(sample);
  }
};

// "AMOUNT" and "Last" also check that names match whatever their case. AMOUNT 1 keeps its trailing
// blanks: get returns all ten cells, not trimmed text.
TEST_F(FieldsTest, GetReadsTheCellsUpToTheNextStartCell) {
  struct {
    field_ref field;
    std::string text;
  } cases[] = {
      {{"label", 1}, "ten"},  {{"AMOUNT", 1}, "ABC       "}, {{"none", 1}, ""},
      {{"prot", 1}, "z"},     {{"amount", 2}, "xyz"},        {{"three", 1}, "abc"},
      {{"five", 1}, "hello"}, {{"Last", 1}, last_text},
  };
  for (const auto &c : cases) EXPECT_EQ(get(c.field.name, c.field.sub), c.text) << c.field.name;
}

// The 0x55 fill makes an extra write visible: ten cells and the terminator use bytes 0-10, so byte
// 11 must still hold the fill.
TEST_F(FieldsTest, GetWritesTextAndTerminatorOnly) {
  char buffer[16];
  std::memset(buffer, 0x55, sizeof buffer);
  pan_get_field("amount", 1, buffer);
  EXPECT_EQ(std::string(buffer, 11), std::string("ABC       ") + '\0');
  EXPECT_EQ(buffer[11], 0x55);
}

// Each case writes one field, then checks three things: the field's own text, the text of the
// seven others, and the attributes of the whole screen.
TEST_F(FieldsTest, PutPadsCutsAndStopsAtTheFieldEnd) {
  struct {
    field_ref field;
    const char *text;
    // What get returns afterwards, so it is as long as the field: "HELLO" is cut to "HEL" in
    // THREE's 3 cells, and "AB" is padded with blanks to FIVE's 5. An empty text therefore blanks
    // the field.
    std::string stored;
  } cases[] = {
      {{"three", 1}, "HELLO", "HEL"},
      {{"five", 1}, "AB", "AB   "},
      {{"five", 1}, "", "     "},
      {{"amount", 2}, "12345", "123"},  // over the row end
      {{"none", 1}, "abc", ""},
      {{"prot", 1}, "Q", "Q"},  // protection does not restrain the program
      {{"last", 1},
       "0123456789012345678901234567890123456789012345678901234567890",
       "01234567890123456789012345678901234567890123456"},
  };
  for (const auto &c : cases) {
    // A fresh library and panel for each case, so text put by one case cannot pass for a result of
    // the next.
    test::reset_library();
    pan_activate(sample);
    const screen_copy before = snapshot();
    std::string others_before[8];
    for (int i = 0; i < 8; ++i) others_before[i] = get(sample_fields[i].name, sample_fields[i].sub);

    pan_put_field(c.field.name, c.field.sub, c.text);

    EXPECT_EQ(get(c.field.name, c.field.sub), c.stored) << c.field.name << " " << c.text;
    for (int i = 0; i < 8; ++i) {
      const field_ref &f = sample_fields[i];
      // Name and subscript must both match, or the other AMOUNT would be skipped unchecked. strcmp
      // minds case, so the cases above must spell names as sample_fields does.
      if (std::strcmp(f.name, c.field.name) == 0 && f.sub == c.field.sub) continue;
      EXPECT_EQ(get(f.name, f.sub), others_before[i]) << "after writing " << c.field.name;
    }
    const screen_copy after = snapshot();
    // A put may change characters but not attributes. ASSERT stops at the first difference instead
    // of reporting up to 2000 of them.
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i].attr, before[i].attr) << i;
  }
}

// AMOUNT 2 starts at (2,23), so its three cells are (2,24), (3,5) and (3,6). The next cell, (3,7),
// is THREE's start cell and must go on reading as 0.
TEST_F(FieldsTest, PutOverTheRowEndUsesTheNextRowFromTheLeftColumn) {
  pan_put_field("amount", 2, "123");
  EXPECT_EQ(get_char(2, 24), '1');
  EXPECT_EQ(get_char(3, 5), '2');
  EXPECT_EQ(get_char(3, 6), '3');
  EXPECT_EQ(get_char(3, 7), 0);
  // 60 characters against 47 cells, so the text would run past the bottom-right cell and round to
  // the top if the field's end did not stop it.
  pan_put_field("last", 1, std::string(60, '#').c_str());
  EXPECT_EQ(get_char(5, 24), '#');
  EXPECT_EQ(get_char(2, 5), 0);  // the walk stopped at field 0's start cell
  EXPECT_EQ(get("label", 1), "ten");
}

// One call of pan_field_attr and its result. stored is the letters as the table keeps them: upper
// case, without the name word, so "p abc" leaves "P".
struct attr_case {
  int background;
  const char *letters;
  uint8_t attr;
  int16_t protected_;
  const char *stored;
};

// In the expected bytes the high digit is the background and the low one the character colour. On
// background 1, "4h" gives colour 4 plus the bright bit 8, hence 0x1C; "pd" gives 0x11, text in
// the background's own colour and so invisible.
TEST_F(FieldsTest, AttributeLettersRepaintTheFieldAndSetProtection) {
  const attr_case cases[] = {
      {0, "pr7", 0x70, 1, "PR7"},
      {0, "", 0x07, 0, ""},
      {1, "4h", 0x1C, 0, "4H"},
      {1, "pd", 0x11, 1, "PD"},
      {2, "b", 0x87 | 0x20, 0, "B"},
      {0, "p abc", 0x07, 1, "P"},  // a valid name word is checked, then ignored
  };
  for (const auto &c : cases) {
    test::reset_library();
    // The second field starts at (0,3) and runs to (1,9): 6 cells in row 0 and 10 in row 1. That
    // is why its text is "cde" and 13 blanks.
    std::string d = "size 0 0 1 9\nbackground " + std::to_string(c.background) +
                    "\ntag $ u\ntag # p name\n$ab#cde\n";
    pan_activate(d.c_str());
    // Read before the call, as the reference for the cells that must keep their attribute.
    const uint8_t panel = get_attr(0, 0);
    pan_field_attr("name", 1, c.letters);
    const field_entry &f = lib.active.table[1];
    EXPECT_EQ(f.protected_, c.protected_) << c.letters;
    EXPECT_STREQ(f.attr_letters, c.stored);
    EXPECT_STREQ(f.name, "NAME");
    EXPECT_EQ(get_char(0, 3), 0);
    EXPECT_EQ(get_attr(0, 3), panel) << "start cell keeps the panel attribute";
    char text[20];
    pan_get_field("name", 1, text);
    EXPECT_EQ(std::string(text), "cde" + std::string(13, ' '));  // characters stay
    for (int col = 4; col <= 9; ++col) EXPECT_EQ(get_attr(0, col), c.attr) << c.letters;
    for (int col = 0; col <= 9; ++col) EXPECT_EQ(get_attr(1, col), c.attr) << c.letters;
    EXPECT_EQ(get_attr(0, 1), panel) << "field 0 untouched";
  }
}

// Each call works from the panel's own attribute, not from the last result: after "pr7" gave 0x70,
// "p7" gives 0x07 and not a reversed byte. The stored letters are replaced as well.
TEST_F(FieldsTest, AttributeChangesDoNotAccumulate) {
  pan_field_attr("three", 1, "pr7");
  EXPECT_EQ(get_attr(3, 8), 0x70);
  pan_field_attr("three", 1, "p7");
  EXPECT_EQ(get_attr(3, 8), 0x07);
  EXPECT_EQ(lib.active.table[5].protected_, 1);
  EXPECT_STREQ(lib.active.table[5].attr_letters, "P7");
  pan_field_attr("label", 1, "u");  // protected fields are reachable too
  EXPECT_EQ(lib.active.table[0].protected_, 0);
}

// With both AMOUNTs protected, NONE is the first unprotected field. It has no cells, so the cursor
// lands on PROT's start cell at (2,21), which counts with the field before it.
TEST_F(FieldsTest, NewProtectionTakesEffectInTheInputLoop) {
  pan_field_attr("amount", 1, "p");
  pan_field_attr("amount", 2, "p");
  // Queued before the call, because pan_execute reads keys until a response key such as Esc ends
  // it.
  mem::push_keys({PAN_KEY_ESC});
  pan_execute("", 1, 0);
  EXPECT_STREQ(pan_field_name, "NONE");  // the first unprotected field's first cell
}

// call is a plain function pointer, so the lambdas in the table cannot capture: each one has to
// load the panels it needs itself.
struct fatal_case {
  const char *label;
  void (*call)();
  int number;
  std::string detail;
};

// row and col give the start cell, while length counts the cells after it. AMOUNT 2 is thus
// reported at (2,23) with length 3 although two of its cells lie in row 3.
TEST_F(FieldsTest, EnumerationGivesEveryFieldInReadingOrder) {
  struct {
    const char *name;
    int subscript, row, col, length, is_protected;
    const char *letters;
  } want[] = {
      {"LABEL", 1, 2, 5, 3, 1, "P"},   {"AMOUNT", 1, 2, 9, 10, 0, "U"},
      {"NONE", 1, 2, 20, 0, 0, "U"},   {"PROT", 1, 2, 21, 1, 1, "P"},
      {"AMOUNT", 2, 2, 23, 3, 0, "U"},  // over the row end
      {"THREE", 1, 3, 7, 3, 0, "U"},   {"FIVE", 1, 3, 11, 5, 0, "U"},
      {"LAST", 1, 3, 17, static_cast<int>(last_text.size()), 0, "U"},
  };
  ASSERT_EQ(pan_field_count(), 8);
  for (int k = 0; k < 8; ++k) {
    pan_field_info_t f;
    // Filled with a pattern so that a member the call leaves unset fails the comparison instead of
    // passing as zero.
    std::memset(&f, 0x55, sizeof f);
    ASSERT_EQ(pan_field_info(k, &f), 1) << k;
    EXPECT_STREQ(f.name, want[k].name) << k;
    EXPECT_EQ(f.subscript, want[k].subscript) << k;
    EXPECT_EQ(f.row, want[k].row) << k;
    EXPECT_EQ(f.col, want[k].col) << k;
    EXPECT_EQ(f.length, want[k].length) << k;
    EXPECT_EQ(f.is_protected, want[k].is_protected) << k;
    EXPECT_STREQ(f.letters, want[k].letters) << k;
  }
  // Outside the table nothing is written.
  pan_field_info_t untouched{};
  untouched.row = 77;
  // -1 and 8 are the nearest indexes outside the eight fields. Such an index is answered with 0,
  // not with a fatal error, and the 77 must survive.
  for (int index : {-1, 8, 500, 100000}) {
    EXPECT_EQ(pan_field_info(index, &untouched), 0) << index;
    EXPECT_EQ(untouched.row, 77) << index;
  }
  // What pan_field_attr changes shows at once.
  pan_field_attr("amount", 2, "pr7");
  pan_field_info_t f;
  ASSERT_EQ(pan_field_info(4, &f), 1);
  EXPECT_EQ(f.is_protected, 1);
  EXPECT_STREQ(f.letters, "PR7");
}

TEST_F(FieldsTest, EnumerationSeesOnlyTheActivePanel) {
  // Unnamed fields count among themselves; a one-field panel's only field
  // runs round to its own start cell.
  pan_activate("size 0 0 1 3\ntag $\ntag #\n$a#b\n");
  ASSERT_EQ(pan_field_count(), 2);
  pan_field_info_t f;
  ASSERT_EQ(pan_field_info(1, &f), 1);
  EXPECT_STREQ(f.name, "");
  EXPECT_EQ(f.subscript, 2);
  // Field 1 starts at (0,2), leaving one cell in row 0 and four in row 1.
  EXPECT_EQ(f.length, 1 + 4);  // to the bottom-right cell
  // Two rows of three cells, less the start cell, make the length of 5.
  pan_activate("size 10 10 11 12\ntag $\n$\n");
  ASSERT_EQ(pan_field_count(), 1);
  ASSERT_EQ(pan_field_info(0, &f), 1);
  EXPECT_EQ(f.length, 5);
  // Two panels were loaded over the sample, so two calls uncover it and a third leaves no panel.
  // Then the count is 0 and pan_field_info returns 0, where get, put and attr stop with error 10.
  pan_destroy();
  pan_destroy();
  EXPECT_EQ(pan_field_count(), 8);  // the sample again
  pan_destroy();
  EXPECT_EQ(pan_field_count(), 0);
  EXPECT_EQ(pan_field_info(0, &f), 0);
}

// Shown in test names as the case's name, not as raw bytes.
[[maybe_unused]] void PrintTo(const fatal_case &c, std::ostream *os) { *os << c.label; }

// Not derived from LibraryTest, so the test resets the library itself, before and after the call.
class FieldErrors : public ::testing::TestWithParam<fatal_case> {};

TEST_P(FieldErrors, StopWithNumberedReport) {
  const fatal_case &c = GetParam();
  test::reset_library();
  auto r = run_fatal(c.call);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(c.number, 0, c.detail));
  test::reset_library();
}

// The numbers under test: 10 without an active panel, 11 for a name and subscript that match no
// field, 18 for a null record, 5 for bad letters and 4 for a bad name. The labels become test
// names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldErrors,
    ::testing::Values(fatal_case{"GetBeforeAnyPanel",
                                 [] {
                                   char b[4];
                                   pan_get_field("x", 1, b);
                                 },
                                 10, ""},
                      fatal_case{"PutBeforeAnyPanel", [] { pan_put_field("x", 1, "a"); }, 10, ""},
                      fatal_case{"AttrAfterLastPanel",
                                 [] {
                                   pan_activate(sample);
                                   pan_destroy();
                                   pan_field_attr("three", 1, "p");
                                 },
                                 10, ""},
                      fatal_case{"SubscriptZero",
                                 [] {
                                   pan_activate(sample);
                                   pan_put_field("amount", 0, "a");
                                 },
                                 11, "amount"},
                      fatal_case{"SubscriptPastTheLast",
                                 [] {
                                   // The sample has two AMOUNT fields, so 3 is the first subscript
                                   // too many.
                                   pan_activate(sample);
                                   char b[40];
                                   pan_get_field("amount", 3, b);
                                 },
                                 11, "amount"},
                      fatal_case{"NameNotInPanel",
                                 [] {
                                   // The report repeats the field name as the caller spelled it,
                                   // whereas refused letters are reported in upper case.
                                   pan_activate(sample);
                                   pan_field_attr("Nope", 1, "p");
                                 },
                                 11, "Nope"},
                      fatal_case{"CoveredPanelIsOutOfReach",
                                 [] {
                                   // The small panel on top has one unnamed field. THREE still
                                   // exists in the sample below, but names are looked up in the
                                   // active panel alone.
                                   pan_activate(sample);
                                   pan_activate("size 0 0 1 1\ntag $\n$\n");
                                   pan_put_field("three", 1, "a");
                                 },
                                 11, "three"},
                      fatal_case{"InfoWithoutARecord",
                                 [] {
                                   // Index 0 is valid here, so the null pointer alone causes the
                                   // error.
                                   pan_activate(sample);
                                   pan_field_info(0, nullptr);
                                 },
                                 18, "pan_field_info: out"},
                      fatal_case{"LetterOutsideTheTable",
                                 [] {
                                   pan_activate(sample);
                                   pan_field_attr("three", 1, "px");
                                 },
                                 5, "PX"},
                      fatal_case{"GroupTwice",
                                 [] {
                                   pan_activate(sample);
                                   pan_field_attr("three", 1, "hl");
                                 },
                                 5, "HL"},
                      // 23 characters fit the tag line; 24 are refused whole, never cut.
                      fatal_case{"LettersLongerThanTheTagLine",
                                 [] {
                                   // 1 + 22 + 1 = 24 characters. The report carries all of them,
                                   // which shows that nothing was cut off before the check.
                                   pan_activate(sample);
                                   pan_field_attr("three", 1,
                                                  ("p" + std::string(22, ' ') + "x").c_str());
                                 },
                                 5, "P" + std::string(22, ' ') + "X"},
                      fatal_case{"BadNameAfterLetters",
                                 [] {
                                   // The detail is upper case up to the underscore, the first
                                   // character a name may not have, and from there on as passed.
                                   pan_activate(sample);
                                   pan_field_attr("three", 1, "p ab_c");
                                 },
                                 4, "AB_c"}),
    [](const auto &p) { return std::string(p.param.label); });

// 1 + 21 + 1 = 23 characters, the longest text allowed. Set apart by blanks, the x is a valid name
// word and is ignored; directly after the p, as in "px", it would be refused as a letter.
TEST_F(FieldsTest, LettersOfTwentyThreeCharactersAreAccepted) {
  pan_field_attr("three", 1, ("p" + std::string(21, ' ') + "x").c_str());
  EXPECT_EQ(lib.active.table[5].protected_, 1);
  EXPECT_STREQ(lib.active.table[5].attr_letters, "P");
}

}  // namespace
}  // namespace panel
