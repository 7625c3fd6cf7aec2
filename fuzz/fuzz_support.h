// Shared by the fuzz targets: fatal library errors become an exception the
// target catches (an expected outcome for bad input), and the library is put
// back to its start state after every input.
#pragma once

#include <cstdint>
#include <vector>

#include "panel/internal.h"
#include "panel/mem_display.h"

namespace fuzz {

struct library_error {
  int number;
};

inline void throw_error(int number, int, const char *) { throw library_error{number}; }

// The queue ran dry: end whatever loop is reading with Esc, which every
// response list the targets install holds.
inline void push_esc() { panel::mem::push_keys({PAN_KEY_ESC}); }

inline void start() {
  static bool once = false;
  if (!once) {
    once = true;
    panel::mem::reset();
    pan_init();
    panel::error_hook = throw_error;
  }
  panel::mem::clear_keys();
  panel::mem::set_on_empty(push_esc);
  pan_resp_keys(nullptr);
}

// Removes every panel; safe after an error inside pan_activate at depth 1.
inline void finish() {
  while (panel::lib.depth > 0) pan_destroy();
  pan_resp_keys(nullptr);
  pan_idle_func(nullptr);
}

// Two bytes per key, high byte first.
inline std::vector<uint16_t> keys_from(const uint8_t *data, size_t size) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i + 1 < size; i += 2)
    keys.push_back(static_cast<uint16_t>(data[i] << 8 | data[i + 1]));
  return keys;
}

}  // namespace fuzz
