// Field checks of the active panel, for the library's own files (the
// designer edits them as text through panel/table.h): the parsed rules of check lines and pan_check, the keys that
// skip them, the per-key refusals and the message a failed check shows.
#pragma once

#include <regex.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "panel/internal.h"
#include "panel/key_names.h"

namespace panel {

enum class rule_kind { required, integer, number, chars, length, oneof, match, same, message };

// One rule for one field (an index into the active panel's table). Rules
// are held as UTF-8 and judge a field's text as Unicode characters, whatever
// the text encoding of the program or of the file they came from.
struct check_rule {
  int field = 0;
  rule_kind kind = rule_kind::required;
  std::string text;  // as written after the field's name (UTF-8), for saving
  long long lo = 0, hi = 0;            // int, length
  long double dlo = 0, dhi = 0;        // number
  std::string lo_text, hi_text;        // the bounds as the message shows them
  std::vector<std::pair<char32_t, char32_t>> allowed;  // chars: ranges, ends included
  std::vector<std::string> choices;    // oneof
  std::shared_ptr<regex_t> pattern;    // match
  int other = -1;                      // same: the field to equal
  std::string message;                 // message
};

// A cell the message covers, to be given back.
struct covered_cell {
  int16_t row, col;
  char32_t ch;
  uint8_t attr;
};

struct panel_checks {
  std::vector<check_rule> rules;
  std::vector<uint16_t> skip{PAN_KEY_ESC};  // response keys that leave unchecked
  bool skip_given = false;                  // a skip line or pan_skip_keys set them
  int (*func)() = nullptr;                  // pan_check_func's
  std::vector<covered_cell> covered;        // under the message shown
  int dropped = 0;                          // rules gone with their fields, for the designer
};

struct check_failure {
  int field = -1;  // -1: the program's own check refused without naming one
  std::string message;
};

// The field a print name (print_name, table.h) stands for: -1 for a name no
// field has, or a shared name without its number.
int field_by_print_name(std::string_view name);

// A rule's text (UTF-8) parsed for field k into r: 0, or the error number
// (22-25) it would raise. parse_rule raises it, with detail.
int read_rule(int k, std::string_view rule, check_rule &r);
check_rule parse_rule(int k, std::string_view rule, const char *detail);
void add_rule(check_rule rule);
// "check NAME RULE" and "skip KEY..." lines of a definition; a check line
// is UTF-8, detail the line as an error reports it.
void add_check_line(std::string_view line, const char *detail);
void add_skip_line(const char *line);

bool skips_checks(uint16_t key);
// Whether a rule of field k can never accept ch (int, number, chars).
bool refuses_char(int k, char32_t ch);
// A pattern of match rules (UTF-8) as the C locale's byte-wise regular
// expressions take it, so that '.', bracket expressions and quantified
// literals stand for whole UTF-8 characters; false for broken UTF-8 or an
// unterminated bracket expression.
bool utf8_pattern(std::string_view pattern, std::string &out);
// c without case, for oneof: Latin, Greek, Cyrillic and Armenian letters
// and the fullwidth forms fold to lower case.
char32_t fold_case(char32_t c);

// The failing fields in reading order (the first one only unless all),
// without the program's own check.
std::vector<check_failure> failed_checks(bool all);
// The rules, then the program's own check: 0 when all pass, else 1 with
// the failure.
int run_checks(check_failure &failure);

// The message on the panel's bottom row, or in a row under field k when a
// field there can be typed into; hidden again, its cells given back.
void show_check_message(int k, const std::string &text);
void hide_check_message();
bool is_message_cell(const active_panel &p, int row, int col);
// The rectangle the active panel's message covers; false while none shows.
bool check_message_area(rect &area);

void free_checks(panel_checks *checks);

// The designer's table edits: a new entry at k moves the rules of the
// fields from k on with their fields; a removed entry k takes its rules,
// and the same rules naming it, along (counted in dropped).
void checks_entry_inserted(int k);
void checks_entry_removed(int k);

}  // namespace panel
