// vistrel --pick: the items read into two blocks (as given, and as their rows
// show them where that differs), the list sized and centred, the choice printed after the
// terminal has been given back.
#include "viewer/pick.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/internal.h"
#include "panel/pan.h"

namespace vistrel {

namespace {

// Panels live on the 80 x 25 screen.
constexpr int screen_rows = 25, screen_cols = 80;
constexpr std::size_t min_width = 10;
// A framed list takes its width + 6 columns and its height + 2 rows.
constexpr std::size_t max_width = screen_cols - 6;
constexpr std::size_t max_height = screen_rows - 2;

bool plain_ascii(const char *s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) < 0x20 || static_cast<unsigned char>(s[i]) >= 0x7F)
      return false;
  return true;
}

// The cells a UTF-8 text takes in a row.
std::size_t cells_in(const char *text) {
  static char32_t chars[screen_rows * screen_cols];
  const int n = panel::field_chars_from_utf8(text, chars, screen_rows * screen_cols);
  std::size_t cells = 0;
  for (int i = 0; i < n; ++i) cells += static_cast<std::size_t>(panel::cells_of(chars[i]));
  return cells;
}

// Appends one item of n bytes (a NUL among them). A plain ASCII text is
// shown from where it is; any other is copied onto the end of items.shown,
// whose room was reserved for all of them (so earlier texts never move),
// its control characters made blanks.
void add_item(pan_list *list, pick_items &items, const char *given, std::size_t n,
              std::string &scratch) {
  const char *shown = given;
  if (!plain_ascii(given, n)) {
    // Control characters (tabs, escapes, NUL) show as blanks; being single
    // bytes in UTF-8, they can be blanked in place.
    scratch.assign(given, n);
    for (char &c : scratch)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    const std::size_t pos = items.shown.size();
    // Growing past the reserved room would move the texts already listed.
    if (pos + scratch.size() + 1 > items.shown.capacity()) std::abort();
    items.shown.insert(items.shown.end(), scratch.c_str(), scratch.c_str() + scratch.size() + 1);
    shown = items.shown.data() + pos;
    n = cells_in(shown);
  }
  if (n > items.width) items.width = n;
  ++items.count;
  pan_ladd(list, shown, const_cast<char *>(given));
}

// All of standard input, at most max_input_bytes with no line longer than
// max_item_bytes (endless input, /dev/zero say, must not take all memory);
// the reason it could not be read, empty when it was.
std::string read_all(int fd, std::vector<char> &out) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<std::size_t>(st.st_size) <= max_input_bytes)
    out.reserve(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t used = 0;
  std::size_t line_start = 0;  // where the line being read began
  for (;;) {
    // Room for the next read; the vector's capacity grows by doubling.
    if (out.size() - used < 65536) out.resize(used + 131072);
    const ssize_t n = read(fd, out.data() + used, out.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string("cannot read standard input: ") + std::strerror(errno);
    }
    const char *begin = out.data() + used;
    used += static_cast<std::size_t>(n);
    if (const void *lf = memrchr(begin, '\n', static_cast<std::size_t>(n)))
      line_start = static_cast<std::size_t>(static_cast<const char *>(lf) - out.data()) + 1;
    if (used - line_start > max_item_bytes)
      return "an item is longer than " + std::to_string(max_item_bytes) + " bytes";
    if (used > max_input_bytes) return "the items are more than 1 GB";
  }
  out.resize(used);
  return {};
}

}  // namespace

