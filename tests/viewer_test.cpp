// vistrel's parts without a terminal: the option table and its parser, the
// shell and JSON forms of field values (the shell form evaluated by sh), the
// key names, --set through the in-memory display, and the pick list's items.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support.h"
#include "viewer/options.h"
#include "viewer/box.h"
#include "viewer/pick.h"
#include "viewer/values.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;

// The 0 ends the list, just as response_keys closes its own list with 0x0000. With these two keys
// installed, Enter ends pan_lexec in the test of a million lines.
const uint16_t enter_esc[] = {PAN_KEY_ENTER, PAN_KEY_ESC, 0};

// ---- options ------------------------------------------------------------------

struct parsed {
  std::vector<std::string> args;  // the operands point into these
  // True when both parse_options and check_settings accepted the arguments. When it is false,
  // error holds the message of whichever of the two refused them, and s keeps what had been set by
  // then, which error_status still reads.
  bool ok;
  std::string error;
  vistrel::settings s;
};

// Runs the arguments through the parser and then the checks across options, as a command line
// whose program name is put in front. The result owns the strings that s.operands points into.
// Returning or move-assigning it hands over the vector's buffer, so the pointers stay good, but a
// copy's operands would still point into the strings of the original.
parsed parse(const std::vector<std::string> &args) {
  parsed p;
  p.args = args;
  p.args.insert(p.args.begin(), "vistrel");
  // The pointers are taken only once args is complete. Inserting the program name shifts the
  // strings, and a short string keeps its characters inside the string object, so a pointer taken
  // earlier could be left pointing at the wrong place. No null pointer follows the last argument;
  // the count alone marks the end.
  std::vector<char *> argv;
  for (auto &a : p.args) argv.push_back(a.data());
  // The && keeps the first mistake: after a parse error check_settings does not run, so it can
  // neither replace the message nor change the settings.
  p.ok = vistrel::parse_options(static_cast<int>(argv.size()), argv.data(), p.s, p.error) &&
         vistrel::check_settings(p.s, p.error);
  return p;
}

// Joins the operands with one blank for a single comparison. An operand that holds a blank looks
// like two here: the item "a b" and the items "a" and "b" both give "a b".
std::string operands(const vistrel::settings &s) {
  std::string out;
  for (const char *o : s.operands) out += std::string(out.empty() ? "" : " ") + o;
  return out;
}

// A row with empty operands stands for a command line that must be refused, and its other columns
// are not looked at. "--" followed by "-p" has to arrive as the operand "-p", with print still
// false.
TEST(ViewerOptions, FormsOfTheOptions) {
  struct {
    std::vector<std::string> args;
    bool print, json;
    std::string sets;  // NAME=VALUE|...
    std::string operands;
  } cases[] = {
      {{"-p", "form"}, true, false, "", "form"},
      {{"form", "--json"}, false, true, "", "form"},  // after the name too
      {{"-s", "a=1", "--set", "B=x=y", "-sc=", "--set=d=4", "f"},
       false,
       false,
       "a=1|B=x=y|c=|d=4|",
       "f"},
      {{"-ps", "n=v", "f"}, true, false, "n=v|", "f"},  // a bundle; s takes the next
      {{"-pjunk=1"}, false, false, "", ""},             // j then an unknown 'u'
      {{"--", "-p"}, false, false, "", "-p"},           // "--" ends the options
      {{"f", "extra"}, false, false, "", ""},  // one panel name only
      {{"-"}, false, false, "", "-"},
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    std::string sets;
    for (const auto &s : p.s.sets) sets += s.name + "=" + s.value + "|";
    // This has to come before the ASSERT_TRUE below, which would end the whole test at the first
    // row that is meant to fail.
    if (c.operands.empty()) {
      EXPECT_FALSE(p.ok) << c.args[0];
      continue;
    }
    ASSERT_TRUE(p.ok) << c.args[0] << ": " << p.error;
    EXPECT_EQ(p.s.print, c.print) << c.args[0];
    EXPECT_EQ(p.s.json, c.json) << c.args[0];
    EXPECT_EQ(sets, c.sets) << c.args[0];
    EXPECT_EQ(operands(p.s), c.operands) << c.args[0];
  }
}

// Writes key codes back as names, so the expected strings use key_name's spelling whatever the
// case typed: "f10,shift+f2" comes back as "F10,Shift+F2". A code without a name, the closing 0
// included, appears as 0x and four hex digits.
std::string key_list(const std::vector<uint16_t> &keys) {
  std::string out;
  for (uint16_t k : keys) out += (out.empty() ? "" : ",") + vistrel::key_name(k);
  return out;
}

