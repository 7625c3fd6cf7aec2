// Internal entry to the terminal display for the library's own benchmark:
// opens the display on a given terminal device instead of /dev/tty.
#pragma once

#include "panel/display.h"

namespace panel {

// display_open on tty_path; the same checks and set-up.
bool display_open_on(const char *tty_path, display_caps &caps);

}  // namespace panel
