// Rendering the active panel: the text, ANSI and HTML forms of known cells
// in colour and monochrome, the rectangle of the panel on top, the errors,
// and the display without a terminal's colour rule.
#include "panel/render.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;

class RenderTest : public test::LibraryTest {};

// Rows 2-4, columns 3-10: a frame with two start cells inside.
const char *const framed =
    "size 2 3 4 10\n"
    "background 1\n"
    "tag $ p\n"
    "tag # r name\n"
    "$┌────┐\n"
    " │#ab $│\n"
    " └────┘\n";

// The rectangle is 8 columns wide, so each expected line has 8 cells. The first template line
// supplies only 7 (the start cell and six frame characters), and column 10 comes out as the
// trailing blank. In the second, both # and $ leave a blank, which is why two spaces follow "ab".
TEST_F(RenderTest, TextIsTheRectangleRowByRowWithStartCellsBlank) {
  pan_activate(def(framed).c_str());
  EXPECT_EQ(render_panel(PAN_RENDER_TEXT, "x"),
            " ┌────┐ \n"
            " │ ab  │\n"
            " └────┘ \n");
}

TEST_F(RenderTest, OnlyThePanelOnTopIsRendered) {
  pan_activate(def(framed).c_str());
  // Taken before the second panel covers the first, so the last check can prove that destroying
  // the top panel brings back exactly the earlier output.
  std::string below = render_panel(PAN_RENDER_TEXT, "x");
  pan_activate("size 0 8 1 9\ntag $\n$x\n");
  EXPECT_EQ(render_panel(PAN_RENDER_TEXT, "x"), " x\n  \n");
  pan_destroy();
  EXPECT_EQ(render_panel(PAN_RENDER_TEXT, "x"), below);
}

TEST_F(RenderTest, HiddenTextIsBlankOnlyInMonochrome) {
  // D makes 00h: black on black in colour, invisible on the monochrome display.
  const char *hidden = "size 0 0 1 7\ntag $ p\ntag % pd\n$%secret\n";
  for (bool colour : {true, false}) {
    // The display kind has to be set before the panel is activated, and the reset also drops the
    // panel of the previous round. In colour the two start cells and the six letters fill all 8
    // columns.
    test::reset_library(colour);
    pan_activate(hidden);
    EXPECT_EQ(
        render_panel(PAN_RENDER_TEXT, "x"),
        colour ? "  secret\n        \n" : std::string(8, ' ') + "\n" + std::string(8, ' ') + "\n")
        << "colour " << colour;
  }
}

struct cell_case {
  uint8_t ch, attr;
};

// One row of five cells put straight into video memory.
void one_row(const cell_case (&cells)[5]) {
  // The panel is two rows by five columns. The loop overwrites row 0 completely, start cell
  // included, while row 1 keeps the blanks and the attribute that activation gave it.
  pan_activate("size 0 0 1 4\ntag $\n$\n");
  for (int c = 0; c < 5; ++c) put_cell(0, c, cells[c].ch, cells[c].attr);
}

// Keeps the line end. Without one, npos + 1 wraps to 0 and the result is empty.
std::string first_line(const std::string &s) { return s.substr(0, s.find('\n') + 1); }

TEST_F(RenderTest, AnsiUsesTheTerminalDisplaysSgrAndEndsEveryLineInAReset) {
  // The low four bits are the foreground, the next three the background, and the top bit blinks:
  // 1Fh is bright white on blue, hence 97;44. A and B share an attribute, so no sequence stands
  // between them. The zero character is written as a space.
  one_row({{'A', 0x1F}, {'B', 0x1F}, {'C', 0x4E}, {'D', 0x87}, {0, 0x00}});
  std::string out = render_panel(PAN_RENDER_ANSI, "x");
  EXPECT_EQ(first_line(out), "\033[97;44mAB\033[93;41mC\033[5;37;40mD\033[m \033[m\n");
  // The second row starts afresh rather than carrying the pen over.
  EXPECT_EQ(out.substr(first_line(out).size()), "\033[37;40m     \033[m\n");
}

TEST_F(RenderTest, AnsiFollowsTheMonochromeRules) {
  test::reset_library(false);
  // Bold, underline, reverse, blink and invisible, in that order. Each later sequence starts with
  // 0 because the previous cell's style must be switched off first, and the X at 00h is replaced
  // by a space.
  one_row({{'A', 0x0F}, {'B', 0x01}, {'C', 0x70}, {'D', 0x87}, {'X', 0x00}});
  EXPECT_EQ(first_line(render_panel(PAN_RENDER_ANSI, "x")),
            "\033[1mA\033[0;4mB\033[0;7mC\033[0;5mD\033[m \033[m\n");
}

// The <pre>'s first row, between its opening tag and the line end.
std::string html_first_row(const std::string &doc) {
  std::size_t start = doc.find("<pre ");
  start = doc.find('>', start) + 1;
  return doc.substr(start, doc.find('\n', start) - start);
}

TEST_F(RenderTest, HtmlEscapesTextAndStylesRunsOfCells) {
  // The first two cells share 1Fh and so fall into one span. 8Fh has the blink bit, which becomes
  // the animation and leaves the background black. The last cell gets no span, only a space.
  one_row({{'<', 0x1F}, {'&', 0x1F}, {'>', 0x70}, {'x', 0x8F}, {0, 0x00}});
  std::string doc = render_panel(PAN_RENDER_HTML, "x");
  EXPECT_EQ(html_first_row(doc),
            "<span style=\"color:#FFFFFF;background-color:#0000AA\">&lt;&amp;</span>"
            "<span style=\"color:#000000;background-color:#AAAAAA\">&gt;</span>"
            "<span style=\"color:#FFFFFF;background-color:#000000;"
            "animation:pan-blink 1s step-end infinite\">x</span> ");
}

