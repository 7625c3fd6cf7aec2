// vistrel's ready-made dialogs: a yes/no question, a message, a line of
// input or a password, a checklist and the pick list, each a framed box
// built as a panel, with dialog's statuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/box.h"
#include "viewer/options.h"

namespace vistrel {

// The statuses of the dialogs.
constexpr int status_accepted = 0;
constexpr int status_refused = 1;  // No, or Esc
constexpr int status_error = 255;

// The room the boxes of these settings get: the usual width, or --width.
box_room room_for(const settings &s);

// The attribute letters of the boxes: the text and frame, the focused
// button or the bar, and the input field.
struct box_look {
  int background;
  const char *letters;
  const char *focused;
  const char *field;
};
box_look current_look();

// Puts UTF-8 text into a field of the active panel.
void put_text(const char *field, int subscript, const std::string &utf8);

// Builds the box for the content, activates it and puts the title in; a
// masked input field shows a '*' for each character.
box_layout show_box(const box_content &content, const box_room &room, const std::string &title,
                    bool masked = false);

// How a dialog ended: its status, the text to print, or an error message
// (no program name) to report with status 255.
struct dialog_result {
  int status;
  std::string out;
  std::string error;
  bool shown = false;  // the box is on the screen
};

// A mistake in the settings of --yesno, --msgbox, --input or --password
// that any terminal would refuse (an --init wider than the widest field);
// empty for none. Needs no pan_init.
std::string box_mistake(const settings &s);

// Runs --yesno, --msgbox, --input or --password after pan_init, and leaves
// the box on the screen (none when the settings cannot be shown).
dialog_result run_box_dialog(const settings &s);

// The answer printed, or the error reported; the status. what names the
// answer in the message when it cannot be written.
int finish(const dialog_result &r, const char *what);

// The whole of a dialog, lists included: the box, the answer printed, the
// status.
int run_dialog(const settings &s);

}  // namespace vistrel
