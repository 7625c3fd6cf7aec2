// Panels without a terminal: the run-time choice the terminal display
// honours when it opens, and the active panel written as text, ANSI or HTML.
#pragma once

#include <string>

#include "panel/display.h"

namespace panel {

// Whether pan_no_terminal asked for the display without a terminal.
bool no_terminal_chosen();

// display_open of the display without a terminal: always succeeds; colour
// unless NO_COLOR is set and not empty, as on a terminal.
bool open_without_terminal(display_caps &caps);

// A key was asked for with no terminal to read it from: waiting would never
// end, so it is fatal (error 1).
[[noreturn]] void no_terminal_key();

// The active panel's rectangle in PAN_RENDER_TEXT, _ANSI or _HTML, as UTF-8.
// The look follows lib.colour_adapter: the 16 PC colours, or the monochrome rules.
std::string render_panel(int format, const char *title);

}  // namespace panel
