// Start-up of the designer: the library, its response keys, the desktop and
// the panel to edit over it, in the order the program needs them.
#include <cstdio>
#include <cstring>

#include "designer/designer.h"

namespace designer {

const char *read_command_line(int argc, char **argv) {
  const char *first = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0)
      save_utf8 = true;
    else if (first == nullptr)
      first = argv[i];
  }
  return first;
}

int start_up(const char *name) {
  // Ctrl+C and Ctrl+\ would throw unsaved work away: they ask the quit
  // question, as Esc does, and cancel a dialog as Esc does there.
  panel::lib.interrupt_key = PAN_KEY_ESC;
  pan_init();
  pan_resp_keys(dialog_keys);
  pan_activate(desktop);
  if (name != nullptr) {
    if (std::strlen(name) > max_name_length) {
      // Left in the stream's buffer: it reaches the terminal after the
      // library has given the screen back at exit.
      std::fputs("Argument is longer then 80 characters.", stdout);
      return 1;
    }
    std::snprintf(panel_name, sizeof panel_name, "%s", name);
    pan_activate(panel_name);
    // A panel read from UTF-8 is written back in UTF-8.
    if (panel::lib.loaded_utf8 != 0) save_utf8 = true;
  } else {
    panel_name[0] = '\0';
    pan_activate(blank_panel);
  }
  begin_editing();
  return 0;
}

}  // namespace designer
