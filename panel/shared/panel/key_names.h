// Key names as vistrel prints and reads them (Esc, F10, Shift+F1, 0x2E00),
// shared by the library's skip lines and the viewer's options and output.
// Header-only, beside the other helpers the programs share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "panel/pan.h"
#include "panel/text.h"

namespace panel {

struct key_name_entry {
  uint16_t key;
  const char *name;
};
// The keys with a name of their own; F1-F10 and Shift+F1-F10, whose scan
// codes follow one another, are spelled out by key_name_of.
inline constexpr key_name_entry key_names[] = {
    {PAN_KEY_ESC, "Esc"},
    {PAN_KEY_ENTER, "Enter"},
    {PAN_KEY_CTRL_ENTER, "Ctrl+Enter"},
    {PAN_KEY_TAB, "Tab"},
    {PAN_KEY_SHIFT_TAB, "Shift+Tab"},
    {PAN_KEY_F11, "F11"},
    {PAN_KEY_F12, "F12"},
    {PAN_KEY_SHIFT_F11, "Shift+F11"},
    {PAN_KEY_SHIFT_F12, "Shift+F12"},
    {PAN_KEY_PGUP, "PgUp"},
    {PAN_KEY_PGDN, "PgDn"},
    {PAN_KEY_UP, "Up"},
    {PAN_KEY_DOWN, "Down"},
    {PAN_KEY_LEFT, "Left"},
    {PAN_KEY_RIGHT, "Right"},
    {PAN_KEY_HOME, "Home"},
    {PAN_KEY_END, "End"},
    {PAN_KEY_INSERT, "Insert"},
    {PAN_KEY_DELETE, "Delete"},
    {PAN_KEY_CTRL_END, "Ctrl+End"},
    {PAN_KEY_BACKSPACE, "Backspace"},
};

// The key's name; any key without one as 0x and four hexadecimal digits.
inline std::string key_name_of(uint16_t key) {
  for (const auto &n : key_names)
    if (n.key == key) return n.name;
  char text[16];
  if (key >= PAN_KEY_F1 && key <= PAN_KEY_F10 && (key & 0xFF) == 0)
    std::snprintf(text, sizeof text, "F%d", ((key - PAN_KEY_F1) >> 8) + 1);
  else if (key >= PAN_KEY_SHIFT_F1 && key <= PAN_KEY_SHIFT_F10 && (key & 0xFF) == 0)
    std::snprintf(text, sizeof text, "Shift+F%d", ((key - PAN_KEY_SHIFT_F1) >> 8) + 1);
  else
    std::snprintf(text, sizeof text, "0x%04X", key);
  return text;
}

// The key a name stands for, in any case; -1 for a name that is none, and
// for 0x0000, which would end a response-key list.
inline int key_from_name(std::string_view name) {
  for (const auto &n : key_names)
    if (names_equal(name, n.name)) return n.key;
  for (int i = 1; i <= 10; ++i) {
    if (names_equal(name, "F" + std::to_string(i))) return PAN_KEY_F1 + (i - 1) * 0x100;
    if (names_equal(name, "Shift+F" + std::to_string(i))) return PAN_KEY_SHIFT_F1 + (i - 1) * 0x100;
  }
  if (name.size() != 6 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X')) return -1;
  int v = 0;
  for (char c : name.substr(2)) {
    const char u = to_upper(c);
    const int d = c >= '0' && c <= '9' ? c - '0' : u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v != 0 ? v : -1;
}

}  // namespace panel
