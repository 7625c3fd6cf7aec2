// vistrel --pick and --checklist: the items read into two blocks (as given,
// and as their rows show them where that differs), the list in a box with
// its title and text, type-ahead, the answer printed after the terminal has
// been given back.
#include "viewer/pick.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/pan.h"
#include "panel/text.h"
#include "panel/unicode.h"
#include "viewer/box.h"
#include "viewer/dialog.h"

namespace vistrel {

namespace {

bool plain_ascii(const char *s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) < 0x20 || static_cast<unsigned char>(s[i]) >= 0x7F)
      return false;
  return true;
}

// The cells a UTF-8 text takes in a row.
std::size_t cells_in(const char *text) {
  constexpr int most = 80 * 25;  // no field has more cells than the screen
  static char32_t chars[most];
  const int n = panel::field_chars_from_utf8(text, chars, most);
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
  items.lengths.reserve(
      static_cast<std::size_t>(std::count(items.given.begin(), items.given.end() - 1, '\n') + 1));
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

bool read_items(pan_list *list, pick_items &items, const char *const *texts, std::size_t count,
                std::string &error) {
  if (count > 0) {
    add_texts(list, items, texts, count);
    return true;
  }
  std::vector<char> input;
  error = read_all(STDIN_FILENO, input);
  if (!error.empty()) return false;
  add_lines(list, items, std::move(input));
  return true;
}

namespace {

bool starts_with(const char *text, std::string_view prefix) {
  for (char c : prefix) {
    if (*text == '\0' || panel::to_upper(*text) != panel::to_upper(c)) return false;
    ++text;
  }
  return true;
}

const char *shown_from(const pan_list_item *item, std::size_t skip) {
  const char *t = item->text;
  for (std::size_t i = 0; i < skip && *t != '\0'; ++i) ++t;
  return t;
}

// The first item after `from`, round to the start and `from` last, whose
// shown text starts with prefix.
pan_list_item *next_starting(pan_list *list, pan_list_item *from, std::string_view prefix,
                             std::size_t skip) {
  pan_list_item *p = from;
  do {
    p = p->next != nullptr ? p->next : list->head;
    if (starts_with(shown_from(p, skip), prefix)) return p;
  } while (p != from);
  return nullptr;
}

}  // namespace

pan_list_item *type_ahead::step(pan_list *list, pan_list_item *current, std::string_view letter,
                                long long now_ms, std::size_t skip) {
  if (list->head == nullptr || letter.empty()) return nullptr;
  if (current == nullptr) current = list->head;
  if (now_ms - last_ms > 1000) typed.clear();
  last_ms = now_ms;
  typed += letter;
  if (typed.size() > letter.size() && starts_with(shown_from(current, skip), typed)) return current;
  if (pan_list_item *p = next_starting(list, current, typed, skip)) return p;
  // Typed on past every item, or the same letter again (that steps on
  // through the items it starts): the letter alone, afresh.
  if (typed.size() > letter.size()) {
    if (pan_list_item *p = next_starting(list, current, letter, skip)) {
      typed = letter;
      return p;
    }
  }
  typed.resize(typed.size() - letter.size());
  return nullptr;
}

void bring_into_view(pan_list *list, pan_list_item *item, int rows) {
  list->current = item;
  if (list->top == nullptr) list->top = list->head;
  pan_list_item *p = list->top;
  for (int i = 0; i < rows && p != nullptr; ++i, p = p->next)
    if (p == item) return;
  // After the window: onto the last row, as Down would bring it.
  bool after = false;
  for (; p != nullptr; p = p->next)
    if (p == item) {
      after = true;
      break;
    }
  pan_list_item *top = item;
  int above = after ? rows - 1 : 0;
  if (!after) {
    // Before it: onto the first row, unless the list ends before the rows do.
    int below = 0;
    for (pan_list_item *q = item->next; q != nullptr && below < rows - 1; q = q->next) ++below;
    above = rows - 1 - below;
  }
  for (; above > 0 && top->prev != nullptr; --above) top = top->prev;
  list->top = top;
}

void add_marks(pan_list *list, check_marks &marks) {
  std::size_t total = 0;
  for (const pan_list_item *p = list->head; p != nullptr; p = p->next)
    total += std::strlen(p->text) + 5;
  marks.rows.assign(total, '\0');
  char *at = marks.rows.data();
  for (pan_list_item *p = list->head; p != nullptr; p = p->next) {
    const std::size_t n = std::strlen(p->text);
    std::memcpy(at, "[ ] ", 4);
    std::memcpy(at + 4, p->text, n + 1);
    p->text = at;
    at += n + 5;
  }
}

namespace {

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Enter and Esc, and every character for type-ahead (Space ticks in a
// checklist); the paging keys page instead of ending the list.
const uint16_t *list_keys() {
  static uint16_t keys[3 + 0x7E - 0x20 + 1 + 2];
  if (keys[0] == 0) {
    std::size_t n = 0;
    keys[n++] = PAN_KEY_ENTER;
    keys[n++] = PAN_KEY_KP_ENTER;
    keys[n++] = PAN_KEY_ESC;
    for (uint16_t c = 0x20; c <= 0x7E; ++c) keys[n++] = c;
    keys[n++] = PAN_KEY_CHAR;  // any other character, in UTF-8 text mode
    keys[n] = 0;
  }
  return keys;
}

// The character a key typed, as UTF-8; empty for a key without one.
std::string typed_char(uint16_t key) {
  const char32_t cp = key == PAN_KEY_CHAR ? pan_key_char() : key < 0x80 ? key : 0;
  std::string out;
  if (cp >= 0x20) panel::append_utf8(out, cp);
  return out;
}

// Each item with its whole text as given, in list order.
template <typename F>
void for_each_item(pan_list *list, const pick_items &items, F f) {
  std::size_t i = 0;
  for (pan_list_item *p = list->head; p != nullptr; p = p->next, ++i)
    f(p, std::string_view(static_cast<const char *>(p->data), items.lengths.at(i)));
}

pan_list_item *find_given(pan_list *list, const pick_items &items, std::string_view text) {
  pan_list_item *found = nullptr;
  for_each_item(list, items, [&](pan_list_item *p, std::string_view given) {
    if (found == nullptr && given == text) found = p;
  });
  return found;
}

}  // namespace

std::string list_mistake(const settings &s, pan_list *list, const pick_items &items) {
  const bool checklist = s.dialog == dialog_kind::checklist;
  if (items.count == 0) return checklist ? "no items to tick" : "no items to pick from";
  if (s.has_default && find_given(list, items, s.default_item) == nullptr)
    return "--default names no item: " + s.default_item;
  if (checklist)
    for (const std::string &on : s.on)
      if (find_given(list, items, on) == nullptr) return "--on names no item: " + on;
  return "";
}

dialog_result run_list_box(const settings &s, pan_list *list, const pick_items &items,
                           check_marks &marks) {
  const bool checklist = s.dialog == dialog_kind::checklist;
  if (const std::string mistake = list_mistake(s, list, items); !mistake.empty())
    return {status_error, "", mistake};
  const pan_list_item *start = s.has_default ? find_given(list, items, s.default_item) : list->head;
  if (checklist) {
    add_marks(list, marks);
    for (const std::string &on : s.on)
      for_each_item(list, items, [&](pan_list_item *p, std::string_view given) {
        if (given == on && !check_marks::ticked(p)) check_marks::toggle(p);
      });
  }

  const box_look look = current_look();
  std::strcpy(list->item_attr, look.letters);
  std::strcpy(list->select_attr, look.focused);
  list->top = list->head;
  int rows = 0;
  // The box for the terminal's size as it is now, the bar on item.
  auto place = [&](const pan_list_item *item) {
    const box_room room = room_for(s);
    const std::vector<std::string> lines = wrap_text(s.text, wrap_width(room));
    box_content content;
    content.title_width = text_width(s.title);
    content.text_lines = lines.size();
    for (const auto &line : lines)
      content.text_width = std::max(content.text_width, text_width(line));
    content.list_items = items.count;
    content.list_width = items.width + (checklist ? 4 : 0);
    // A list is as wide as its items need, as far as the screen or --width goes.
    box_room list_room = room;
    if (s.width == 0) list_room.width = widest_list(room);
    const box_layout layout = show_box(content, list_room, s.title);
    for (std::size_t i = 0; i < layout.text_rows; ++i)
      put_text("line", static_cast<int>(i + 1), lines[i]);
    rows = static_cast<int>(layout.list_rows);
    list->height = static_cast<int16_t>(rows);
    bring_into_view(list, const_cast<pan_list_item *>(item), rows);
  };
  place(start);

  pan_resp_keys(list_keys());
  pan_resize_key(1);
  type_ahead typing;
  uint16_t key = 0;
  for (;;) {
    key = pan_lexec(list);
    if (key == PAN_KEY_ENTER || key == PAN_KEY_KP_ENTER || key == PAN_KEY_ESC) break;
    if (key == PAN_KEY_RESIZE) {
      // Placed afresh, as tall as the terminal now allows, the bar kept.
      pan_destroy();
      place(list->current);
      continue;
    }
    if (key == ' ' && checklist) {
      check_marks::toggle(list->current);
      typing.typed.clear();
      continue;
    }
    // A blank only goes on with what is being typed.
    const long long now = now_ms();
    if (key == ' ' && (typing.typed.empty() || now - typing.last_ms > 1000)) continue;
    if (pan_list_item *to =
            typing.step(list, list->current, typed_char(key), now, checklist ? 4 : 0))
      bring_into_view(list, to, rows);
    else
      pan_sound(100, 0);
  }
  pan_resize_key(0);
  pan_resp_keys(nullptr);

  dialog_result result{key == PAN_KEY_ESC ? status_refused : status_accepted, "", "", true};
  if (key == PAN_KEY_ESC) return result;
  // Whole, as given: a NUL or a last CR in an item too.
  if (!checklist) {
    (result.out = item_text(list, items, list->current)) += '\n';
  } else {
    for_each_item(list, items, [&](pan_list_item *p, std::string_view given) {
      if (check_marks::ticked(p)) (result.out += given) += '\n';
    });
  }
  return result;
}

int run_list(const settings &s) {
  pan_list *list = pan_linit();
  pick_items items;
  check_marks marks;
  std::string error;
  dialog_result r{status_error, "", ""};
  if (!read_items(list, items, s.operands.data(), s.operands.size(), error)) {
    r.error = error;
  } else if (const std::string mistake = list_mistake(s, list, items); !mistake.empty()) {
    r.error = mistake;  // found before a terminal is looked for
  } else {
    pan_init();
    r = run_list_box(s, list, items, marks);
    // The last panel gone, the terminal is given back: the answer lands on
    // the normal screen or wherever standard output goes.
    if (r.shown) pan_destroy();
  }
  pan_lfree(list, 0, 0);
  return finish(r, "choice");
}

}  // namespace vistrel
