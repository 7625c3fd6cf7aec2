// A pick list for shell scripts: shows its arguments (or the lines of
// standard input) in a framed list in the middle of the screen and prints the
// item chosen with Enter; Esc prints nothing. Keys come from the terminal.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "panel/pan.h"

// What a row shows: the item in code page 437, control characters as blanks.
static std::string shown(const std::string &utf8) {
  std::string text(pan_utf8_to_cp437(utf8.c_str(), nullptr, 0), '\0');
  pan_utf8_to_cp437(utf8.c_str(), text.data(), text.size() + 1);
  for (char &c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

int main(int argc, char **argv) {
  std::vector<std::string> items(argv + 1, argv + argc);
  if (items.empty())
    for (std::string line; std::getline(std::cin, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      items.push_back(line);
    }
  if (items.empty()) {
    std::fprintf(stderr, "Usage:  picklist ITEM...   or   command | picklist\n");
    return 2;
  }
  std::vector<std::string> texts;
  for (const auto &item : items) texts.push_back(shown(item));

  pan_init();
  static const uint16_t keys[] = {PAN_KEY_ENTER, PAN_KEY_KP_ENTER, PAN_KEY_ESC, 0};
  pan_resp_keys(keys);
  // The list holds the texts and items in place: both vectors stay as they are.
  pan_list *list = pan_linit();
  std::size_t width = 10;
  for (std::size_t i = 0; i < items.size(); ++i) {
    pan_ladd(list, texts[i].c_str(), &items[i]);
    width = std::max(width, texts[i].size());
  }
  // A framed list takes its width + 6 columns and its height + 2 rows.
  width = std::min<std::size_t>(width, 74);
  const std::size_t height = std::min<std::size_t>(items.size(), 23);
  list->border = 1;
  list->width = static_cast<int16_t>(width);
  list->height = static_cast<int16_t>(height);
  list->row = static_cast<int16_t>((25 - (height + 2)) / 2);
  list->col = static_cast<int16_t>((80 - (width + 6)) / 2);
  pan_lact(list);

  const bool chose = pan_lexec(list) != PAN_KEY_ESC && list->current != nullptr;
  const std::string choice = chose ? *static_cast<std::string *>(list->current->data) : "";
  // The last panel gone, the terminal is the program's again.
  pan_destroy();
  pan_lfree(list, 0, 0);
  if (chose) std::printf("%s\n", choice.c_str());
  return chose ? 0 : 1;
}