// Two -k options add up instead of the later one replacing the earlier, so "-kEsc -k PgDn" gives
// both keys in the order typed. Keys may be typed in any case, and -kEsc shows the value attached
// to its letter.
TEST(ViewerOptions, OptionsForScripts) {
  struct {
    std::vector<std::string> args;
    std::string keys, accept;
    bool line_editing, cut;
    std::string prefix;
  } cases[] = {
      {{"-k", "Enter,Esc", "-a", "Enter", "f"}, "Enter,Esc", "Enter", false, false, ""},
      {{"--keys=f10,shift+f2,0x2E00", "f"}, "F10,Shift+F2,0x2E00", "", false, false, ""},
      {{"-kEsc", "-k", "PgDn", "f"}, "Esc,PgDn", "", false, false, ""},  // repeatable
      {{"--accept", "ctrl+enter,F12", "f"}, "", "Ctrl+Enter,F12", false, false, ""},
      {{"-ep", "f"}, "", "", true, false, ""},
      {{"f", "--line-editing", "--cut", "-s", "a=1"}, "", "", true, true, ""},
      {{"--prefix", "F_", "-p", "f"}, "", "", false, false, "F_"},
      {{"--prefix=_x9", "-j", "f"}, "", "", false, false, "_x9"},
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << c.args[0] << ": " << p.error;
    EXPECT_EQ(key_list(p.s.keys), c.keys) << c.args[0];
    EXPECT_EQ(key_list(p.s.accept), c.accept) << c.args[0];
    EXPECT_EQ(p.s.line_editing, c.line_editing) << c.args[0];
    EXPECT_EQ(p.s.cut, c.cut) << c.args[0];
    EXPECT_EQ(p.s.prefix, c.prefix) << c.args[0];
    // Each row has at least one of --keys, --accept, --line-editing, --cut and --prefix, and one
    // is enough to move the status for mistakes to 255. The line after the loop is the
    // counterpart: --print and --set alone leave it at 1.
    EXPECT_EQ(p.s.error_status(), 255) << c.args[0];
  }
  EXPECT_EQ(parse({"-p", "-s", "a=1", "f"}).s.error_status(), 1);
}

// response_keys gives an empty list when the built-in keys already cover the request, as with -a
// F10. Otherwise it gives the whole list to install: the --keys list, or the built-in one without
// --keys, then any accepting key not yet in it, then the closing 0. Enter given to both options
// therefore appears once.
TEST(ViewerOptions, ResponseKeysForKeysAndAccept) {
  struct {
    std::vector<std::string> args;
    std::string installed;  // empty: the built-in list stays
  } cases[] = {
      {{"f"}, ""},
      {{"-a", "F10", "f"}, ""},  // among the built-in keys
      {{"-k", "Enter,Esc", "-a", "Enter", "f"}, "Enter,Esc,0x0000"},
      {{"-k", "Esc", "-a", "Enter", "f"}, "Esc,Enter,0x0000"},  // an accepting key ends the panel
      {{"-a", "Enter", "f"},
       "F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,F11,F12,Shift+F1,Shift+F2,Shift+F3,Shift+F4,Shift+F5,"
       "Shift+F6,Shift+F7,Shift+F8,Shift+F9,Shift+F10,Shift+F11,Shift+F12,PgUp,PgDn,Esc,"
       "Ctrl+Enter,Enter,0x0000"},
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(key_list(vistrel::response_keys(p.s)), c.installed) << c.args[1];
  }
  // The built-in list as written here is the library's own.
  parsed p = parse({"-a", "Enter", "f"});
  // The list should be 28 built-in keys, Enter and the closing 0, 30 entries in all. Removing the
  // entry before the last takes out Enter and leaves 29, which is why 29 entries of
  // default_resp_keys are compared: its 28 keys and its own 0.
  std::vector<uint16_t> keys = vistrel::response_keys(p.s);
  keys.erase(keys.end() - 2);  // Enter
  EXPECT_EQ(keys, std::vector<uint16_t>(default_resp_keys, default_resp_keys + 29));
}

