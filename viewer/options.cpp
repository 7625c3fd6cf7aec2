// vistrel's options: one table row per option, read by a small parser that
// takes "-p", bundled "-pj", "-s VALUE", "-sVALUE", "--set VALUE" and
// "--set=VALUE", options before or after the name, and "--" to end them.
#include "viewer/options.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "panel/pan.h"
#include "viewer/values.h"

namespace vistrel {

namespace {

// Applies an option to the settings; returns an error message or null.
using apply_fn = const char *(*)(settings &s, const char *value);

// parse_options finds a row by either name, works out the value from takes_value and
// optional_value, then calls apply. Rows in option_table are positional, so a new member belongs
// at the end with a default, as the last two have, or every row has to change.
struct option_def {
  // find_short skips rows with 0 here, so an option without a short form is reached only through
  // find_long.
  char short_name;  // 0: long form only
  const char *long_name;
  bool takes_value;
  // The arguments after it are all operands (--pick's items may look like options).
  bool ends_options;
  // Gets a non-null value when takes_value is set, and null when the row takes none. The message
  // it returns is copied into a std::string at once, so a string literal is enough.
  apply_fn apply;
  // A value only as --long=VALUE; without one, apply gets null.
  bool optional_value = false;
  // An option made for scripts: its own mistakes are status 255 too.
  bool for_scripts = false;
};

// The options that only switch a setting on.
template <bool settings::*flag>
const char *set_flag(settings &s, const char *) {
  s.*flag = true;
  return nullptr;
}

// A dialog's option: the dialog with its TEXT, if it takes one.
template <dialog_kind kind>
const char *set_dialog(settings &s, const char *text) {
  // Tested before the kind is overwritten, since afterwards the earlier dialog is forgotten. The
  // last dialog wins here, and check_settings turns the flag into the error. Asking for the same
  // dialog twice counts as well.
  if (s.dialog != dialog_kind::none) s.dialogs_asked_twice = true;
  s.dialog = kind;
  // --pick takes no value and arrives with null, which leaves the text as it was.
  if (text != nullptr) s.text = text;
  return nullptr;
}

// An option that only a dialog takes.
template <std::string settings::*member, bool settings::*given>
const char *set_text(settings &s, const char *value) {
  s.*member = value;
  // The flag tells an option given with an empty value from one not given at all; check_settings
  // tests the flag, not the text.
  s.*given = true;
  return nullptr;
}

// Reads decimal digits only, so a sign, a blank or a unit is refused. The setting is written only
// after the whole value has passed.
const char *set_width(settings &s, const char *value) {
  int n = 0;
  for (const char *p = value; *p != '\0'; ++p) {
    // The size test comes before the multiplication, so n never passes 9999 and cannot overflow
    // however long the value is. For "12345" n is 1234 when the 5 is reached, and the value is
    // refused there.
    if (*p < '0' || *p > '9' || n > 999) return "--width takes a number of columns";
    n = n * 10 + (*p - '0');
  }
  // Catches what the loop lets through: no digits at all or zeros (n is 0), and four-digit numbers
  // such as 1000, which end the loop before its own test sees them. Zero has to stay out because a
  // width of 0 means that none was given.
  if (n < 1 || n > 999) return "--width takes a number of columns";
  s.width = n;
  return nullptr;
}

// The options made for scripts: their errors are status 255.
template <bool settings::*flag>
const char *set_script_flag(settings &s, const char *) {
  s.*flag = true;
  // Set along with the flag, so errors found later, in check_settings for instance, already count
  // as a script's.
  s.script_statuses = true;
  return nullptr;
}

// KEY[,KEY...] by the names PAN_KEY prints, onto list.
const char *add_keys(std::vector<uint16_t> &list, const char *value, const char *bad) {
  // Appends rather than replaces, so a repeated --keys or --accept adds to the earlier names.
  // Names before a bad one stay on the list, but the message returned makes parse_options fail.
  std::string_view rest = value;
  for (;;) {
    const std::size_t comma = rest.find(',');
    uint16_t key = 0;
    // For "Esc,F10" the comma is at 3, so "Esc" is looked up and four characters are dropped. In
    // "F10" no comma is found, and substr with npos takes all that is left.
    if (!key_code(rest.substr(0, comma), key)) return bad;
    list.push_back(key);
    if (comma == std::string_view::npos) return nullptr;
    rest.remove_prefix(comma + 1);
  }
}

// A prefix keeps every printed name a shell variable's name.
bool is_name_start(const char *p) {
  // The cast matters: isalnum and isdigit are undefined for negative values, which a plain char
  // may hold for bytes above 127.
  auto word = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // An empty prefix is refused too. Only the first character may not be a digit: "a1" passes, "1a"
  // does not.
  if (*p == '\0' || std::isdigit(static_cast<unsigned char>(*p)) != 0) return false;
  for (; *p != '\0'; ++p)
    if (!word(*p)) return false;
  return true;
}

// The one list of options the parser knows; both lookups scan it from the top and take the first
// match. Members left out at the end of a row are false. The lambdas capture nothing, which is
// what lets them convert to apply_fn.
const option_def option_table[] = {
    {'p', "print", false, false, set_flag<&settings::print>},
    {'j', "json", false, false, set_flag<&settings::json>},
    {'s', "set", true, false,
     [](settings &s, const char *value) -> const char * {
       // Splits at the first '=', so the value may hold more of them: "A=b=c" sets A to "b=c".
       // Each --set adds an entry, in the order given.
       const char *eq = std::strchr(value, '=');
       if (eq == nullptr) return "--set needs NAME=VALUE";
       s.sets.push_back({std::string(value, eq), std::string(eq + 1)});
       return nullptr;
     }},
    {'c', "check", true, false,
     [](settings &s, const char *value) -> const char * {
       // Split like --set. The rule is stored as text and not looked at here, so a malformed one
       // gets past the parser.
       const char *eq = std::strchr(value, '=');
       if (eq == nullptr) return "--check needs NAME=RULE";
       s.checks.push_back({std::string(value, eq), std::string(eq + 1)});
       return nullptr;
     }},
    {0, "no-checks", false, false, set_flag<&settings::no_checks>},
    {0, "validate", false, false, set_flag<&settings::validate>},
    {0, "render", false, false,
     [](settings &s, const char *value) -> const char * {
       // Null means a bare --render. As the value is optional, it is read only after '=': in
       // "--render ansi" the word ansi becomes an operand. check_settings takes any s.render of 0
       // or more as a request to render.
       if (value == nullptr || std::strcmp(value, "text") == 0)
         s.render = PAN_RENDER_TEXT;
       else if (std::strcmp(value, "ansi") == 0)
         s.render = PAN_RENDER_ANSI;
       else if (std::strcmp(value, "html") == 0)
         s.render = PAN_RENDER_HTML;
       else
         return "--render takes text, ansi or html";
       return nullptr;
     },
     true},
    {0, "pick", false, true, set_dialog<dialog_kind::pick>, false, true},
    {0, "yesno", true, false, set_dialog<dialog_kind::yesno>, false, true},
    {0, "msgbox", true, false, set_dialog<dialog_kind::msgbox>, false, true},
    {0, "input", true, false, set_dialog<dialog_kind::input>, false, true},
    {0, "password", true, false, set_dialog<dialog_kind::password>, false, true},
    {0, "checklist", true, true, set_dialog<dialog_kind::checklist>, false, true},
    {0, "title", true, false, set_text<&settings::title, &settings::has_title>, false, true},
    {0, "init", true, false, set_text<&settings::init, &settings::has_init>, false, true},
    {0, "default", true, false, set_text<&settings::default_item, &settings::has_default>, false,
     true},
    {0, "on", true, false,
     [](settings &s, const char *value) -> const char * {
       s.on.emplace_back(value);
       return nullptr;
     },
     false, true},
    {0, "width", true, false, set_width, false, true},
    {'k', "keys", true, false,
     [](settings &s, const char *value) -> const char * {
       // Set before the names are read, so that a wrong key name is already reported with the
       // script statuses.
       s.script_statuses = true;
       return add_keys(s.keys, value, "--keys takes key names as PAN_KEY prints them, such as Esc,F10");
     }},
    {'a', "accept", true, false,
     [](settings &s, const char *value) -> const char * {
       s.script_statuses = true;
       return add_keys(s.accept, value,
                       "--accept takes key names as PAN_KEY prints them, such as Enter,F10");
     }},
    {'e', "line-editing", false, false, set_script_flag<&settings::line_editing>},
    {0, "cut", false, false, set_script_flag<&settings::cut>},
    {0, "prefix", true, false,
     [](settings &s, const char *value) -> const char * {
       s.script_statuses = true;
       // Checked before it is stored, so s.prefix holds only text that can begin a shell name.
       if (!is_name_start(value)) return "--prefix takes letters, digits and _, not a digit first";
       s.prefix = value;
       return nullptr;
     }},
    {'h', "help", false, false, set_flag<&settings::help>},
    {'V', "version", false, false, set_flag<&settings::version>},
};

// Returns a pointer into the static table, valid for the whole run, or null for an unknown letter.
// Upper and lower case differ: 'V' and 'v' are not the same option.
const option_def *find_short(char c) {
  for (const auto &o : option_table)
    if (o.short_name != 0 && o.short_name == c) return &o;
  return nullptr;
}

// The whole name must match, without its dashes and without any "=VALUE"; abbreviations such as
// "--pass" are unknown options.
const option_def *find_long(const std::string &name) {
  for (const auto &o : option_table)
    if (name == o.long_name) return &o;
  return nullptr;
}

}  // namespace

// Adjacent literals joined into one string. Nothing ties it to option_table, so an option added or
// changed there has to be edited here by hand.
const char usage_text[] =
    "Usage: vistrel [OPTIONS] NAME\n"
    "       vistrel [DIALOG OPTIONS] --yesno|--msgbox|--input|--password TEXT\n"
    "       vistrel [DIALOG OPTIONS] --checklist TEXT [ITEM...]\n"
    "       vistrel [DIALOG OPTIONS] --pick [ITEM...]\n"
    "Shows the panel NAME.pan (current directory, then PANEL_PATH, then PATH) and\n"
    "exits with the low byte of the key that closed it: 27 Esc, 10 Ctrl+Enter,\n"
    "0 function and paging keys; 1 for errors.\n"
    "\n"
    "  -p, --print          after the panel closes, print the fields as shell assignments\n"
    "  -j, --json           after the panel closes, print the fields as one JSON object\n"
    "  -s, --set NAME=VALUE put VALUE into a field before the panel shows (repeatable);\n"
    "                       a value the field cannot hold whole is refused\n"
    "      --cut            let --set cut a value to its field\n"
    "  -k, --keys KEY,...   the keys that end the panel, instead of the built-in ones\n"
    "  -a, --accept KEY,... the keys that accept: status 0 for them, 1 for the other\n"
    "                       keys that end the panel, 130 for Ctrl+C, 255 for errors\n"
    "  -e, --line-editing   Backspace, Ctrl+U, Ctrl+K, Ctrl+A, Ctrl+E as in a shell\n"
    "      --prefix P       start every name --print and --json write with P\n"
    "  -c, --check NAME=RULE\n"
    "                       add a check to a field (repeatable): required, int MIN MAX,\n"
    "                       number MIN MAX, chars SET, length MIN MAX, oneof A,B,C,\n"
    "                       match ERE, same NAME, message TEXT\n"
    "      --no-checks      drop the panel's own checks\n"
    "      --validate       run the checks on the --set values, needing no terminal:\n"
    "                       status 0 when they pass, else 1 with NAME: message lines\n"
    "      --render[=FORMAT] print the panel as it would show, needing no terminal:\n"
    "                       text (the default), ansi or html\n"
    "  -h, --help           this usage\n"
    "  -V, --version        the version\n"
    "\n"
    "Dialogs: status 0 accepted, 1 No or Esc, 130 Ctrl+C, 255 an error.\n"
    "      --yesno TEXT     a question with Yes and No buttons; y and n answer at once\n"
    "      --msgbox TEXT    a message with an OK button\n"
    "      --input TEXT     a line of input, printed on standard output\n"
    "      --password TEXT  the same, every character shown as *\n"
    "      --checklist TEXT [ITEM...]\n"
    "                       Space ticks an item; Enter prints the ticked ones, one a line\n"
    "      --pick [ITEM...] a pick list; Enter prints the chosen item\n"
    "      --title T        the title in the box's frame\n"
    "      --init VALUE     the text an input starts with (--input, --password)\n"
    "      --default ITEM   the item the bar starts on (--pick, --checklist)\n"
    "      --on ITEM        an item ticked at the start (--checklist; repeatable)\n"
    "      --width N        the box at most N columns wide (usually 76, or the\n"
    "                       terminal's width less 10)\n"
    "Lists without items take the lines of standard input. Every argument after\n"
    "--pick, or after --checklist's TEXT, is an item: give the options before.\n"
    "\n"
    "With -k, -a, -e, --cut or --prefix every error is status 255. Names as --print\n"
    "writes them: NAME, or NAME_1, NAME_2 for a name several fields share; the last\n"
    "line is PAN_KEY=KEYNAME (Esc, Enter, F1, Shift+F1, PgUp, ...). Without --prefix,\n"
    "a name that would set a variable of the environment or of the shell is refused.\n"
    "\n"
    "  out=$(vistrel -a F10 -p -s NAME=\"$name\" form) || exit; eval \"$out\"\n"
    "  vistrel --yesno \"Delete the old logs?\" && rm -f ./*.log\n"
    "\n"
    "See vistrel(1).\n";

// The option as the user types it, for the messages of check_settings. The switch has no default,
// so a compiler can warn when a new dialog_kind is left out.
const char *dialog_option(dialog_kind kind) {
  switch (kind) {
    case dialog_kind::yesno:
      return "--yesno";
    case dialog_kind::msgbox:
      return "--msgbox";
    case dialog_kind::input:
      return "--input";
    case dialog_kind::password:
      return "--password";
    case dialog_kind::checklist:
      return "--checklist";
    case dialog_kind::pick:
      return "--pick";
    case dialog_kind::none:
      break;
  }
  return "";
}

// Fills out on top of what it already holds and returns true when no mistake was found. It judges
// each option by itself; combinations are left to check_settings, which is meant to run after it.
// On false, out still holds all that could be read.
bool parse_options(int argc, char *const *argv, settings &out, std::string &error) {
  error.clear();
  // Only the first mistake is told; the rest of the line is still read.
  auto fail = [&](const std::string &message) {
    // Reading on after a mistake lets later options still set their flags, script_statuses among
    // them, which bears on how the mistake is reported.
    if (error.empty()) error = message;
  };
  // Declared ahead of the lambdas because value_of moves it on when it takes the next argument as
  // a value.
  int i = 1;
  auto run = [&](const option_def &o, const char *value) {
    if (const char *message = o.apply(out, value)) fail(message);
  };
  // The value of an option that takes one: the rest of the argument, or the next.
  auto value_of = [&](const char *attached, const char *shown, const char *&value) {
    // Non-null but empty for "--title=", which therefore gives an empty title instead of
    // swallowing the next argument.
    if (attached != nullptr) {
      value = attached;
      return true;
    }
    if (i + 1 >= argc) {
      fail(std::string("option '") + shown + "' needs a value");
      return false;
    }
    // The next argument is taken whatever it looks like: "--title --pick" sets the title to
    // "--pick". Moving i here keeps the main loop from reading the value again as an option.
    value = argv[++i];
    return true;
  };

  // Ends at the last argument, at "--", or after an option with ends_options. In the latter two
  // cases i is left on the first argument that must not be read as an option.
  for (; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    // A lone "-" counts as an operand. The test for '\0' also ensures that arg[1] is a real
    // character in the code below.
    if (arg[0] != '-' || arg[1] == '\0') {
      out.operands.push_back(arg);
      continue;
    }
    // Lives outside both branches so that the ends_options test after them sees the option read
    // last; it stays null after an unknown letter.
    const option_def *o = nullptr;
    if (arg[1] == '-') {
      const char *eq = std::strchr(arg, '=');
      std::string name = eq != nullptr ? std::string(arg + 2, eq) : std::string(arg + 2);
      o = find_long(name);
      if (o == nullptr) {
        fail("unknown option '--" + name + "'");
        continue;
      }
      const char *value = nullptr;
      // Comes before the value checks, so a dialog option whose value is missing or unwanted is
      // still reported with the script statuses.
      if (o->for_scripts) out.script_statuses = true;
      if (!o->takes_value && !o->optional_value && eq != nullptr) {
        fail("option '--" + name + "' takes no value");
        continue;
      }
      const std::string shown = "--" + name;
      if (o->takes_value && !value_of(eq != nullptr ? eq + 1 : nullptr, shown.c_str(), value))
        continue;
      // Without '=' the value stays null, which is how apply learns that the optional value was
      // left out.
      if (o->optional_value && eq != nullptr) value = eq + 1;
      run(*o, value);
    } else {
      // A bundle of short options; one that takes a value takes the rest.
      for (const char *p = arg + 1; *p != '\0'; ++p) {
        o = find_short(*p);
        if (o == nullptr) {
          fail(std::string("unknown option '-") + *p + "'");
          break;
        }
        const char *value = nullptr;
        const char shown[3] = {'-', *p, '\0'};
        if (o->takes_value) {
          if (value_of(p[1] != '\0' ? p + 1 : nullptr, shown, value)) run(*o, value);
          // Leaves the bundle even when the value was missing: the remaining characters were the
          // value, not further options.
          break;
        }
        run(*o, value);
        if (o->ends_options) break;
      }
    }
    // After "--pick" the next argument is already the first item; after "--checklist TEXT" i
    // stands on TEXT, so the same step passes over it. Items that look like options, "--"
    // included, are then taken as they are.
    if (o != nullptr && o->ends_options) {
      ++i;
      break;
    }
  }
  // Adds to the operands met between options, so their order on the command line is kept.
  for (; i < argc; ++i) out.operands.push_back(argv[i]);
  return error.empty();
}

// Does not clear error, so it has to come in empty, as a successful parse_options leaves it; an
// old message would make good settings fail.
bool check_settings(const settings &s, std::string &error) {
  // Help and version pass whatever else was given, so "vistrel -h" is not refused for having no
  // panel name.
  if (s.help || s.version) return true;
  using kind = dialog_kind;
  const kind d = s.dialog;
  const bool input = d == kind::input || d == kind::password;
  const bool list = d == kind::pick || d == kind::checklist;
  // One chain, so the first rule that matches gives the only message, and the order decides which.
  // Later rules lean on earlier ones: the test of --render against --keys can ignore dialogs
  // because --render with a dialog has already matched, and the last test need not consider an
  // empty operand list.
  if (s.print && s.json)
    error = "--print and --json exclude each other";
  else if (s.dialogs_asked_twice)
    error = "one of --yesno, --msgbox, --input, --password, --checklist or --pick at a time";
  else if (s.validate && (s.print || s.json || d == kind::pick || s.render >= 0))
    error = "--validate takes no --print, --json, --render or --pick";
  else if (s.validate && d != kind::none)
    error = std::string("--validate takes no ") + dialog_option(d);
  else if (d != kind::none && (s.no_checks || !s.checks.empty()))
    error = std::string(dialog_option(d)) + " takes no --check or --no-checks";
  else if (s.render >= 0 && (s.print || s.json || d == kind::pick))
    error = "--render takes no --print, --json or --pick";
  else if (s.render >= 0 && d != kind::none)
    error = std::string("--render takes no ") + dialog_option(d);
  else if (d != kind::none && (s.print || s.json || !s.sets.empty()))
    error = std::string(dialog_option(d)) + " takes no --print, --json or --set";
  else if (d != kind::none && (!s.keys.empty() || !s.accept.empty() || s.line_editing || s.cut ||
                               !s.prefix.empty()))
    error = std::string(dialog_option(d)) +
            " takes no --keys, --accept, --line-editing, --cut or --prefix";
  else if (s.render >= 0 && (!s.keys.empty() || !s.accept.empty() || s.line_editing))
    error = "--render takes no --keys, --accept or --line-editing";
  else if (!s.prefix.empty() && !s.print && !s.json)
    error = "--prefix needs --print or --json";
  else if (d == kind::none && (s.has_title || s.width != 0))
    error = std::string(s.has_title ? "--title" : "--width") +
            " is for the dialogs: --yesno, --msgbox, --input, --password, --checklist, --pick";
  else if (s.has_init && !input)
    error = "--init is for --input and --password";
  else if (s.has_default && !list)
    error = "--default is for --pick and --checklist";
  else if (!s.on.empty() && d != kind::checklist)
    error = "--on is for --checklist";
  else if (d != kind::none && !list && !s.operands.empty())
    error = std::string(dialog_option(d)) + " takes one TEXT; '" + s.operands[0] +
            "' is one argument too many";
  else if (d == kind::none && s.operands.empty())
    error = "no panel name";
  else if (d == kind::none && s.operands.size() > 1)
    error = std::string("one panel name only; '") + s.operands[1] + "' is one too many";
  return error.empty();
}

}  // namespace vistrel