TEST_F(RenderTest, HtmlInMonochromeSwapsForReverseAndMarksUnderlineAndBold) {
  test::reset_library(false);
  // 07h is the plain attribute and needs no span. Bold keeps the normal foreground colour and
  // differs only in font weight.
  one_row({{'a', 0x70}, {'b', 0x01}, {'c', 0x0F}, {'d', 0x07}, {'e', 0x00}});
  EXPECT_EQ(html_first_row(render_panel(PAN_RENDER_HTML, "x")),
            "<span style=\"color:#000000;background-color:#AAAAAA\">a</span>"
            "<span style=\"color:#AAAAAA;background-color:#000000;text-decoration:underline\">"
            "b</span>"
            "<span style=\"color:#AAAAAA;background-color:#000000;font-weight:bold\">c</span>"
            "d ");  // e is invisible there
}

// The text of an HTML fragment with the tags dropped and the entities undone.
std::string html_text(const std::string &html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      // Lands on the closing bracket, and the loop's increment then steps past it. This relies on
      // each tag being closed, as the entity branch relies on a semicolon.
      i = html.find('>', i);
    } else if (html[i] == '&') {
      std::size_t end = html.find(';', i);
      std::string entity = html.substr(i, end - i + 1);
      out += entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&amp;" ? "&" : "\"";
      i = end;
    } else {
      out += html[i];
    }
  }
  return out;
}

TEST_F(RenderTest, HtmlIsOneDocumentTitledWhoseTextIsTheTextRender) {
  pan_activate(def(framed).c_str());
  std::string doc = render_panel(PAN_RENDER_HTML, "a<b>&\"c\"");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(doc.rfind("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(doc.find("<title>a&lt;b&gt;&amp;&quot;c&quot;</title>"), std::string::npos);
  EXPECT_TRUE(doc.ends_with("</pre>\n</body>\n</html>\n"));
  std::size_t pre = doc.find('>', doc.find("<pre ")) + 1;
  std::string body = doc.substr(pre, doc.find("</pre>") - pre);
  EXPECT_EQ(html_text(body), render_panel(PAN_RENDER_TEXT, "x"));
  EXPECT_NE(render_panel(PAN_RENDER_HTML, nullptr).find("<title>panel</title>"), std::string::npos);
}

TEST_F(RenderTest, PanRenderWritesAndFlushesTheStream) {
  pan_activate(def(framed).c_str());
  char *data = nullptr;
  std::size_t size = 0;
  // The stream updates data and size only on a flush or a close, so comparing them before fclose
  // proves that pan_render flushed.
  FILE *mem = open_memstream(&data, &size);
  ASSERT_NE(mem, nullptr);
  pan_render(mem, PAN_RENDER_ANSI, "x");
  // Flushed: the bytes are there before the stream is closed.
  EXPECT_EQ(std::string(data, size), render_panel(PAN_RENDER_ANSI, "x"));
  std::fclose(mem);
  std::free(data);

  // Writes to this device fail for lack of space, but buffering delays the failure until the
  // flush.
  FILE *full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  pan_render(full, PAN_RENDER_TEXT, "x");
  EXPECT_NE(std::ferror(full), 0) << "a failed write shows in ferror";
  std::fclose(full);
}

TEST_F(RenderTest, Errors) {
  struct error_case {
    const char *what;
    void (*call)();
    int number;
    const char *detail;
  } cases[] = {
      {"no panel", [] { pan_render(stdout, PAN_RENDER_TEXT, "x"); }, err_not_active, ""},
      {"unknown format",
       [] {
         // A panel must be active here, or the call could stop with the "no panel" error instead
         // of reaching the format check.
         pan_activate("tag $\n$\n");
         pan_render(stdout, 3, "x");
       },
       err_abort, "Unknown render format"},
      {"a key without a terminal", [] { no_terminal_key(); }, err_video,
       "No terminal: panels can only be rendered"},
      {"the terminal asked for under a panel in memory",
       [] {
         pan_activate("tag $\n$\n");
         pan_use_terminal();
       },
       err_abort, "pan_use_terminal: a panel is active"},
  };
  for (const auto &c : cases) {
    auto r = run_fatal(c.call);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, report(c.number, 0, c.detail)) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

TEST(NoTerminal, PanUseTerminalUndoesTheChoice) {
  pan_no_terminal();
  EXPECT_TRUE(no_terminal_chosen());
  pan_use_terminal();
  EXPECT_FALSE(no_terminal_chosen());
}

TEST(NoTerminal, ColourUnlessNoColorIsSetAndNotEmpty) {
  const char *saved = std::getenv("NO_COLOR");
  // Copied because the setenv calls below may invalidate the pointer from getenv. Afterwards saved
  // serves only to tell whether the variable was set.
  std::string keep = saved != nullptr ? saved : "";
  struct {
    const char *value;  // nullptr: unset
    bool colour;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"no", false}};
  for (const auto &c : cases) {
    if (c.value == nullptr)
      unsetenv("NO_COLOR");
    else
      setenv("NO_COLOR", c.value, 1);
    display_caps caps{};
    EXPECT_TRUE(open_without_terminal(caps));
    EXPECT_EQ(caps.colour, c.colour) << (c.value != nullptr ? c.value : "unset");
  }
  if (saved != nullptr)
    setenv("NO_COLOR", keep.c_str(), 1);
  else
    unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace panel