// Option parsing stops at --pick, so "-p" and "--json" set nothing and even "--" is kept as an
// item instead of being dropped. Options meant for the list have to stand before --pick.
TEST(ViewerOptions, PickTakesEveryLaterArgumentAsAnItem) {
  parsed p = parse({"--pick", "-p", "--json", "a b", "--"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.s.dialog, vistrel::dialog_kind::pick);
  EXPECT_FALSE(p.s.print);
  EXPECT_EQ(operands(p.s), "-p --json a b --");
  EXPECT_TRUE(parse({"--pick"}).ok);  // items from standard input
}

// A render value of -1 means no rendering was asked for. Without an equals sign the format is text
// and the next argument is left alone, so "--render html" renders the panel html as text, while
// "--render=html" picks the format.
TEST(ViewerOptions, RenderTakesItsFormatOnlyAfterAnEqualsSign) {
  struct {
    std::vector<std::string> args;
    int render;
    std::string operands;
  } cases[] = {
      {{"f"}, -1, "f"},
      {{"--render", "f"}, PAN_RENDER_TEXT, "f"},
      {{"--render", "html"}, PAN_RENDER_TEXT, "html"},  // a panel named html
      {{"--render=ansi", "-s", "a=1", "f"}, PAN_RENDER_ANSI, "f"},
      {{"f", "--render=html"}, PAN_RENDER_HTML, "f"},
      {{"--render=html", "--render=text", "f"}, PAN_RENDER_TEXT, "f"},  // the last one counts
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << c.args[0] << ": " << p.error;
    EXPECT_EQ(p.s.render, c.render) << c.args[0];
    EXPECT_EQ(operands(p.s), c.operands) << c.args[0];
  }
}

// The messages are compared word for word, so changing one in the parser or the checks means
// changing it here. An empty value after the sign, as in "--render=", is refused and not taken as
// the default. A trailing comma in a key list and the code 0x0000, which closes a key list, are
// refused too.
TEST(ViewerOptions, UsageMistakes) {
  struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus", "f"}, "unknown option '--bogus'"},
      {{"-x", "f"}, "unknown option '-x'"},
      {{"--print=yes", "f"}, "option '--print' takes no value"},
      {{"f", "--set"}, "option '--set' needs a value"},
      {{"f", "-s"}, "option '-s' needs a value"},
      {{"-s", "novalue", "f"}, "--set needs NAME=VALUE"},
      {{"-p", "-j", "f"}, "--print and --json exclude each other"},
      {{"-p", "--pick", "a"}, "--pick takes no --print, --json or --set"},
      {{"-s", "a=1", "--pick"}, "--pick takes no --print, --json or --set"},
      {{"-p"}, "no panel name"},
      {{"--render=svg", "f"}, "--render takes text, ansi or html"},
      {{"--render=", "f"}, "--render takes text, ansi or html"},
      {{"-j", "--render", "f"}, "--render takes no --print, --json or --pick"},
      {{"--render", "--pick", "a"}, "--render takes no --print, --json or --pick"},
      {{"--render"}, "no panel name"},
      {{"f", "g"}, "one panel name only; 'g' is one too many"},
      {{"-k", "F13", "f"}, "--keys takes key names as PAN_KEY prints them, such as Esc,F10"},
      {{"-k", "Esc,", "f"}, "--keys takes key names as PAN_KEY prints them, such as Esc,F10"},
      {{"-k", "0x0000", "f"}, "--keys takes key names as PAN_KEY prints them, such as Esc,F10"},
      {{"-a", "", "f"}, "--accept takes key names as PAN_KEY prints them, such as Enter,F10"},
      {{"f", "-a"}, "option '-a' needs a value"},
      {{"--prefix", "9x", "-p", "f"}, "--prefix takes letters, digits and _, not a digit first"},
      {{"--prefix=a-b", "-p", "f"}, "--prefix takes letters, digits and _, not a digit first"},
      {{"--prefix", "F_", "f"}, "--prefix needs --print or --json"},
      {{"-e", "--pick", "a"}, "--pick takes no --keys, --accept, --line-editing, --cut or --prefix"},
      {{"--render", "-k", "Esc", "f"}, "--render takes no --keys, --accept or --line-editing"},
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(p.error, c.error) << c.args[0];
  }
  // A mistake is status 255 when an option for scripts is anywhere on the
  // line, after the mistake too; 1 otherwise.
  struct {
    std::vector<std::string> args;
    int status;
  } statuses[] = {
      {{"--bogus", "f"}, 1},
      {{"f", "extra"}, 1},
      {{"--bogus", "-a", "F10", "f"}, 255},
      {{"-x", "f", "--cut"}, 255},
      {{"f", "extra", "-e"}, 255},
      {{"-p", "-j", "--prefix=P", "f"}, 255},
  };
  // In the row with --bogus and then -a, check_settings never runs, so parse_options itself must
  // have noticed the script option behind the mistake for the status to be 255.
  for (const auto &c : statuses) {
    parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(p.s.error_status(), c.status) << c.args[0] << " " << c.args[1];
  }
  // --help and --version win over what else is missing.
  EXPECT_TRUE(parse({"--help"}).ok && parse({"--help"}).s.help);
  EXPECT_TRUE(parse({"-V"}).ok && parse({"-V"}).s.version);
}

