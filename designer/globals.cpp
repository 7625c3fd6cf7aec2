// The designer-wide globals: names and messages of the save, the drawing
// sets, the tag symbols, the response keys, and the editing cursor.
#include <string>

#include "designer/designer.h"
#include "panel/cp437.h"

namespace designer {

namespace {

// Order: horizontal, vertical, top-left, top tee, top-right, left tee,
// right tee, bottom-left, bottom tee, bottom-right, cross.
const std::string draw_text[4] = {
    panel::cp437_from_utf8("═║╔╦╗╠╣╚╩╝╬"),
    panel::cp437_from_utf8("─│┌┬┐├┤└┴┘┼"),
    panel::cp437_from_utf8("─║╓╥╖╟╢╙╨╜╫"),
    panel::cp437_from_utf8("═│╒╤╕╞╡╘╧╛╪"),
};

}  // namespace

char pan_fn[81] = "";
char pan_ext_fn[85] = "";
char msg[80] = "";
char ffields[panel::max_fields] = {};
char symbols[80] = "";

bool save_utf8 = false;
int16_t draw_curr = 0;
const char *draw_set[4] = {draw_text[0].c_str(), draw_text[1].c_str(), draw_text[2].c_str(),
                           draw_text[3].c_str()};
const char *all_symbols = "~!@#$%^&*()_+`{}[]|\\?/<>:;\"'";
// Esc cancels and Enter confirms in every dialog and in the try-out.
const uint16_t resp_keys[3] = {PAN_KEY_ESC, PAN_KEY_ENTER, 0};

int16_t edit_row = 0;
int16_t edit_col = 0;
bool edit_insert = false;

void refuse() { pan_sound(100, 0); }

}  // namespace designer
