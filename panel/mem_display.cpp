// The in-memory display, the display seam's second side beside terminal.cpp:
// queued keys and mouse events, counted bells, nothing shown.
#include "panel/mem_display.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <tuple>
#include <utility>

#include "panel/cp437.h"
#include "panel/display.h"
#include "panel/keys.h"

namespace panel {

namespace {
// Payloads are matched to their marker keys by order alone, so a marker and its payload have to be
// queued together.
struct state {
  bool available = true;
  bool colour = true;
  bool closed = false;
  std::deque<uint16_t> keys;
  std::deque<mouse_report> mice;  // one for each key_mouse_event in keys
  std::deque<char32_t> chars;     // one for each PAN_KEY_CHAR in keys
  std::deque<std::pair<int, int>> sizes;  // one for each key_resize_event in keys
  char32_t key_char = 0;
  int bells = 0;
  int rows = 25, cols = 80;
  int refreshes = 0;
  int releases = 0;
  void (*on_empty)() = nullptr;
};
// Built on first use, so calls made during static initialisation find it ready. Nothing here locks
// it.
state &st() {
  static state s;
  return s;
}
}  // namespace

// A refused open leaves caps and the closed flag as they were; a granted one sets only the colour
// in caps.
bool display_open(display_caps &caps) {
  if (!st().available) return false;
  caps.colour = st().colour;
  st().closed = false;
  return true;
}

void display_refresh() { ++st().refreshes; }

// The argument is ignored: the answer comes at once from the queue, without running on_empty.
bool display_key_ready(int) { return !st().keys.empty(); }

uint16_t display_read_key() {
  // The handler runs again until a key is queued, so one that never pushes a key keeps this
  // looping.
  while (st().keys.empty()) {
    if (st().on_empty != nullptr) {
      st().on_empty();
    } else {
      std::fprintf(stderr, "in-memory display: a key was read but none is queued\n");
      std::abort();
    }
  }
  uint16_t k = st().keys.front();
  st().keys.pop_front();
  // The new size takes effect here, not when it was pushed, so display_size gives the old one
  // until this key is read.
  if (k == key_resize_event && !st().sizes.empty()) {
    std::tie(st().rows, st().cols) = st().sizes.front();
    st().sizes.pop_front();
  }
  // key_char keeps its value until the next PAN_KEY_CHAR with a queued character, so it can be
  // read more than once.
  if (k == PAN_KEY_CHAR && !st().chars.empty()) {
    st().key_char = st().chars.front();
    st().chars.pop_front();
  }
  return k;
}

char32_t display_key_char() { return st().key_char; }

// Reading key_mouse_event does not remove its report. The caller takes it here, or the next mouse
// event gets this older one.
bool display_take_mouse(mouse_report &report) {
  if (st().mice.empty()) return false;
  report = st().mice.front();
  st().mice.pop_front();
  return true;
}

void display_bell() { ++st().bells; }

void display_size(int &rows, int &cols) {
  rows = st().rows;
  cols = st().cols;
}

void display_release() { ++st().releases; }

void display_close() { st().closed = true; }

bool display_shown() { return true; }

namespace mem {

void set_available(bool available) { st().available = available; }
void set_colour(bool colour) { st().colour = colour; }
// Changes the size at once and queues no key, unlike push_resize.
void set_size(int rows, int cols) {
  st().rows = rows;
  st().cols = cols;
}
void push_keys(std::initializer_list<uint16_t> keys) {
  for (auto k : keys) st().keys.push_back(k);
}
void push_keys(const std::vector<uint16_t> &keys) {
  for (auto k : keys) st().keys.push_back(k);
}
void push_text(const std::string &utf8) {
  // Through uint8_t first: where char is signed, byte 0x82 would otherwise become key 0xFF82.
  for (char c : cp437_from_utf8(utf8)) st().keys.push_back(static_cast<uint8_t>(c));
}
void push_chars(const std::string &utf8) {
  std::string_view rest = utf8;
  while (!rest.empty()) {
    char32_t cp = 0;
    int n = decode_utf8_char(rest, cp);
    // Skipping one byte keeps the loop moving past input that does not decode.
    if (n == 0) n = 1, cp = 0xFFFD;
    rest.remove_prefix(static_cast<std::size_t>(n));
    // "A" queues 0x41 alone; U+00E9 queues PAN_KEY_CHAR, with 0xE9 going to chars.
    if (cp < 0x80) {
      st().keys.push_back(static_cast<uint16_t>(cp));
    } else {
      st().keys.push_back(PAN_KEY_CHAR);
      st().chars.push_back(cp);
    }
  }
}
void push_mouse(mouse_report::kind kind, int row, int col, int button) {
  st().keys.push_back(key_mouse_event);
  st().mice.push_back(
      {kind, static_cast<uint8_t>(button), static_cast<int16_t>(row), static_cast<int16_t>(col)});
}

void push_resize(int rows, int cols) {
  st().keys.push_back(key_resize_event);
  st().sizes.emplace_back(rows, cols);
}

void push_paste(const std::string &utf8) {
  std::u32string text;
  for (std::string_view rest(utf8); !rest.empty();) {
    // A broken piece arrives as the replacement character, one per piece.
    char32_t cp = 0;
    std::size_t broken = 0;
    const int n = decode_utf8_char(rest, cp, &broken);
    text.push_back(n > 0 ? cp : U'\uFFFD');
    // A broken piece is skipped whole, by the length the decoder reports, where push_chars steps
    // one byte.
    rest.remove_prefix(n > 0 ? static_cast<std::size_t>(n) : broken);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      // CR LF counts as one line end, so "a\r\nb" queues three keys; "\n\r" gives two line ends.
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      st().keys.push_back(key_paste_line_end);
    } else {
      st().keys.push_back(pasted_key(text[i]));
    }
  }
}

std::size_t keys_left() { return st().keys.size(); }
// The payloads go with the keys, or leftovers would be paired with later events. Size, key_char
// and counters stay.
void clear_keys() {
  st().keys.clear();
  st().mice.clear();
  st().chars.clear();
  st().sizes.clear();
}
int bells() { return st().bells; }
void reset_bells() { st().bells = 0; }
int refreshes() { return st().refreshes; }
void reset_refreshes() { st().refreshes = 0; }
bool closed() { return st().closed; }
int releases() { return st().releases; }
void set_on_empty(void (*handler)()) { st().on_empty = handler; }
// This also drops the on_empty handler and the set size, so set them again afterwards.
void reset() { st() = state{}; }

}  // namespace mem
}  // namespace panel