// The argument after a dialog option is its TEXT even when it starts with a dash, as "-Name-"
// does. --pick has no TEXT, so the text stays empty and the items begin at once. Title, default
// and ticks go before --pick or --checklist, because what follows is taken as items.
TEST(ViewerOptions, Dialogs) {
  using vistrel::dialog_kind;
  struct {
    std::vector<std::string> args;
    dialog_kind dialog;
    std::string text, operands;
  } cases[] = {
      {{"--yesno", "Delete?"}, dialog_kind::yesno, "Delete?", ""},
      {{"--msgbox=Done.", "--title", "T"}, dialog_kind::msgbox, "Done.", ""},
      {{"--title", "T", "--input", "-Name-"}, dialog_kind::input, "-Name-", ""},  // TEXT may look like an option
      {{"--password", "Key:"}, dialog_kind::password, "Key:", ""},
      // The items after TEXT are all operands, as after --pick.
      {{"--on", "b", "--checklist", "Tick:", "a", "--on", "b"}, dialog_kind::checklist, "Tick:",
       "a --on b"},
      {{"--default", "b", "--pick", "a", "b"}, dialog_kind::pick, "", "a b"},
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << c.args[0] << ": " << p.error;
    EXPECT_EQ(p.s.dialog, c.dialog) << c.args[0];
    EXPECT_EQ(p.s.text, c.text) << c.args[0];
    EXPECT_EQ(operands(p.s), c.operands) << c.args[0];
    EXPECT_EQ(p.s.error_status(), 255) << c.args[0];
  }
  // Repeated --on options collect in order. The empty argument after --checklist is its TEXT, so
  // "a" is the first item and not the text.
  parsed p = parse({"--title", "Fruit", "--width", "40", "--on", "a", "--on", "b", "--default",
                    "c", "--checklist", "", "a", "b", "c"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.s.title, "Fruit");
  EXPECT_EQ(p.s.width, 40);
  EXPECT_EQ(p.s.on, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(p.s.has_default);
  EXPECT_EQ(p.s.default_item, "c");
  p = parse({"--init", "", "--input", "Name:"});  // an empty --init is given all the same
  ASSERT_TRUE(p.ok) << p.error;
  // has_init records that the option was given, which an empty init string could not tell from no
  // option at all.
  EXPECT_TRUE(p.s.has_init);
  // A panel keeps status 1 for its mistakes.
  EXPECT_EQ(parse({"-p", "form"}).s.error_status(), 1);
}

// Covers two dialogs at once, options that belong to another dialog or to a panel, and widths that
// are no column count. 0, a number with letters behind it, an empty value and one too large for 32
// bits all give the same message.
TEST(ViewerOptions, DialogUsageMistakes) {
  struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--yesno"}, "option '--yesno' needs a value"},
      {{"--yesno", "a", "--msgbox", "b"},
       "one of --yesno, --msgbox, --input, --password, --checklist or --pick at a time"},
      {{"--yesno", "a", "--pick", "x"},
       "one of --yesno, --msgbox, --input, --password, --checklist or --pick at a time"},
      {{"--yesno", "a", "extra"}, "--yesno takes one TEXT; 'extra' is one argument too many"},
      {{"-p", "--yesno", "a"}, "--yesno takes no --print, --json or --set"},
      {{"--render", "--msgbox", "a"}, "--render takes no --msgbox"},
      {{"--title", "T", "form"},
       "--title is for the dialogs: --yesno, --msgbox, --input, --password, --checklist, --pick"},
      {{"--width", "40", "form"},
       "--width is for the dialogs: --yesno, --msgbox, --input, --password, --checklist, --pick"},
      {{"--init", "x", "--yesno", "a"}, "--init is for --input and --password"},
      {{"--default", "x", "--input", "a"}, "--default is for --pick and --checklist"},
      {{"--on", "x", "--pick", "a"}, "--on is for --checklist"},
      {{"--width", "0", "--yesno", "a"}, "--width takes a number of columns"},
      {{"--width", "12x", "--yesno", "a"}, "--width takes a number of columns"},
      {{"--width", "", "--yesno", "a"}, "--width takes a number of columns"},
      {{"--width", "99999999999", "--yesno", "a"}, "--width takes a number of columns"},
  };
  for (const auto &c : cases) {
    parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(p.error, c.error) << c.args[0];
    // One dialog option anywhere is enough for 255, even --title or --width on a line that
    // otherwise names a panel.
    EXPECT_EQ(p.s.error_status(), 255) << c.args[0];
  }
}

// ---- output forms ---------------------------------------------------------------

TEST(ViewerValues, KeyNames) {
  // The whole 16-bit code has to match for a name: 0x3B00 is F1, but 0x3B01 falls back to its hex
  // form. So does 0x0041, although it is the letter A. --keys accepts the same hex form, so a
  // printed name can be given back as an option.
  struct {
    uint16_t key;
    const char *name;
  } cases[] = {
      {0x001B, "Esc"},       {0x000D, "Enter"},    {0x000A, "Ctrl+Enter"}, {0x0009, "Tab"},
      {0x0F00, "Shift+Tab"}, {0x3B00, "F1"},       {0x4400, "F10"},        {0x8500, "F11"},
      {0x8600, "F12"},       {0x5400, "Shift+F1"}, {0x5D00, "Shift+F10"},  {0x8700, "Shift+F11"},
      {0x8800, "Shift+F12"}, {0x4900, "PgUp"},     {0x5100, "PgDn"},       {0x4800, "Up"},
      {0x5000, "Down"},      {0x4B00, "Left"},     {0x4D00, "Right"},      {0x4700, "Home"},
      {0x4F00, "End"},       {0x5200, "Insert"},   {0x5300, "Delete"},     {0x7500, "Ctrl+End"},
      {0x0008, "Backspace"}, {0x2E00, "0x2E00"},   {0x3B01, "0x3B01"},     {0x0041, "0x0041"},
      {0xE00D, "0xE00D"},
  };
  for (const auto &c : cases) EXPECT_EQ(vistrel::key_name(c.key), c.name) << c.key;
}

// What sh makes of the assignments: each variable's value, as printf %s gives it.
std::string eval_in_sh(const std::string &assignments, const std::vector<std::string> &names) {
  std::string script = assignments;
  // Each variable is expanded inside double quotes and passed as an argument of %s, so its blanks
  // survive and its backslashes are not taken as escapes. The | after each value makes an empty or
  // unset one visible as an empty piece.
  for (const auto &n : names) script += "printf '%s|' \"$" + n + "\"\n";
  std::string quoted = "'";
  // popen hands its command to a shell of its own, so the script is wrapped in single quotes to
  // reach the inner sh unchanged; otherwise the outer shell would already expand the $ and
  // backticks under test. A single quote inside becomes '\'' (close, a literal quote, open again),
  // so it's turns into 'it'\''s'.
  for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE *sh = popen(("sh -c " + quoted).c_str(), "r");
  // A text that matches no expected value, so a shell that cannot be started shows up as a failed
  // comparison instead of a read from a null stream.
  if (sh == nullptr) return "(no sh)";
  std::string out;
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, sh)) > 0;) out.append(buf, n);
  pclose(sh);
  return out;
}

