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

struct settings {
  bool print = false;
  bool json = false;
  bool pick = false;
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
  // Set by the options made for scripts (-k, -a, -e, --prefix, --cut): every
  // error is then status 255, which no response key gives.
  bool script_statuses = false;
  // The panel name, or with --pick the items.
  std::vector<const char *> operands;

  // The status of a usage mistake or any other error.
  int error_status() const { return script_statuses ? 255 : 1; }
};

// Parses argv[1..argc-1]. On a usage mistake returns false with the first
// message (one line, no program name) in error; the arguments after it are
// still read, so that the settings tell which status the mistake gives.
bool parse_options(int argc, char *const *argv, settings &out, std::string &error);

// The combinations that make no sense: --print with --json, --pick with a
// panel's options, --render with output or a pick list, a panel without a
// name or with more than one. False with the message in error.
bool check_settings(const settings &s, std::string &error);

// The short usage --help prints.
extern const char usage_text[];

}  // namespace vistrel
