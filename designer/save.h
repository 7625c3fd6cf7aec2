// The pieces of a save, for the files that make it up: the save dialog
// (save.cpp), the grouping of fields into tag lines (save_tags.cpp), the
// text of the definition (save_text.cpp) and the durable file write
// (save_file.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "designer/designer.h"

namespace designer::saving {

// A definition line holds at most 80 characters before its line end.
constexpr std::size_t max_tag_line = 80;

// The tag list of one save: the records opened so far.
extern panel::tag_entry tag_list[panel::max_tags];
extern int tags_opened;
// Groups the fields into tag lines (the table's saver's marks and
// state.field_symbols say which field went where); the reason the panel
// cannot be written, or null.
const char *group_fields();

// The whole definition is built here before any file is touched, so that a
// panel that cannot be written (no symbol left, too many tag lines) leaves
// the old file as it was.
extern std::string definition;
// The rows and columns of the edited panel that a save under the given
// rectangle writes: as many as both have, from the top-left cell.
panel::rect written_part(int top, int left, int bottom, int right);
// Fields whose start cell lies outside the written part are left out of the
// tag lines (grouped already), so every field that remains keeps its own
// name and letters.
void leave_out_fields_beyond(const panel::rect &part);
// The definition of the panel under the given size line, built in memory:
// exactly what the new rectangle shows of it.
void build_definition(int top, int left, int bottom, int right);
// What the dialog says of the rules a save will not keep, or "".
std::string dropped_message(int height, int width);
// After a save, the rules it did not write are gone from the panel too.
void forget_dropped_checks(int height, int width);

// The file a save writes into: the temporary file beside the target, or,
// where none can be made there, the target has further hard links, or the
// temporary could not be given the target's owner and group, the target
// itself.
struct save_target {
  int fd = -1;
  bool in_place = false;
};

// Opens what the save will write into; false where the target cannot be
// written at all: not a plain file, not writable, or not there and not
// creatable.
bool open_target(save_target &t);
void close_target(save_target &t);
// Writes the built definition into the target and closes it; false on any
// failed write, sync or rename, the old file then as it was (a temporary,
// or in place where there was no room for the new text), or as far as the
// write got (in place, a device failing under it).
bool write_target(save_target &t);

}  // namespace designer::saving
