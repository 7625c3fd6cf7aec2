// Start-up of the designer: the library, its response keys, the desktop and
// the panel to edit over it, in the order the program needs them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "designer/designer.h"

namespace designer {

const char *read_command_line(int argc, char **argv, bool *is_option) {
  const char *first = nullptr;
  bool option = false;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    if (!options_end && std::strcmp(argv[i], "--") == 0) {
      options_end = true;
    } else if (!options_end && std::strcmp(argv[i], "--utf8") == 0) {
      state.save_utf8 = true;
    } else if (first == nullptr) {
      first = argv[i];
      option = !options_end && first[0] == '-';
    }
  }
  if (is_option != nullptr) *is_option = option;
  return first;
}

namespace {

// Whether a panel file of this name is there to be loaded, or something
// stands where the save would write it (which the load then reports).
bool panel_file_exists(const char *name) {
  if (std::FILE *f = pan_open(name)) {
    std::fclose(f);
    return true;
  }
  char file[sizeof state.panel_file];
  if (std::snprintf(file, sizeof file, "%s.pan", name) >= static_cast<int>(sizeof file))
    return true;
  struct stat st {};
  return lstat(file, &st) == 0 || errno != ENOENT;
}

bool ends_with_extension(const char *name) {
  const std::size_t n = std::strlen(name);
  return n > 4 && std::strcmp(name + n - 4, ".pan") == 0 && name[n - 5] != '/';
}

// A name beyond the designer's limit, refused on standard output.
bool name_too_long(const char *name) {
  if (name == nullptr || std::strlen(name) <= max_name_length) return false;
  std::fputs("Argument is longer than 80 characters.\n", stdout);
  return true;
}

}  // namespace

void open_desktop() {
  // Ctrl+C and Ctrl+\ would throw unsaved work away: they ask the quit
  // question, as Esc does, and cancel a dialog as Esc does there.
  panel::set_interrupt_key(PAN_KEY_ESC);
  pan_init();
  pan_resp_keys(dialog_keys);
  pan_activate(desktop);
}

int start_up(const char *name) {
  // Refused before the terminal is taken: the message stays on the normal
  // screen, and with no terminal at all it is still the one reported.
  if (name_too_long(name)) return 1;
  open_desktop();
  return open_panel(name);
}

int open_panel(const char *name) {
  if (name != nullptr) {
    if (name_too_long(name)) return 1;
    std::snprintf(state.panel_name, sizeof state.panel_name, "%s", name);
    // The file name as a shell completes it stands for the panel name.
    if (ends_with_extension(state.panel_name) && !panel_file_exists(state.panel_name))
      state.panel_name[std::strlen(state.panel_name) - 4] = '\0';
    if (panel_file_exists(state.panel_name)) {
      pan_activate(state.panel_name);
      // A panel read from UTF-8 is written back in UTF-8.
      if (panel::loaded_utf8()) state.save_utf8 = true;
    } else {
      pan_activate(blank_panel);  // a new panel, saved under the name given
    }
  } else {
    state.panel_name[0] = '\0';
    pan_activate(blank_panel);
  }
  begin_editing();
  return 0;
}

}  // namespace designer
