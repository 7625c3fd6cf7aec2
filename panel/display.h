// The seam between the library and the outside world. Two implementations
// exist, chosen at link time: the terminal display (terminal*.cpp, on
// terminfo) for programs, which runs without a terminal when pan_no_terminal
// chose so (render.cpp), and the in-memory display for unit tests.
#pragma once

#include <cstdint>

namespace panel {

struct display_caps {
  bool colour;        // at least 8 colours and NO_COLOR unset or empty
  char failure[112];  // why display_open failed, for error 1's detail line
};

// A mouse report, at a cell of the screen (0-based; a wheel event may lie
// outside 80 x 25).
struct mouse_report {
  enum class kind : uint8_t { press, release, wheel_up, wheel_down } type;
  uint8_t button;  // 0 left, 1 middle, 2 right
  int16_t row, col;
  bool operator==(const mouse_report &) const = default;
};

// Takes the terminal; false when there is none usable (no terminal, smaller
// than 20 x 5, no cursor addressing), with the cause in caps.failure.
// Called once by pan_init.
bool display_open(display_caps &caps);

// Makes the terminal show video memory and lib.cursor, through the view
// (view.h) for the terminal's size. Cheap when nothing changed (nothing is
// written then); called when a public call that changes the screen returns
// and whenever the program is about to wait. Does nothing while the terminal
// is given back and no panel is active.
void display_refresh();

// Waits up to timeout_ms (0 polls, negative waits for ever) for a key;
// true when one is waiting.
bool display_key_ready(int timeout_ms);

// Reads one key as a BIOS key code, waiting for it. key_mouse_event (keys.h) says
// a mouse event came next: display_take_mouse gives it.
uint16_t display_read_key();

// The character of the PAN_KEY_CHAR key just read (a typed character other
// than ASCII, as the display gives it in UTF-8 text mode).
char32_t display_key_char();

// The mouse event behind the key_mouse_event just read; false when there is none.
bool display_take_mouse(mouse_report &report);

void display_bell();

// The terminal's size in cells as it is now; 25 x 80 where no terminal
// shows the panels.
void display_size(int &rows, int &cols);

// No panel is shown: the terminal goes back to its normal screen and modes,
// so what the program prints next lands there, until a panel is active
// again (the next refresh then takes it back and repaints). Meanwhile the
// bell rings there and a key is read with raw input for that read alone.
void display_release();

// Gives the terminal back as it was found. Idempotent, and safe to call from
// a signal handler's restore path.
void display_close();

// Whether the panel screen is on the terminal now: false before the first
// refresh takes it and while it is given back (the in-memory display always
// has its screen).
bool display_shown();

}  // namespace panel