// Values that change or do harm when written without quotes. $(id) and the backticks would run
// commands, and LEADING=   three would run a command named three with an empty LEADING. The order
// matters, because the expected output is built by walking this list.
const std::vector<vistrel::field_value> awkward = {
    {"QUOTE", "it's \"so\""},
    {"DOLLAR", "$HOME ${X} $(id)"},
    {"TICK", "`date`"},
    {"BACKSLASH", "a\\b\\\\"},
    {"LEADING", "   three"},
    {"LETTER", "Zoë ╔═╗"},
    {"EMPTY", ""},
    {"BANG", "!! ; & | * ~ #"},
};

TEST(ViewerValues, ShellAssignmentsEvaluateToTheValues) {
  const std::string text = vistrel::shell_assignments(awkward, PAN_KEY_F10);
  EXPECT_NE(text.find("QUOTE='it'\\''s \"so\"'\n"), std::string::npos) << text;
  // PAN_KEY=F10 and its line feed are exactly 12 characters, so this shows that the key is the
  // last line and carries no quotes.
  EXPECT_EQ(text.substr(text.size() - 12), "PAN_KEY=F10\n");
  std::vector<std::string> names;
  std::string expected;
  for (const auto &v : awkward) {
    names.push_back(v.name);
    expected += v.value + "|";
  }
  names.push_back("PAN_KEY");
  expected += "F10|";
  EXPECT_EQ(eval_in_sh(text, names), expected);
  // With a prefix every name starts with it, PAN_KEY's too.
  const std::string prefixed = vistrel::shell_assignments(awkward, PAN_KEY_ESC, "F_");
  // The names already include PAN_KEY, so this also asks for F_PAN_KEY. The expected text drops
  // the last four characters, "F10|", and puts "Esc|" for F_PAN_KEY and a bare "|" for the plain
  // PAN_KEY. The shell inherits the environment of the tests, so PAN_KEY must not be set there.
  for (auto &n : names) n = "F_" + n;
  names.push_back("PAN_KEY");  // not set
  EXPECT_EQ(eval_in_sh(prefixed, names), expected.substr(0, expected.size() - 4) + "Esc||");
  // In JSON the prefix goes on the names inside "values" alone; the "key" member keeps its name.
  EXPECT_EQ(vistrel::json_object({{"NAME", "Ada"}}, PAN_KEY_ESC, "F_"),
            "{\"key\": \"Esc\", \"values\": {\"F_NAME\": \"Ada\"}}\n");
}

TEST(ViewerValues, JsonObject) {
  EXPECT_EQ(vistrel::json_object({}, PAN_KEY_ESC), "{\"key\": \"Esc\", \"values\": {}}\n");
  EXPECT_EQ(vistrel::json_object({{"NAME", "Ada"}, {"CITY", "Paris"}, {"OPT_1", "x"}}, 0x4400),
            "{\"key\": \"F10\", \"values\": {\"NAME\": \"Ada\", \"CITY\": \"Paris\", "
            "\"OPT_1\": \"x\"}}\n");
  EXPECT_EQ(vistrel::json_object({{"A", "q\"b\\s/\n\t\x01 é"}}, 0x001B),
            "{\"key\": \"Esc\", \"values\": {\"A\": \"q\\\"b\\\\s/\\n\\t\\u0001 é\"}}\n");
}

// ---- fields of a panel ------------------------------------------------------------