void add_lines(pan_list *list, pick_items &items, std::vector<char> input) {
  items.given = std::move(input);
  const std::size_t size = items.given.size();
  // Each line's shown text is no longer than its bytes, and the zero byte
  // that ends it takes the place of its line feed.
  items.given.push_back('\0');
  items.shown.clear();
  items.shown.reserve(size + 1);
  items.lengths.clear();
  // One length an item, reserved exactly: a million lines are 4 MB.
  items.lengths.reserve(static_cast<std::size_t>(
      std::count(items.given.begin(), items.given.end() - 1, '\n') + 1));
  std::string scratch;
  char *data = items.given.data();
  std::size_t start = 0;
  while (start < size) {
    char *end = static_cast<char *>(std::memchr(data + start, '\n', size - start));
    std::size_t stop = end != nullptr ? static_cast<std::size_t>(end - data) : size;
    data[stop] = '\0';
    // A CR before the LF belongs to the line end; one that ends the input is text.
    std::size_t length = stop - start;
    if (end != nullptr && length > 0 && data[stop - 1] == '\r') data[start + --length] = '\0';
    items.lengths.push_back(static_cast<uint32_t>(length));
    add_item(list, items, data + start, length, scratch);
    start = stop + 1;
  }
}

void add_texts(pan_list *list, pick_items &items, const char *const *texts, std::size_t count) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += std::strlen(texts[i]) + 1;
  items.shown.clear();
  items.shown.reserve(total);
  items.lengths.clear();
  std::string scratch;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = std::strlen(texts[i]);
    items.lengths.push_back(static_cast<uint32_t>(length));
    add_item(list, items, texts[i], length, scratch);
  }
}

std::string_view item_text(const pan_list *list, const pick_items &items,
                           const pan_list_item *item) {
  std::size_t index = 0;
  for (const pan_list_item *p = list->head; p != nullptr && p != item; p = p->next) ++index;
  return {static_cast<const char *>(item->data), items.lengths.at(index)};
}

void place_list(pan_list *list, const pick_items &items) {
  std::size_t width = items.width < min_width ? min_width : items.width;
  if (width > max_width) width = max_width;
  const std::size_t height = items.count < max_height ? items.count : max_height;
  list->border = 1;
  list->width = static_cast<int16_t>(width);
  list->height = static_cast<int16_t>(height);
  list->row = static_cast<int16_t>((screen_rows - (height + 2)) / 2);
  list->col = static_cast<int16_t>((screen_cols - (width + 6)) / 2);
}

int run_pick(const char *const *texts, std::size_t count) {
  pan_list *list = pan_linit();
  pick_items items;
  if (count > 0) {
    add_texts(list, items, texts, count);
  } else {
    std::vector<char> input;
    const std::string failure = read_all(STDIN_FILENO, input);
    if (!failure.empty()) {
      std::fprintf(stderr, "vistrel: %s\n", failure.c_str());
      pan_lfree(list, 0, 0);
      return 1;
    }
    add_lines(list, items, std::move(input));
  }
  if (items.count == 0) {
    std::fputs("vistrel: no items to pick from\n", stderr);
    pan_lfree(list, 0, 0);
    return 1;
  }

  pan_init();
  // Keys come from the terminal, whatever standard input is. Enter chooses;
  // the paging keys page instead of ending the list.
  static const uint16_t keys[] = {PAN_KEY_ENTER, PAN_KEY_KP_ENTER, PAN_KEY_ESC, 0};
  pan_resp_keys(keys);
  if (pan_colour_display() != 0) {
    // Bright white on blue, the bar blue on light grey. The monochrome look
    // keeps the defaults, whose bar is reverse video there too.
    list->background = 1;
    std::strcpy(list->item_attr, "p7h");
    std::strcpy(list->select_attr, "pr7");
  }
  place_list(list, items);
  pan_lact(list);
  const uint16_t key = pan_lexec(list);
  std::string_view chosen;
  const bool picked = key != PAN_KEY_ESC && list->current != nullptr;
  if (picked) chosen = item_text(list, items, list->current);
  // The last panel gone, the terminal is given back: the choice lands on the
  // normal screen or wherever standard output goes.
  pan_destroy();
  int status = 1;
  if (picked) {
    status = 0;
    // Whole, a NUL or a last CR in it too.
    if (std::fwrite(chosen.data(), 1, chosen.size(), stdout) != chosen.size() ||
        std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "vistrel: cannot write the choice: %s\n", std::strerror(errno));
      status = 1;
    }
  }
  pan_lfree(list, 0, 0);
  return status;
}

}  // namespace vistrel
