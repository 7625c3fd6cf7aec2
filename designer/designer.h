// The designer tarvex: its state, built-in screens and operations. The
// edited panel is the library's active panel; its cells and field table are
// the document, reached through pan.h and the designer's own narrow header
// of the library, panel/table.h.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "panel/table.h"
#include "panel/text.h"

namespace designer {

// What the display draws on a start cell while the designer edits. The
// cell itself keeps character 0, so no typed character is taken for one.
constexpr uint8_t field_marker = panel::marker_glyph;

// A panel name on the command line holds 80 characters (longer ones are
// refused at start-up); the save dialog takes any name that makes a path
// with ".pan" after it.
constexpr int max_name_length = 80;
constexpr std::size_t max_saved_name = PATH_MAX - 5;


// Everything the designer remembers between keys, in one record so that a
// reset is one assignment (state = editor_state{}).
struct editor_state {
  char panel_name[max_saved_name + 1] = "";  // UTF-8, without extension
  char panel_file[PATH_MAX] = "";            // panel_name followed by ".pan": what a save writes
  char save_message[PATH_MAX + 48] = "";     // the save dialog's message line, UTF-8
  char field_symbols[panel::max_fields] = {};  // tag symbol a save gave each field
  char free_symbols[80] = "";                  // during a save: candidates not yet given out
  // Whether saves write UTF-8 with the mark instead of code page 437: set by
  // --utf8 and by loading a panel file that is UTF-8.
  bool save_utf8 = false;
  int16_t current_set = 0;  // the drawing set Shift+F1-F11 type from (drawing_sets)
  // The background colour the file gave or F4 chose last, kept for a
  // monochrome display, whose cells do not show it.
  int16_t panel_background = 0;
  // The editing cursor and the designer's own insert mode (not the input
  // engine's).
  int16_t edit_row = 0;
  int16_t edit_col = 0;
  bool edit_insert = false;
};
extern editor_state state;

// Drawing sets, 11 CP437 characters each: horizontal, vertical, top-left,
// top tee, top-right, left tee, right tee, bottom-left, bottom tee,
// bottom-right, cross. Shift+F(n+1) types position n of the current set,
// which only F10 in the help window changes.
extern const char *const drawing_sets[4];
extern const char *candidate_symbols;  // tag symbols a save may use, in the order given out
// Esc cancels and Enter confirms in every dialog and in the try-out.
extern const uint16_t dialog_keys[3];

// The built-in screens (screens.cpp), CP437 definitions for pan_activate,
// embedded from the .pan files of designer/.
extern const char *desktop;            // behind the edited panel: ruler, title, key summary
extern const char *blank_panel;        // the whole screen, one field: no panel named
extern const char *quit_dialog;        // Esc: the quit question
extern const char *help_window;        // F1: key summary and the drawing set
extern const char *field_dialog;       // F7: attributes and name of a field
extern const char *background_dialog;  // F4: background colour
extern const char *save_dialog;        // F3: the file name and a message line
extern const char *move_prompt;        // F2: while pointing at the new top-left corner
extern const char *size_prompt;        // F9: while pointing at the new bottom-right corner

// The panel's background colour: the top-left cell's on a colour display,
// panel_background on a monochrome one.
int background_colour();

// A built-in dialog's whole life over the edited panel: activated, filled
// (fill), then turn after turn a key is waited for (turn; pan_execute from
// the first field when empty) and read, with the dialog still standing,
// takes what it needs of its fields and says whether the key ends it (no
// read: every key does). The dialog is destroyed before the key that ended
// it is returned, so the edited panel is active again.
struct dialog_steps {
  std::function<void()> fill = nullptr;
  std::function<uint16_t()> turn = nullptr;
  std::function<bool(uint16_t key)> read = nullptr;
};
uint16_t run_dialog(const char *definition, const dialog_steps &steps);

// The refusal sound: a click.
void refuse();

// Draws the marker on the start cell of every field, or takes it away (the
// try-out shows the panel as its users see it). The cells are not touched.
void show_markers(bool on);
// Opens a blank at (row, col), moving the rest of its field region one cell
// on; the region's last character is dropped, nothing crosses a start cell.
void make_space(int16_t row, int16_t col);
// Removes the character at (row, col), pulling the rest of its field region
// one cell back; the region's last cell becomes a blank. Refused on a start
// cell.
void remove_space(int16_t row, int16_t col);
// Types ch at the editing cursor (insert mode honoured), or refuses it.
void type_at_cursor(uint8_t ch);

// Field commands, at the editing cursor. F6: a field starting at (row,
// col), refused on or right behind a start cell and with the table full.
void new_field(int16_t row, int16_t col);
// F8: deletes the field starting at (row, col), its text going to the field
// before in that field's colours; refused elsewhere and on the top-left cell.
void delete_field(int16_t row, int16_t col);
// F7: attribute and name dialog for the field (row, col) is in.
void edit_field(int16_t row, int16_t col);
// The designer's own dialogs use code page 437 text; one that takes any
// character (a rule, a file name) switches to UTF-8 while this is held.
struct utf8_text {
  utf8_text() { pan_text_encoding(PAN_TEXT_UTF8); }
  ~utf8_text() { pan_text_encoding(PAN_TEXT_CP437); }
  utf8_text(const utf8_text &) = delete;
  utf8_text &operator=(const utf8_text &) = delete;
};
// A field's text of the active panel, however long, in the text encoding
// in force.
std::string field_value(const char *name, int subscript);
// Yes/no fields of a dialog: 1 when the field begins with Y or y.
int get_switch(const char *name, int subscript);
// Writes Y (flag nonzero) or N into the field.
void put_switch(const char *name, int subscript, int flag);

// The save dialog's name field, edited in its cells, which scroll: the name
// as characters (bytes that are no UTF-8 kept as they came), the cursor
// and the first character shown.
struct name_edit {
  std::u32string text;
  std::size_t cursor = 0;
  std::size_t view = 0;
};
// The name to edit in the active save dialog: one that fits the field from
// its start, cursor there; a longer one with its end in view, cursor after it.
name_edit begin_name_edit(const char *utf8);
std::string name_utf8(const name_edit &e);
// Runs the dialog on its name field: true for Enter, false for Esc.
bool run_name_field(name_edit &e);

// Saving, background, move and resize.
// Removes trailing blanks and newlines in place.
void trim(char *text);
// The first symbol of `free_symbols` still free and in no cell of the panel,
// taken out of the pool; 0 when none is left.
char take_unique_symbol();
// Asks for the name and writes panel_name.pan from the screen and the field
// table, with the given size line; with reload, loads the file in place of
// the edited panel. Esc in the dialog writes nothing; a panel that cannot be
// written leaves its reason in the dialog and the old file as it was.
void save_panel(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t reload);
// F4: the background colour dialog; the panel is repainted in place.
void edit_background();
// F2 and F9: point at a new top-left or bottom-right corner, then save and
// reload under the new rectangle.
void move_panel();
void size_panel();

// The help window: key summary and the current drawing set; F10 there
// steps to the next set. The key that closes it is consumed.
void show_help();

// The command line: every --utf8 before a "--" sets save_utf8; the result is
// the first other argument (the panel name, or an option when it starts
// with '-' and stands before "--"; is_option says which), null when there
// is none. Later ones are ignored.
const char *read_command_line(int argc, char **argv, bool *is_option = nullptr);
// Start-up: library, response keys, desktop, then the panel named (nullptr:
// the default panel). A name whose file is nowhere to be found starts the
// blank panel under that name; "NAME.pan" names NAME. 0 when editing can
// begin; 1 when the name is too long, after the message on standard output.
int start_up(const char *name);
// Its two halves: the library, response keys and desktop; then the panel.
void open_desktop();
int open_panel(const char *name);
// Editing state for the panel just activated: cursor top-left, insert mode
// off, markers shown.
void begin_editing();
// One turn of the editing loop: cursor placed, one key read and acted on.
// False once the user has quit, the screen cleared.
bool edit_step();
// The editing loop; returns the exit status, 0, when the user quits.
int edit_loop();

}  // namespace designer