// vistrel runs the library in UTF-8 text mode.
class ViewerFieldsTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    test::LibraryTest::SetUp();
    pan_text_encoding(PAN_TEXT_UTF8);
  }
};

// NAME once, CITY once, OPT three times, two unnamed fields (the labels).
const char *const form =
    "size 2 5 6 60\n"
    "tag $ p\n"
    "tag # r name\n"
    "tag % r city\n"
    "tag & r opt opt opt\n"
    "$Name:#          $\n"
    " City:%          $\n"
    " &   &   &   $\n";

// read_values gives the named fields in upper case and skips the labels. A name used once stays
// bare, while the three opt fields become OPT_1 to OPT_3, counted from 1 as in pan_put_field.
// Blanks are cut at the end only, so the two before Zoë's remain.
TEST_F(ViewerFieldsTest, SharedNamesGetTheirSubscriptsAndValuesLoseTrailingBlanks) {
  pan_activate(form);
  pan_put_field("name", 1, "  Zoë's");
  pan_put_field("opt", 2, "x");
  std::string got;
  for (const auto &v : vistrel::read_values()) got += v.name + "=" + v.value + "|";
  EXPECT_EQ(got, "NAME=  Zoë's|CITY=|OPT_1=|OPT_2=x|OPT_3=|");
}

TEST_F(ViewerFieldsTest, SetsApplyInOrderInAnyCaseAsTheirText) {
  pan_activate(form);
  // The later "NAME" overwrites this "name", since case does not matter and the sets apply in
  // turn. The City value is 12 characters for a field of 10 and still fits: its three blanks at
  // the end do not count, and with the tab as one blank 9 cells are left.
  EXPECT_EQ(vistrel::apply_sets({{"name", "first"},
                                 {"City", "Zürich\t10   "},  // a tab is a blank
                                 {"opt_3", "abc"},            // just fits
                                 {"NAME", "José"}},
                                false),
            "");
  // pan_get_field is given no buffer size, so the array has to hold the longest field read into
  // it. The factor 4 is the most bytes one character takes in UTF-8.
  char text[4 * 400];  // the last unnamed field runs to the panel's end
  pan_get_field("name", 1, text);
  EXPECT_EQ(std::string(text), "José      ");
  pan_get_field("city", 1, text);
  EXPECT_EQ(std::string(text), "Zürich 10 ");
  // The value fills 6 cells, two for each wide character and one each for the blank and the €. The
  // read below then shows 4 blanks, so nothing of the longer "Zürich 10" is left behind.
  EXPECT_EQ(vistrel::apply_sets({{"city", "東京 €"}}, false), "");  // wide: two cells each
  pan_get_field("city", 1, text);
  EXPECT_EQ(std::string(text), "東京 €    ");
  pan_get_field("opt", 3, text);
  EXPECT_EQ(std::string(text), "abc");
  // --cut cuts a long value to its field.
  EXPECT_EQ(vistrel::apply_sets({{"opt_3", "abcdefgh"}, {"city", "Zürich €東京"}}, true), "");
  pan_get_field("opt", 3, text);
  EXPECT_EQ(std::string(text), "abc");
  pan_get_field("city", 1, text);
  EXPECT_EQ(std::string(text), "Zürich €東");  // cut at the ten cells, 京 not half in
  // A character no cell can hold is refused, not dropped.
  EXPECT_EQ(vistrel::apply_sets({{"city", "a\u200Bb"}}, false),
            "--set city: the field cannot keep the character U+200B");
}

// --cut lifts the length limit and nothing else: a line feed or a control character is refused
// with it as well. The count in the message is in cells, so 日本 counts as 4 for a field of 3. A
// broken piece of UTF-8 counts as one, which makes "ab" and two stray bytes 4 as well.
TEST_F(ViewerFieldsTest, SetsRefuseWhatTheFieldCannotHoldWhole) {
  const std::string url = "https://example.org/" + std::string(68, 'x');  // 88 characters
  struct {
    const char *name;
    std::string value;
    bool cut;
    std::string refusal;
  } cases[] = {
      {"opt_1", "abcd", false, "--set opt_1: the value has 4 characters, the field holds 3 (--cut cuts it)"},
      {"name", url, false, "--set name: the value has 88 characters, the field holds 10 (--cut cuts it)"},
      {"name", "two\nlines", false, "--set name: the value holds a line feed"},
      {"name", "two\nlines", true, "--set name: the value holds a line feed"},
      {"name", "esc\x1b[31m", true, "--set name: the value holds the control character 0x1B"},
      {"name", "10 €", false, ""},  // any character, in UTF-8
      {"name", "日本", true, ""},
      {"opt_1", "日本", false, "--set opt_1: the value has 4 characters, the field holds 3 (--cut cuts it)"},
      {"name", "a\u200Bb", false, "--set name: the field cannot keep the character U+200B"},
      // Broken UTF-8: each broken piece is one character, which the field
      // would hold as U+FFFD; the refusal names the piece, not its neighbour.
      {"name", "ab\x80", false, "--set name: the field cannot keep the character '\x80'"},
      {"name", "\xE2\x82!", false, "--set name: the field cannot keep the character '\xE2\x82'"},
      {"opt_1", "ab\x80\x80", false,
       "--set opt_1: the value has 4 characters, the field holds 3 (--cut cuts it)"},
      {"opt_2", "abc    ", false, ""},  // blanks at the end are no loss
      {"name", url, true, ""},
  };
  for (const auto &c : cases) {
    // A new panel for each row, so no value from the row before is in the field when the next one
    // is set.
    pan_activate(form);
    EXPECT_EQ(vistrel::apply_sets({{c.name, c.value}}, c.cut), c.refusal) << c.value;
    pan_destroy();
  }
  pan_activate(form);
  ASSERT_EQ(vistrel::apply_sets({{"name", url}}, true), "");
  char text[400];
  pan_get_field("name", 1, text);
  EXPECT_EQ(std::string(text), url.substr(0, 10));
}

