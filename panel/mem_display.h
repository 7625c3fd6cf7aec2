// The in-memory display for unit tests, benchmarks and fuzz targets: keys
// come from a queue, bells are counted, nothing is shown; callers read video
// memory back instead.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "panel/display.h"

namespace panel::mem {

// Whether display_open succeeds and reports colour; set before pan_init.
void set_available(bool available);
void set_colour(bool colour);
// The terminal size the display reports (25 x 80 unless set).
void set_size(int rows, int cols);

void push_keys(std::initializer_list<uint16_t> keys);
void push_keys(const std::vector<uint16_t> &keys);
// Each character of the UTF-8 text as its CP437 key code.
void push_text(const std::string &utf8);
// A mouse event, queued in order with the keys.
void push_mouse(mouse_report::kind kind, int row, int col, int button = 0);
inline void push_click(int row, int col) {
  push_mouse(mouse_report::kind::press, row, col);
  push_mouse(mouse_report::kind::release, row, col);
}
// Each character of the UTF-8 text as the terminal display gives it in
// UTF-8 text mode: ASCII as its key code, others as PAN_KEY_CHAR.
void push_chars(const std::string &utf8);
// A change of the terminal's size, queued in order with the keys: the size
// becomes rows x cols when it is read.
void push_resize(int rows, int cols);
// UTF-8 text as the terminal display gives a bracketed paste of it.
void push_paste(const std::string &utf8);
std::size_t keys_left();
void clear_keys();

int bells();
void reset_bells();
int refreshes();
void reset_refreshes();
bool closed();
int releases();

// Called (once per key read) while no key is queued; the default prints a
// message and aborts, since a unit test must never wait for a person.
void set_on_empty(void (*handler)());

// Resets the display's own state between tests.
void reset();

}  // namespace panel::mem
