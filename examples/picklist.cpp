// A pick list for shell scripts: shows its arguments (or the lines of standard
// input) in a framed list in the middle of the screen and prints the item
// chosen with Enter; Esc prints nothing. Keys come from the terminal itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "panel/cp437.h"
#include "panel/pan.h"

namespace {

char *chosen = nullptr;

// The library gives the terminal back at exit; registered before it, this
// runs after that, so the choice lands on the normal screen.
void print_choice() {
  if (chosen == nullptr) return;
  std::printf("%s\n", chosen);
  std::free(chosen);
}

// What a row shows: code page 437, control characters as blanks.
std::string shown_text(const std::string &utf8) {
  std::string text = panel::cp437_from_utf8(utf8);
  for (char &c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> items(argv + 1, argv + argc);
  if (items.empty()) {
    for (std::string line; std::getline(std::cin, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      items.push_back(line);
    }
  }
  if (items.empty()) {
    std::fprintf(stderr, "Usage:  picklist ITEM...   or   command | picklist\n");
    return 2;
  }

  std::vector<std::string> texts;
  texts.reserve(items.size());
  std::size_t width = 10;
  for (const auto &item : items) {
    texts.push_back(shown_text(item));
    if (texts.back().size() > width) width = texts.back().size();
  }
  // A framed list takes its width + 6 columns and its height + 2 rows.
  if (width > 74) width = 74;
  const std::size_t height = items.size() < 23 ? items.size() : 23;

  std::atexit(print_choice);
  pan_init();
  // Ctrl+C (character 3 on a raw terminal) gives up like Esc.
  static const uint16_t keys[] = {PAN_KEY_ENTER, PAN_KEY_KP_ENTER, PAN_KEY_ESC, 0x0003, 0};
  pan_resp_keys(keys);

  pan_list *list = pan_linit();
  list->border = 1;
  list->width = static_cast<int16_t>(width);
  list->height = static_cast<int16_t>(height);
  list->row = static_cast<int16_t>((25 - (height + 2)) / 2);
  list->col = static_cast<int16_t>((80 - (width + 6)) / 2);
  for (std::size_t i = 0; i < items.size(); ++i)
    pan_ladd(list, texts[i].c_str(), const_cast<std::string *>(&items[i]));
  pan_lact(list);

  const uint16_t key = pan_lexec(list);
  if ((key == PAN_KEY_ENTER || key == PAN_KEY_KP_ENTER) && list->current != nullptr)
    chosen = strdup(static_cast<const std::string *>(list->current->data)->c_str());
  pan_destroy();
  pan_lfree(list, 0, 0);
  return chosen != nullptr ? 0 : 1;
}
