// The designer's state record, and its constant tables: the drawing sets,
// the tag symbols a save may use, the dialogs' response keys.
#include "designer/designer.h"

namespace designer {

editor_state state;

// Code page 437 bytes, constant so that nothing waits on start-up code.
const char *const drawing_sets[4] = {
    "\xCD\xBA\xC9\xCB\xBB\xCC\xB9\xC8\xCA\xBC\xCE",  // ═║╔╦╗╠╣╚╩╝╬ double
    "\xC4\xB3\xDA\xC2\xBF\xC3\xB4\xC0\xC1\xD9\xC5",  // ─│┌┬┐├┤└┴┘┼ single
    "\xC4\xBA\xD6\xD2\xB7\xC7\xB6\xD3\xD0\xBD\xD7",  // ─║╓╥╖╟╢╙╨╜╫ single across
    "\xCD\xB3\xD5\xD1\xB8\xC6\xB5\xD4\xCF\xBE\xD8",  // ═│╒╤╕╞╡╘╧╛╪ double across
};
const char *candidate_symbols = "~!@#$%^&*()_+`{}[]|\\?/<>:;\"'";
const uint16_t dialog_keys[3] = {PAN_KEY_ESC, PAN_KEY_ENTER, 0};

int background_colour() {
  if (pan_colour_display() != 0)
    return (panel::get_attr(panel::panel_area().top, panel::panel_area().left) >> 4) & 0x07;
  return state.panel_background;
}

void refuse() { pan_sound(panel::click_hertz, panel::click_hundredths); }

}  // namespace designer
