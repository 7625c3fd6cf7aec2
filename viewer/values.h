// The fields of the active panel as vistrel names them for the shell (NAME,
// or NAME_1, NAME_2 for a shared name), their values in UTF-8, the key
// names, and the --print and --json forms; --set values go in through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/options.h"

namespace vistrel {

// A named field of the active panel, as --print names it.
struct named_field {
  std::string print_name;  // NAME or NAME_2
  std::string name;   // the field's own name
  int subscript;
  int length;  // in cells
};

struct field_value {
  std::string name;   // its print name
  std::string value;  // UTF-8, trailing blanks removed
};

// The named fields of the active panel in reading order.
std::vector<named_field> named_fields();

// Their texts, for --print and --json.
std::vector<field_value> read_values();

// Why the names --print writes without a prefix cannot be evaluated
// safely: one is a variable of vistrel's environment or one the shell
// itself uses, such as IFS or PAN_KEY. The message, or empty.
std::string unsafe_name(const std::vector<named_field> &fields);

// Puts each value (UTF-8) into the field named as --print names it (any
// case), in order; an unknown name is the library's error 11. A value the
// field cannot hold whole (too long unless cut is set, a control character
// other than a tab, which becomes a blank, or a character the field cannot
// keep) is refused: the message, with nothing more written, else empty.
std::string apply_sets(const std::vector<set_value> &sets, bool cut);

// The response-key list for -k and -a, ended by 0: the -k keys or the
// built-in ones, then each accepting key not among them. Empty when the
// built-in list serves as it is.
std::vector<uint16_t> response_keys(const settings &s);

// The key a name (as key_name gives it, in any case) stands for.
bool key_code(std::string_view name, uint16_t &key);

// Drops the panel's checks with --no-checks, then adds each --check rule
// (UTF-8) to the field named as --print names it; an unknown name is error 11.
void apply_checks(const settings &s);

// "NAME: message" lines (UTF-8) for every field whose checks fail.
std::string failed_check_lines();

// Esc, Enter, F10, Shift+F1, PgUp, ...; any other code as 0x2E00.
std::string key_name(uint16_t key);

// Shell assignments, one per field, then PAN_KEY=KEYNAME, every name
// starting with prefix.
std::string shell_assignments(const std::vector<field_value> &values, uint16_t key,
                              const std::string &prefix = "");
// {"key": "F10", "values": {"NAME": "Ada"}} and a line end, every field's
// name starting with prefix.
std::string json_object(const std::vector<field_value> &values, uint16_t key,
                        const std::string &prefix = "");

}  // namespace vistrel
