// vistrel --pick and --checklist: a framed list of the arguments or of the
// lines of standard input, centred on the screen, with type-ahead; the
// chosen item, or the ticked ones, go to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/pan.h"
#include "viewer/options.h"

namespace vistrel {

// The items of a pick list: each item's text as given (data) and the form
// its row shows (text: code page 437, control characters as blanks), both
// held in two blocks of this record, never one allocation per item.
struct pick_items {
  std::vector<char> given;  // standard input, its lines ended by zero bytes
  std::vector<char> shown;
  std::vector<uint32_t> lengths;  // each item's bytes, in list order (a NUL may be among them)
  std::size_t count = 0;
  std::size_t width = 0;  // characters of the widest shown text
};

// The most standard input may hold, and the longest line of it (a CR
// before its LF counted).
constexpr std::size_t max_input_bytes = std::size_t{1} << 30;
constexpr std::size_t max_item_bytes = 65536;

// Splits `input` (its lines ended by LF, a CR before the LF dropped, the last
// one perhaps without) into the items of `list`.
void add_lines(pan_list *list, pick_items &items, std::vector<char> input);
// The same for texts that stay the caller's (the arguments).
void add_texts(pan_list *list, pick_items &items, const char *const *texts, std::size_t count);

// The whole text of an item of `list`, as given.
std::string_view item_text(const pan_list *list, const pick_items &items,
                           const pan_list_item *item);

// Reads the items of a list: the texts, or the lines of standard input when
// count is 0. False with the message (no program name) when they cannot be
// read.
bool read_items(pan_list *list, pick_items &items, const char *const *texts, std::size_t count,
                std::string &error);

// Type-ahead: the letters typed within a second of each other, and the
// item they lead to.
struct type_ahead {
  std::string typed;  // UTF-8, as the rows show the items
  long long last_ms = 0;

  // The item that letter (one character, UTF-8), typed at now_ms, goes to
  // from current: the next one (after current, round to the start, current
  // last) whose shown text, from byte skip, starts with what was typed, in
  // any ASCII case; current itself while it still does. When nothing starts
  // so, or the same letter is typed again, the letter alone starts afresh.
  // Null when nothing starts with that either.
  pan_list_item *step(pan_list *list, pan_list_item *current, std::string_view letter,
                      long long now_ms, std::size_t skip);
};

// Makes the list show item, scrolling as little as it can, with the bar on
// it: list->current and list->top for the next pan_lexec.
void bring_into_view(pan_list *list, pan_list_item *item, int rows);

// The checklist's rows: each item's shown text after "[ ] " or "[*] ",
// held in one block; tick marks are the second byte.
struct check_marks {
  std::vector<char> rows;
  static bool ticked(const pan_list_item *item) { return item->text[1] == '*'; }
  static void toggle(pan_list_item *item) {
    const_cast<char *>(item->text)[1] = ticked(item) ? ' ' : '*';
  }
};
void add_marks(pan_list *list, check_marks &marks);

// A mistake in the settings for these items: none to pick, a --default or
// --on naming no item; empty for none. Needs no pan_init.
std::string list_mistake(const settings &s, pan_list *list, const pick_items &items);

// Runs the box of --pick or --checklist for the items after pan_init, and
// leaves it on the screen (none when the settings cannot be shown).
struct dialog_result;
dialog_result run_list_box(const settings &s, pan_list *list, const pick_items &items,
                           check_marks &marks);

// Runs --pick or --checklist: the items read, the box shown, the answer
// printed. Returns the exit status.
int run_list(const settings &s);

}  // namespace vistrel