// The check works on the names as they would be printed, in upper case and with subscripts. That
// is why two optind fields are refused as OPTIND_1, and the message names the field in that form
// too.
TEST_F(ViewerFieldsTest, NamesThatWouldSetTheShellsOwnVariablesAreRefused) {
  struct {
    const char *names;  // of the panel's three fields
    const char *refusal;
  } cases[] = {
      {"name city opt", ""},
      {"name path opt", "field path would set $PATH; use --prefix"},
      {"ifs a b", "field ifs would set $IFS; use --prefix"},
      {"a ps4 b", "field ps4 would set $PS4; use --prefix"},
      {"a optind optind", "field optind_1 would set $OPTIND_1; use --prefix"},  // set below
      {"a env b", "field env would set $ENV; use --prefix"},
      {"vistrelt a b", "field vistrelt would set $VISTRELT; use --prefix"},
  };
  // Both variables have to exist before the loop, since their rows expect a refusal for names
  // found in the environment. VISTRELT is set to an empty value to show that being set is what
  // counts, not holding something.
  setenv("VISTRELT", "", 1);
  setenv("OPTIND_1", "x", 1);
  for (const auto &c : cases) {
    // The definition has three # fields, which take the three names in turn. Giving one name twice
    // is what brings in the subscripts.
    pan_activate((std::string("tag $ p\ntag # u ") + c.names + "\n$#  #  #  \n").c_str());
    EXPECT_EQ(vistrel::unsafe_name(vistrel::named_fields()), c.refusal) << c.names;
    pan_destroy();
  }
  // The environment belongs to the whole process, so variables left set would reach later tests
  // and the shells they start.
  unsetenv("VISTRELT");
  unsetenv("OPTIND_1");
}

// --set accepts the names just as read_values writes them. OPT is shared and needs its subscript,
// NAME stands alone and takes none, and OPT_4 is one past the three fields. Such a name ends the
// program with status 1, whereas a value that does not fit comes back as a returned text.
TEST_F(ViewerFieldsTest, NamesThatPrintNeverWritesAreError11) {
  for (const char *name : {"OPT", "NAME_1", "OPT_4", "nobody", ""}) {
    auto r = run_fatal([&] {
      pan_activate(form);
      vistrel::apply_sets({{name, "v"}}, false);
    });
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_EQ(r.err, report(11, 0, name)) << name;
  }
}

// ---- pick list items --------------------------------------------------------------

class ViewerPickTest : public test::LibraryTest {
 public:
  void SetUp() override {
    test::LibraryTest::SetUp();
    pan_text_encoding(PAN_TEXT_UTF8);
  }
  void TearDown() override {
    if (list_ != nullptr) pan_lfree(list_, 0, 0);
    pan_resp_keys(nullptr);
    test::LibraryTest::TearDown();
  }
  // Made while the fixture is constructed, before SetUp runs. list_ and items_ describe the same
  // items, so a test that replaces one has to replace the other; TearDown frees whichever list is
  // there last.
  pan_list *list_ = pan_linit();
  vistrel::pick_items items_;

  // Writes each item as its shown text, = and its given text, so "a b=a\tb" tells that a tab is
  // drawn as a blank but kept for the answer. The given text can hold a NUL, so it comes from
  // item_text and not from a C string.
  std::string rows() const {
    std::string out;
    for (const pan_list_item *p = list_->head; p != nullptr; p = p->next)
      out += std::string(p->text) + "=" + std::string(vistrel::item_text(list_, items_, p)) + "|";
    return out;
  }
};

