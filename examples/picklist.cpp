// A pick list for shell scripts: shows its arguments (or the lines of standard
// input) in a framed list in the middle of the screen and prints the item
// chosen with Enter; Esc prints nothing. Keys come from the terminal itself.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
std::string shown_text(std::string_view utf8) {
  const std::string given(utf8);
  std::string text(pan_utf8_to_cp437(given.c_str(), nullptr, 0), '\0');
  pan_utf8_to_cp437(given.c_str(), text.data(), text.size() + 1);
  for (char &c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

bool plain_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

// All of standard input in one block, each line ended by a 0 in place of
// its line feed (and carriage return); the bytes used in out_size. One block
// and no copy per line keep a million lines cheap.
char *read_lines(std::size_t &out_size) {
  std::size_t size = 0, room = 1 << 16;
  char *buf = static_cast<char *>(std::malloc(room));
  while (buf != nullptr) {
    if (room - size < 2) {
      room *= 2;
      char *bigger = static_cast<char *>(std::realloc(buf, room));
      if (bigger == nullptr) std::free(buf);
      buf = bigger;
      continue;
    }
    std::size_t n = std::fread(buf + size, 1, room - size - 1, stdin);
    if (n == 0) break;
    size += n;
  }
  if (buf == nullptr) return nullptr;
  if (size > 0 && buf[size - 1] != '\n') buf[size++] = '\n';
  std::size_t w = 0;
  for (std::size_t r = 0; r < size; ++r) {
    if (buf[r] != '\n') {
      buf[w++] = buf[r];
    } else if (w > 0 && buf[w - 1] == '\r') {
      buf[w - 1] = '\0';
    } else {
      buf[w++] = '\0';
    }
  }
  out_size = w;
  return buf;
}

// Texts converted for the screen, in blocks that never move.
struct text_store {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t used = 0, room = 0;
  const char *keep(const std::string &text) {
    const std::size_t n = text.size() + 1;
    if (n > room - used) {
      room = std::max<std::size_t>(n, 1 << 16);
      blocks.emplace_back(new char[room]);
      used = 0;
    }
    char *p = blocks.back().get() + used;
    std::memcpy(p, text.c_str(), n);
    used += n;
    return p;
  }
};

}  // namespace

int main(int argc, char **argv) {
  char *input = nullptr;
  std::size_t input_size = 0;
  if (argc < 2) {
    input = read_lines(input_size);
    if (input == nullptr) {
      std::fprintf(stderr, "picklist: out of memory\n");
      return 2;
    }
  }
  if (argc < 2 && input_size == 0) {
    std::fprintf(stderr, "Usage:  picklist ITEM...   or   command | picklist\n");
    return 2;
  }

  std::atexit(print_choice);
  pan_init();
  // Ctrl+C (character 3 on a raw terminal) gives up like Esc.
  static const uint16_t keys[] = {PAN_KEY_ENTER, PAN_KEY_KP_ENTER, PAN_KEY_ESC, 0x0003, 0};
  pan_resp_keys(keys);

  // Each item's data is the line as given, printed when chosen; its text is
  // the line itself where code page 437 spells it the same.
  pan_list *list = pan_linit();
  static text_store converted;
  std::size_t width = 10, count = 0;
  auto add = [&](char *line) {
    std::string_view given(line);
    const char *text = plain_ascii(given) ? line : converted.keep(shown_text(given));
    width = std::max(width, std::strlen(text));
    pan_ladd(list, text, line);
    ++count;
  };
  if (argc >= 2) {
    for (int i = 1; i < argc; ++i) add(argv[i]);
  } else {
    for (char *p = input; p < input + input_size; p += std::strlen(p) + 1) add(p);
  }

  // A framed list takes its width + 6 columns and its height + 2 rows.
  if (width > 74) width = 74;
  const std::size_t height = count < 23 ? count : 23;
  list->border = 1;
  list->width = static_cast<int16_t>(width);
  list->height = static_cast<int16_t>(height);
  list->row = static_cast<int16_t>((25 - (height + 2)) / 2);
  list->col = static_cast<int16_t>((80 - (width + 6)) / 2);
  pan_lact(list);

  const uint16_t key = pan_lexec(list);
  if ((key == PAN_KEY_ENTER || key == PAN_KEY_KP_ENTER) && list->current != nullptr)
    chosen = strdup(static_cast<const char *>(list->current->data));
  pan_destroy();
  pan_lfree(list, 0, 0);
  std::free(input);
  return chosen != nullptr ? 0 : 1;
}
