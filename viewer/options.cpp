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

struct option_def {
  char short_name;  // 0: long form only
  const char *long_name;
  bool takes_value;
  // The arguments after it are all operands (--pick's items may look like options).
  bool ends_options;
  apply_fn apply;
  // A value only as --long=VALUE; without one, apply gets null.
  bool optional_value = false;
};

// The options that only switch a setting on.
template <bool settings::*flag>
const char *set_flag(settings &s, const char *) {
  s.*flag = true;
  return nullptr;
}

// The options made for scripts: their errors are status 255.
template <bool settings::*flag>
const char *set_script_flag(settings &s, const char *) {
  s.*flag = true;
  s.script_statuses = true;
  return nullptr;
}

// KEY[,KEY...] by the names PAN_KEY prints, onto list.
const char *add_keys(std::vector<uint16_t> &list, const char *value, const char *bad) {
  std::string_view rest = value;
  for (;;) {
    const std::size_t comma = rest.find(',');
    uint16_t key = 0;
    if (!key_code(rest.substr(0, comma), key)) return bad;
    list.push_back(key);
    if (comma == std::string_view::npos) return nullptr;
    rest.remove_prefix(comma + 1);
  }
}

// A prefix keeps every printed name a shell variable's name.
bool is_name_start(const char *p) {
  auto word = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0; };
  if (*p == '\0' || std::isdigit(static_cast<unsigned char>(*p)) != 0) return false;
  for (; *p != '\0'; ++p)
    if (!word(*p)) return false;
  return true;
}

const option_def option_table[] = {
    {'p', "print", false, false, set_flag<&settings::print>},
    {'j', "json", false, false, set_flag<&settings::json>},
    {'s', "set", true, false,
     [](settings &s, const char *value) -> const char * {
       const char *eq = std::strchr(value, '=');
       if (eq == nullptr) return "--set needs NAME=VALUE";
       s.sets.push_back({std::string(value, eq), std::string(eq + 1)});
       return nullptr;
     }},
    {'c', "check", true, false,
     [](settings &s, const char *value) -> const char * {
       const char *eq = std::strchr(value, '=');
       if (eq == nullptr) return "--check needs NAME=RULE";
       s.checks.push_back({std::string(value, eq), std::string(eq + 1)});
       return nullptr;
     }},
    {0, "no-checks", false, false, set_flag<&settings::no_checks>},
    {0, "validate", false, false, set_flag<&settings::validate>},
    {0, "render", false, false,
     [](settings &s, const char *value) -> const char * {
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
    {0, "pick", false, true, set_flag<&settings::pick>},
    {'k', "keys", true, false,
     [](settings &s, const char *value) -> const char * {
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
       if (!is_name_start(value)) return "--prefix takes letters, digits and _, not a digit first";
       s.prefix = value;
       return nullptr;
     }},
    {'h', "help", false, false, set_flag<&settings::help>},
    {'V', "version", false, false, set_flag<&settings::version>},
};

const option_def *find_short(char c) {
  for (const auto &o : option_table)
    if (o.short_name != 0 && o.short_name == c) return &o;
  return nullptr;
}

const option_def *find_long(const std::string &name) {
  for (const auto &o : option_table)
    if (name == o.long_name) return &o;
  return nullptr;
}

}  // namespace

const char usage_text[] =
    "Usage: vistrel [OPTIONS] NAME\n"
    "       vistrel --pick [ITEM...]\n"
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
    "      --pick [ITEM...] a pick list of the items, or of the lines of standard input;\n"
    "                       Enter prints the chosen item (status 0), Esc nothing (1)\n"
    "  -h, --help           this usage\n"
    "  -V, --version        the version\n"
    "\n"
    "With -k, -a, -e, --cut or --prefix every error is status 255. Names as --print\n"
    "writes them: NAME, or NAME_1, NAME_2 for a name several fields share; the last\n"
    "line is PAN_KEY=KEYNAME (Esc, Enter, F1, Shift+F1, PgUp, ...). Without --prefix,\n"
    "a name that would set a variable of the environment or of the shell is refused.\n"
    "\n"
    "  out=$(vistrel -a F10 -p -s NAME=\"$name\" form) || exit; eval \"$out\"\n"
    "\n"
    "See vistrel(1).\n";

bool parse_options(int argc, char *const *argv, settings &out, std::string &error) {
  error.clear();
  // Only the first mistake is told; the rest of the line is still read.
  auto fail = [&](const std::string &message) {
    if (error.empty()) error = message;
  };
  int i = 1;
  auto run = [&](const option_def &o, const char *value) {
    if (const char *message = o.apply(out, value)) fail(message);
  };
  // The value of an option that takes one: the rest of the argument, or the next.
  auto value_of = [&](const char *attached, const char *shown, const char *&value) {
    if (attached != nullptr) {
      value = attached;
      return true;
    }
    if (i + 1 >= argc) {
      fail(std::string("option '") + shown + "' needs a value");
      return false;
    }
    value = argv[++i];
    return true;
  };

  for (; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      break;
    }
    if (arg[0] != '-' || arg[1] == '\0') {
      out.operands.push_back(arg);
      continue;
    }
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
      if (!o->takes_value && !o->optional_value && eq != nullptr) {
        fail("option '--" + name + "' takes no value");
        continue;
      }
      const std::string shown = "--" + name;
      if (o->takes_value && !value_of(eq != nullptr ? eq + 1 : nullptr, shown.c_str(), value))
        continue;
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
          break;
        }
        run(*o, value);
        if (o->ends_options) break;
      }
    }
    if (o != nullptr && o->ends_options) {
      ++i;
      break;
    }
  }
  for (; i < argc; ++i) out.operands.push_back(argv[i]);
  return error.empty();
}

bool check_settings(const settings &s, std::string &error) {
  if (s.help || s.version) return true;
  if (s.print && s.json)
    error = "--print and --json exclude each other";
  else if (s.validate && (s.print || s.json || s.pick || s.render >= 0))
    error = "--validate takes no --print, --json, --render or --pick";
  else if (s.pick && (s.no_checks || !s.checks.empty()))
    error = "--pick takes no --check or --no-checks";
  else if (s.render >= 0 && (s.print || s.json || s.pick))
    error = "--render takes no --print, --json or --pick";
  else if (s.pick && (s.print || s.json || !s.sets.empty()))
    error = "--pick takes no --print, --json or --set";
  else if (s.pick && (!s.keys.empty() || !s.accept.empty() || s.line_editing || s.cut ||
                       !s.prefix.empty()))
    error = "--pick takes no --keys, --accept, --line-editing, --cut or --prefix";
  else if (s.render >= 0 && (!s.keys.empty() || !s.accept.empty() || s.line_editing))
    error = "--render takes no --keys, --accept or --line-editing";
  else if (!s.prefix.empty() && !s.print && !s.json)
    error = "--prefix needs --print or --json";
  else if (!s.pick && s.operands.empty())
    error = "no panel name";
  else if (!s.pick && s.operands.size() > 1)
    error = std::string("one panel name only; '") + s.operands[1] + "' is one too many";
  return error.empty();
}

}  // namespace vistrel
