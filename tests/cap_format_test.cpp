// Terminfo strings formatted without tiparm must come out as tiparm's.
#include <curses.h>
#include <term.h>

#include <gtest/gtest.h>
#include <charconv>
#include <climits>

#include <string>
#include <vector>

#include "panel/paint.h"

namespace {

// Holds the terminal string formatters to the output of tiparm, over tables of terminfo strings
// and numbers. The tests come in pairs: one demands equal text for the strings a formatter takes,
// the other demands a refusal for those it does not, since a wrong acceptance would send wrong
// bytes to the terminal. format_plain_cap, number_form and format_cap are compared with tiparm
// directly. colour_form is compared with format_cap instead, so its result is only as good as the
// ComputedCap tests. The tests share no state and can run in any order.
TEST(PlainCap, FormatsAsTiparmDoes) {
  // cup, hpa, vpa, cuf, ech, indn and rin as xterm, tmux, screen, linux,
  // rxvt and PuTTY have them, and literal percent signs.
  const char *const caps[] = {
      "\033[%i%p1%d;%p2%dH", "\033[%i%p1%dG", "\033[%i%p1%dd", "\033[%p1%dC",
      "\033[%p1%dX",         "\033[%p1%dS",   "\033[%p1%dT",   "%%[%p2%d;%p1%d%%",
      "\033[%p2%d;%p1%dH",   "plain",         "",
  };
  // The values sit on both sides of a change in digit count, which %i shifts by one: with a = 9
  // and b = 24 the first string gives row 10 and column 25.
  for (const char *cap : caps)
    for (int a : {0, 1, 9, 10, 79, 99, 100, 255})
      for (int b : {0, 7, 24, 199}) {
        std::string got;
        ASSERT_TRUE(panel::format_plain_cap(cap, a, b, got)) << cap;
        EXPECT_EQ(got, std::string(tiparm(cap, a, b))) << cap << " " << a << " " << b;
      }
}

TEST(PlainCap, LeavesEverythingElseToTiparm) {
  // Each string has something beyond plain numbers: a conditional, a field width, %c or %s, a
  // third parameter, a $<5> delay, or a percent sign with nothing after it.
  const char *const caps[] = {
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",  // setaf
      "\033[%p1%02dH", "\033[%p1%c", "\033[%p3%dH", "\033[%i%p1%d;%p2%dH$<5>", "\033[%p1%",
      "\033[%p1%s", "%",
  };
  for (const char *cap : caps) {
    std::string got;
    EXPECT_FALSE(panel::format_plain_cap(cap, 3, 4, got)) << cap;
  }
  std::string got;
  EXPECT_FALSE(panel::format_plain_cap(nullptr, 0, 0, got));
}

TEST(NumberForm, FormatsAsTiparmDoes) {
  // count is the number of parameters the caller will supply, and of() has to find exactly that
  // many in cap.
  const struct {
    const char *cap;
    int count;
  } caps[] = {{"\033[%i%p1%d;%p2%dH", 2}, {"\033[%p1%d;%p2%dH", 2}, {"\033[%i%p1%dG", 1},
              {"\033[%p1%dC", 1},         {"\033[%p1%dX", 1},       {"%p1%d", 1},
              {"x%i%p1%d%p2%d", 2}};
  for (const auto &c : caps) {
    const panel::number_form form = panel::number_form::of(c.cap, c.count);
    // A refused string leaves count at 0, so this must hold before the form is used.
    ASSERT_EQ(form.count, c.count) << c.cap;
    for (int a : {0, 1, 9, 10, 79, 99, 100, 255})
      for (int b : {0, 7, 24, 199})
        EXPECT_EQ(form(a, b), std::string(tiparm(c.cap, a, b))) << c.cap << " " << a << " " << b;
    // The encoder weighs moves by this length without formatting them.
    const panel::number_length length = form.length();
    // Negative numbers count their minus sign. The top value is INT_MAX - 1 because %i adds one to
    // it, and INT_MAX would overflow.
    for (int a : {-1000, -10, -1, 0, 1, 9, 10, 79, 99, 100, 255, 1000000, INT_MAX - 1})
      for (int b : {-1, 0, 7, 24, 199})
        EXPECT_EQ(length(a, b), form(a, b).size()) << c.cap << " " << a << " " << b;
  }
  // INT_MIN cannot be negated within an int. Its 11 characters are the longest case and fit the
  // 16-byte buffer.
  for (int n : {INT_MIN, INT_MIN + 1, -99, INT_MAX}) {
    char digits[16];
    EXPECT_EQ(panel::number_length::digits(n),
              static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
  }
}

TEST(NumberForm, TakesApartNothingElse) {
  // Refused here are swapped parameters, a delay, a literal percent, a count that disagrees with
  // the string, a width, %i after the number, no parameter at all, and %c.
  const struct {
    const char *cap;
    int count;
  } caps[] = {{"\033[%p2%d;%p1%dH", 2}, {"\033[%i%p1%d;%p2%dH$<5>", 2}, {"%%[%p1%d", 1},
              {"\033[%p1%d;%p2%dH", 1}, {"\033[%p1%dG", 2},               {"\033[%p1%02dG", 1},
              {"\033[%p1%dG%i", 1},     {"plain", 1},                      {"\033[%p1%c", 1}};
  for (const auto &c : caps) EXPECT_EQ(panel::number_form::of(c.cap, c.count).count, 0) << c.cap;
  EXPECT_EQ(panel::number_form::of(nullptr, 1).count, 0);
}

TEST(ComputedCap, FormatsAsTiparmDoes) {
  // setaf and setab of the 256-colour and direct-colour entries, then every
  // operator, nested branches and a percent sign in a branch.
  const char *const caps[] = {
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m",
      "\033[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m",
      "\033[3%p1%dm",
      "\033[%i%p1%d;%p2%dH",
      "%p1%p2%+%d,%p1%p2%-%d,%p1%p2%*%d,%p1%p2%/%d,%p1%p2%m%d",
      "%p1%p2%&%d,%p1%p2%|%d,%p1%p2%^%d,%p1%!%d,%p1%~%d",
      "%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d%p1%p2%A%d%p1%p2%O%d",
      "%?%p1%{2}%>%t%?%p2%{3}%=%tA%eB%;%e%?%p2%tC%eD%;%;!",
      "%?%p1%t%%%e-%;%p2%d",
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;.",
      "%i%p1%p2%-%d",
  };
  // b = 0 also reaches %/ and %m, so division by zero must match tiparm too. 70000 is above 65536,
  // so the direct-colour string gets three non-zero parts: 1, 17 and 112.
  for (const char *cap : caps)
    for (int a : {0, 1, 2, 3, 7, 8, 9, 15, 16, 100, 255, 256, 70000})
      for (int b : {0, 3, 24}) {
        std::string got;
        ASSERT_TRUE(panel::format_cap(cap, a, b, got)) << cap;
        EXPECT_EQ(got, std::string(tiparm(cap, a, b))) << cap << " " << a << " " << b;
      }
}

TEST(ComputedCap, LeavesTheRestToTiparm) {
  const char *const caps[] = {"\033[%p1%c",  "\033[%p1%s", "\033[%p1%02dH", "%p1%:-3d", "%p1%Pa",
                              "%ga%d",       "%'a'%d",      "%p1%l%d",       "%p3%d",    "%{}%d",
                              "\033[%p1%dm$<5>", "%",        "%p1%"};
  for (const char *cap : caps) {
    std::string got;
    EXPECT_FALSE(panel::format_cap(cap, 3, 4, got)) << cap;
  }
  // Twenty-one pushes before a single %d must be refused; the test does not pin down the greatest
  // depth accepted.
  std::string deep;
  for (int i = 0; i < 21; ++i) deep += "%p1";
  std::string got;
  EXPECT_FALSE(panel::format_cap((deep + "%d").c_str(), 3, 4, got));
  EXPECT_FALSE(panel::format_cap(nullptr, 0, 0, got));
}

TEST(ColourForm, FormatsAsFormatCapDoes) {
  // setaf and setab of the 256-colour entries, and the same form in other
  // texts.
  const char *const caps[] = {
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m",
      "%?%p1%{8}%<%t%p1%d%e%p1%{16}%<%t%p1%{8}%-%d%e%p1%d%;",
  };
  // The sweep crosses both thresholds: in the first string 7 gives 37, 8 gives 90 and 16 gives
  // 38;5;16. Negative numbers take the first branch, being below 8.
  std::vector<int> numbers = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
  for (int n = -1000; n <= 70000; ++n) numbers.push_back(n);
  for (const char *cap : caps) {
    const panel::colour_form form = panel::colour_form::of(cap);
    ASSERT_TRUE(form.known) << cap;
    for (int n : numbers) {
      std::string want;
      ASSERT_TRUE(panel::format_cap(cap, n, 0, want)) << cap;
      // ASSERT stops at the first mismatch, where EXPECT could report one for each of some 71,000
      // numbers.
      ASSERT_EQ(form(n), want) << cap << " " << n;
    }
  }
}

TEST(ColourForm, TakesApartNothingElse) {
  // Mostly near misses of the accepted form, such as a threshold of 9, a subtraction of 7, %p2 in
  // one branch, a missing %; or a delay. Accepting one would print wrong colours or lose the
  // delay.
  const char *const caps[] = {
      "\033[3%p1%dm",
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m$<2>",
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m%%",
      "\033[%?%p1%{9}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{7}%-%d%e38;5;%p1%d%;m",
      "\033[%?%p1%{8}%<%t3%p2%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d",
      "\033[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m",
      "\033[%?%p1%{8}%<%t3$<1>%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "",
  };
  for (const char *cap : caps) EXPECT_FALSE(panel::colour_form::of(cap).known) << cap;
  EXPECT_FALSE(panel::colour_form::of(nullptr).known);
}

}  // namespace
