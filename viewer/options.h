// vistrel's command line: the table of options and the parser that turns
// argv into the settings main acts on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

// One --set NAME=VALUE, split at the first '='.
struct set_value {
  std::string name;
  std::string value;
};

// The ready-made dialogs; --pick is one of them.
enum class dialog_kind { none, yesno, msgbox, input, password, checklist, pick };

struct settings {
  bool print = false;
  bool json = false;
  dialog_kind dialog = dialog_kind::none;
  bool help = false;
  bool version = false;
  int render = -1;              // PAN_RENDER_TEXT, _ANSI or _HTML with --render; -1 without
  std::vector<set_value> sets;  // in the order given
  std::vector<set_value> checks;  // --check NAME=RULE, in the order given
  bool no_checks = false;         // the panel's own checks dropped
  bool validate = false;          // the checks run on the --set values, no terminal
  std::vector<uint16_t> keys;   // -k: the response keys; empty keeps the built-in list
  std::vector<uint16_t> accept;  // -a: the keys that accept; they end the panel too
  bool line_editing = false;     // -e
  bool cut = false;              // --cut: --set may cut a value to its field
  std::string prefix;            // --prefix: starts every name -p and -j print
  // Set by the options made for scripts (-k, -a, -e, --prefix, --cut and the
  // dialogs): every error is then status 255, which no response key or
  // answer gives.
  bool script_statuses = false;
  // The panel name, or with --pick and --checklist the items.
  std::vector<const char *> operands;

  // The dialogs' TEXT and their options.
  std::string text;
  bool has_title = false;
  std::string title;
  bool has_init = false;
  std::string init;
  bool has_default = false;
  std::string default_item;
  std::vector<std::string> on;  // --checklist's items ticked at the start
  int width = 0;                // --width; 0 for the usual width
  bool dialogs_asked_twice = false;

  // The status of a usage mistake or any other error.
  int error_status() const { return script_statuses ? 255 : 1; }
};

// The option that asks for the dialog: "--yesno", ...
const char *dialog_option(dialog_kind kind);

// Parses argv[1..argc-1]. On a usage mistake returns false with the first
// message (one line, no program name) in error; the arguments after it are
// still read, so that the settings tell which status the mistake gives.
bool parse_options(int argc, char *const *argv, settings &out, std::string &error);

// The combinations that make no sense: --print with --json, a dialog with
// a panel's options or another dialog, a dialog's option without its
// dialog, --render with output or a dialog, a panel without a name or with
// more than one. False with the message in error.
bool check_settings(const settings &s, std::string &error);

// The short usage --help prints.
extern const char usage_text[];

}  // namespace vistrel
