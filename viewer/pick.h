// vistrel --pick: a framed pick list of the arguments or of the lines of
// standard input, centred on the screen; the chosen item goes to standard
// output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "panel/pan.h"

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

// Sizes and centres a framed list for the items: at least 10 characters wide,
// at most what the screen holds; longer texts are cut on the screen only.
void place_list(pan_list *list, const pick_items &items);

// Runs the whole pick list: items from `texts`, or from standard input when
// count is 0. Returns the exit status.
int run_pick(const char *const *texts, std::size_t count);

}  // namespace vistrel
