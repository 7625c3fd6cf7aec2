// Saving the edited panel from the save dialog: the name asked for and
// checked, the save made (save_tags.cpp, save_text.cpp, save_file.cpp), its
// failures shown in the dialog, and the reload that carries out a move or
// a resize.
#include "designer/save.h"

#include <cstdio>
#include <cstring>

#include "panel/cp437.h"

using namespace panel;

namespace designer {

using namespace saving;

namespace {

// The message line: UTF-8 like the names in it, cut at the field's 52 cells.
void show_message() {
  const utf8_text names;
  pan_put_field("msg", 1, state.save_message);
}

// Shows the save dialog with the current name and message.
name_edit show_dialog(bool with_msg) {
  pan_activate(save_dialog);
  if (with_msg) show_message();
  return begin_name_edit(state.panel_name);
}

// A name of blanks, or a directory with no file name after it, would write
// a hidden ".pan".
bool names_a_file(const char *name) {
  const char *slash = std::strrchr(name, '/');
  return (slash == nullptr ? name : slash + 1)[0] != '\0';
}

}  // namespace

void trim(char *text) { text[trimmed_length(text, std::strlen(text))] = '\0'; }

void save_panel(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t reload) {
  const std::string dropped = dropped_message(bottom - top + 1, right - left + 1);
  if (!dropped.empty())
    copy_bounded(state.save_message, sizeof state.save_message, dropped.c_str());
  name_edit typed = show_dialog(!dropped.empty());
  for (bool retry = false;; retry = true) {
    // Each try starts where the dialog starts, with what was typed.
    if (retry) typed = begin_name_edit(name_utf8(typed).c_str());
    if (!run_name_field(typed)) {
      pan_destroy();
      return;
    }
    copy_bounded(state.panel_name, sizeof state.panel_name, name_utf8(typed).c_str());
    trim(state.panel_name);
    std::snprintf(state.panel_file, sizeof state.panel_file, "%s.pan", state.panel_name);
    if (!names_a_file(state.panel_name)) {
      copy_bounded(state.save_message, sizeof state.save_message, "A panel file needs a name.");
      show_message();
      continue;
    }
    save_target target;
    if (!open_target(target)) {
      if (std::snprintf(state.save_message, sizeof state.save_message,
                        "Unable to open %s for output.", state.panel_file) < 0)
        state.save_message[0] = '\0';
      show_message();
      continue;
    }
    pan_destroy();

    copy_bounded(state.free_symbols, sizeof state.free_symbols, candidate_symbols);
    for (int f = 0; f < table_size(); ++f) {
      char name[sizeof field_entry::name];
      copy_bounded(name, sizeof name, table_entry(f).name);
      trim(name);
      set_entry_name(f, name);
      set_entry_grouped(f, 0);
      state.field_symbols[f] = 0;
    }
    leave_out_fields_beyond(written_part(top, left, bottom, right));
    if (const char *why = group_fields()) {
      copy_bounded(state.save_message, sizeof state.save_message, why);
      close_target(target);
    } else {
      build_definition(top, left, bottom, right);
      if (write_target(target)) {
        forget_dropped_checks(bottom - top + 1, right - left + 1);
        break;
      }
      if (std::snprintf(state.save_message, sizeof state.save_message, "Unable to write %s.",
                        state.panel_file) < 0)
        state.save_message[0] = '\0';
    }
    typed = show_dialog(true);
  }
  if (reload != 0) {
    pan_destroy();
    // What was just written, from memory: the same text the file holds, and
    // no name length limit of the file search in the way.
    pan_activate(definition.c_str());
    state.panel_background = static_cast<int16_t>(loaded_background());
    show_markers(true);
  }
}

}  // namespace designer