// The width is that of the widest shown text in cells, not bytes: "Zoë ╔" is 5 and "東京 €" is 6. A
// CR is dropped only before a line feed, so in "x\r\ny\r" the last one stays part of the item and
// shows as a blank, for a width of 2. One literal is split after \x1b because the c behind it is a
// hex digit and would join the escape.
TEST_F(ViewerPickTest, LinesOfInput) {
  struct {
    std::string input, rows;
    std::size_t width;
  } cases[] = {
      {"alpha\nbeta\n", "alpha=alpha|beta=beta|", 5},
      {"no line end", "no line end=no line end|", 11},
      {"dos\r\nline\r\n", "dos=dos|line=line|", 4},
      {"\n\nx", "=|=|x=x|", 1},  // empty lines are items too
      {"", "", 0},
      {"a\tb\x1b"
       "c\n",
       "a b c=a\tb\x1b"
       "c|",
       5},                                       // controls show as blanks
      {"Zoë ╔\n", "Zoë ╔=Zoë ╔|", 5},            // shown as given
      {"東京 €\n", "東京 €=東京 €|", 6},          // wide ones take two cells
      {"bad \xFF\n", "bad \xFF=bad \xFF|", 5},  // shown as U+FFFD, printed as given
      // Given whole: a NUL shows as a blank; a CR ending the input is text.
      {std::string("a\0b\n\0\n", 6), std::string("a b=a\0b| =\0|", 12), 3},
      {"x\r\ny\r", "x=x|y =y\r|", 2},
      {"\r", " =\r|", 1},
  };
  for (const auto &c : cases) {
    // List and items are renewed together; add_lines would otherwise add to the rows, the count
    // and the width of the case before.
    pan_lfree(list_, 0, 0);
    list_ = pan_linit();
    items_ = {};
    vistrel::add_lines(list_, items_, std::vector<char>(c.input.begin(), c.input.end()));
    EXPECT_EQ(rows(), c.rows) << c.input;
    EXPECT_EQ(items_.width, c.width) << c.input;
    // There is one stored length for each item, which an item with a NUL inside needs to be
    // printed whole.
    EXPECT_EQ(items_.lengths.size(), items_.count) << c.input;
  }
}

// The box adds 6 columns and 2 rows to its list and is centred on 80 by 25. Four items of width 5
// get the least inner width of 10, so the box is 16 by 6, with its left edge at (80 - 16) / 2 = 32
// and its top at (25 - 6) / 2 = 9, rounded down. At 74 by 23 the box fills the screen and both
// edges are 0.
TEST_F(ViewerPickTest, ListIsCentredAndKeptOnTheScreen) {
  struct {
    std::size_t count, width;
    int row, col, height, list_width;
  } cases[] = {
      {4, 5, 9, 32, 4, 10},  // the narrowest box
      {3, 30, 10, 22, 3, 30},
      {23, 10, 0, 32, 23, 10},    // the tallest
      {1000, 200, 0, 0, 23, 74},  // the widest: longer texts are cut on the screen
  };
  for (const auto &c : cases) {
    vistrel::box_content content;
    content.list_items = c.count;
    content.list_width = c.width;
    const vistrel::box_layout l = vistrel::lay_out(content, {vistrel::widest_box, 25});
    EXPECT_EQ(l.top, c.row) << c.count;
    EXPECT_EQ(l.left, c.col) << c.count;
    EXPECT_EQ(static_cast<int>(l.list_rows), c.height) << c.count;
    EXPECT_EQ(static_cast<int>(l.inner), c.list_width) << c.count;
    // A frame line above and below, a margin, the frame and a blank either side.
    EXPECT_EQ(l.bottom - l.top + 1, c.height + 2) << c.count;
    EXPECT_EQ(l.right - l.left + 1, c.list_width + 6) << c.count;
  }
}

// Drives the library's own list directly, without vistrel's dialog code, so border, height and
// response keys are set by hand before pan_lexec runs. The height of 23 is the most rows a list
// gets on a screen of 25 with a frame line above and below.
TEST_F(ViewerPickTest, AMillionLinesShowAndEndReachesTheLast) {
  std::string input;
  for (int i = 1; i <= 1000000; ++i) input += std::to_string(i) + "\n";
  vistrel::add_lines(list_, items_, std::vector<char>(input.begin(), input.end()));
  ASSERT_EQ(items_.count, 1000000u);
  list_->border = 1;
  list_->height = 23;
  pan_lact(list_);
  pan_resp_keys(enter_esc);
  // End goes to item 1000000 and Up one back, so Enter is pressed on 999999.
  mem::push_keys({PAN_KEY_END, PAN_KEY_UP, PAN_KEY_ENTER});
  ASSERT_EQ(pan_lexec(list_), PAN_KEY_ENTER);
  EXPECT_STREQ(static_cast<const char *>(list_->current->data), "999999");
  char row[20];
  pan_get_field("opt", 23, row);
  // End put the last item on the bottom row, and Up moved the bar without scrolling, so row 23
  // still shows 1000000. The text is padded to 10 cells, which the buffer of 20 holds with its
  // closing NUL.
  EXPECT_EQ(std::string(row), "1000000   ");
}

}  // namespace
}  // namespace panel
