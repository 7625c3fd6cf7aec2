// A pick list on the library's list calls: shows its arguments (or the lines
// of standard input) framed in the middle of the screen and prints the item
// chosen with Enter; Esc prints nothing and ends with status 1.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <string>

#include "panel/pan.h"

int main(int argc, char **argv) {
  // The lines as given, printed when chosen, and what each row shows: code
  // page 437, control characters as blanks. A deque never moves them.
  std::deque<std::string> given, shown;
  for (int i = 1; i < argc; ++i) given.emplace_back(argv[i]);
  if (argc < 2) {
    for (std::string line; std::getline(std::cin, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      given.push_back(line);
    }
  }
  if (given.empty()) {
    std::fprintf(stderr, "Usage:  picklist ITEM...   or   command | picklist\n");
    return 2;
  }

  pan_init();
  static const uint16_t keys[] = {PAN_KEY_ENTER, PAN_KEY_KP_ENTER, PAN_KEY_ESC, 0};
  pan_resp_keys(keys);
  pan_list *list = pan_linit();
  std::size_t width = 10;
  for (std::string &item : given) {
    std::string text(pan_utf8_to_cp437(item.c_str(), nullptr, 0), '\0');
    pan_utf8_to_cp437(item.c_str(), text.data(), text.size() + 1);
    std::replace_if(text.begin(), text.end(), [](char c) { return c >= 0 && c < 0x20; }, ' ');
    width = std::max(width, text.size());
    pan_ladd(list, shown.emplace_back(std::move(text)).c_str(), &item);
  }

  // A framed list takes its width + 6 columns and its height + 2 rows.
  list->border = 1;
  list->width = static_cast<int16_t>(std::min<std::size_t>(width, 74));
  list->height = static_cast<int16_t>(std::min<std::size_t>(given.size(), 23));
  list->row = static_cast<int16_t>((25 - (list->height + 2)) / 2);
  list->col = static_cast<int16_t>((80 - (list->width + 6)) / 2);
  pan_lact(list);
  const uint16_t key = pan_lexec(list);
  const std::string *chosen = static_cast<const std::string *>(list->current->data);
  pan_destroy();  // the last panel gone, the terminal shows the normal screen again
  pan_lfree(list, 0, 0);
  if (key == PAN_KEY_ESC) return 1;
  std::printf("%s\n", chosen->c_str());
  return 0;
}
