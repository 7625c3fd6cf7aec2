// Saving the edited panel as a definition file: the save dialog, the tag
// symbols and the grouping of fields into tag lines, the body written from
// the screen, and the reload that carries out a move or a resize.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "designer/designer.h"

using namespace panel;

namespace designer {

FILE *panel_file = nullptr;

namespace {

// A definition line holds at most 80 characters before its line end.
constexpr std::size_t max_tag_line = 80;

// The tag list of one save: the records opened so far, and one more whose
// symbol is already drawn.
tag_entry tag_list[max_tags + 1];
int tags_opened = 0;

// The file being written is a temporary beside the target, renamed over it
// once complete, so a failed save leaves the old file as it was. Its name
// is kept here so that a fatal error can remove it first.
char temp_path[sizeof pan_ext_fn + 8] = "";
mode_t target_mode = 0;

void remove_temp() {
  if (panel_file != nullptr) {
    std::fclose(panel_file);
    panel_file = nullptr;
  }
  if (temp_path[0] != '\0') {
    unlink(temp_path);
    temp_path[0] = '\0';
  }
}

// Opens the temporary file for pan_ext_fn into panel_file. False where the
// target could not be opened for output: not writable, not a plain file, or
// a directory the temporary cannot be made in.
bool open_target() {
  // A control character typed into the name (Ctrl+J, say) would make the
  // reload after a move take the name for a whole definition.
  for (const char *p = pan_fn; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
  // Nonblocking, so that a FIFO of that name cannot hang the designer.
  const int probe = open(pan_ext_fn, O_WRONLY | O_NONBLOCK);
  if (probe >= 0) {
    struct stat st {};
    const bool plain = fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
    close(probe);
    if (!plain) return false;
    target_mode = st.st_mode & 07777;
  } else {
    if (errno != ENOENT) return false;
    const mode_t mask = umask(0);
    umask(mask);
    target_mode = 0666 & ~mask;
  }
  if (std::snprintf(temp_path, sizeof temp_path, "%s.XXXXXX", pan_ext_fn) >=
      static_cast<int>(sizeof temp_path))
    return false;
  const int fd = mkstemp(temp_path);
  if (fd < 0) {
    temp_path[0] = '\0';
    return false;
  }
  panel_file = fdopen(fd, "w");
  if (panel_file == nullptr) {
    const bool no_memory = errno == ENOMEM;
    close(fd);
    remove_temp();
    if (no_memory) pan_error(err_memory, 0, "");
    return false;
  }
  return true;
}

// Opening a tag for field f: the drawn record takes the field's letters and
// the given names, and the symbol of the record after it is drawn at once.
// False when the record would be a 26th tag line.
bool open_tag(int f, const char *names) {
  if (tags_opened == max_tags) return false;
  tag_entry &t = tag_list[tags_opened];
  copy_bounded(t.attr_letters, sizeof t.attr_letters, field_table[f].attr_letters);
  copy_bounded(t.names, sizeof t.names, names);
  field_table[f].marked = 1;
  ffields[f] = t.symbol;
  ++tags_opened;
  tag_list[tags_opened].symbol = get_unique_sym();
  return true;
}

std::size_t tag_line_length(const tag_entry &t) {
  return 7 + std::strlen(t.attr_letters) + std::strlen(t.names);
}

// The three grouping passes; false when the panel needs more tag lines than
// a definition may hold.
bool group_fields() {
  tags_opened = 0;
  tag_list[0].symbol = get_unique_sym();

  // Names that several fields share: one tag line carries the name once.
  for (int i = 0; i + 1 < field_count; ++i) {
    field_entry &fi = field_table[i];
    if (fi.name[0] == '\0' || fi.marked != 0) continue;
    bool shared = false;
    for (int j = i + 1; j < field_count; ++j) {
      if (std::strcmp(fi.name, field_table[j].name) != 0) continue;
      field_table[j].marked = 1;
      ffields[j] = tag_list[tags_opened].symbol;
      shared = true;
    }
    if (shared && !open_tag(i, fi.name)) return false;
  }

  // Unnamed fields: one line per set of letters.
  int first = tags_opened;
  for (int f = 0; f < field_count; ++f) {
    field_entry &fe = field_table[f];
    if (fe.name[0] != '\0' || fe.marked != 0) continue;
    int r = first;
    while (r < tags_opened && std::strcmp(tag_list[r].attr_letters, fe.attr_letters) != 0) ++r;
    if (r < tags_opened) {
      fe.marked = 1;
      ffields[f] = tag_list[r].symbol;
    } else if (!open_tag(f, "")) {
      return false;
    }
  }

  // The rest: names in reading order, as the loader hands them out. A line
  // that would grow past its 80 characters goes on in another record.
  first = tags_opened;
  for (int f = 0; f < field_count; ++f) {
    field_entry &fe = field_table[f];
    if (fe.marked != 0) continue;
    const std::size_t n = std::strlen(fe.name);
    int r = first;
    while (r < tags_opened && (std::strcmp(tag_list[r].attr_letters, fe.attr_letters) != 0 ||
                               tag_line_length(tag_list[r]) + 1 + n > max_tag_line))
      ++r;
    if (r < tags_opened) {
      fe.marked = 1;
      ffields[f] = tag_list[r].symbol;
      std::strcat(tag_list[r].names, " ");
      std::strcat(tag_list[r].names, fe.name);
    } else if (!open_tag(f, fe.name)) {
      return false;
    }
  }
  return true;
}

// Writes the definition into panel_file, then closes it; false on any
// failed write, flush or close.
bool write_definition(int top, int left, int bottom, int right) {
  bool ok = std::fprintf(panel_file, "size %d %d %d %d\n", top, left, bottom, right) > 0;
  ok = ok &&
       std::fprintf(panel_file, "background %d\n", (get_attr(top_row, left_col) & 0x70) >> 4) > 0;
  for (int t = 0; ok && t < tags_opened; ++t)
    ok = std::fprintf(panel_file, "tag %c %s %s\n", tag_list[t].symbol, tag_list[t].attr_letters,
                      tag_list[t].names) > 0;
  for (int row = top_row; ok && row <= bottom_row; ++row) {
    for (int col = left_col; ok && col <= right_col; ++col) {
      uint8_t ch = get_char(row, col);
      // One column on, field_at names the field that starts here.
      if (ch == field_marker) ch = static_cast<uint8_t>(ffields[field_at(row, col + 1)]);
      // A line feed typed as text would end the row early and shift every
      // row after it; the format cannot carry one, a blank keeps the layout.
      if (ch == '\n') ch = ' ';
      ok = std::fputc(ch, panel_file) != EOF;
    }
    ok = ok && std::fputc('\n', panel_file) != EOF;
  }
  ok = ok && std::fflush(panel_file) == 0;
  ok = ok && fchmod(fileno(panel_file), target_mode) == 0;
  ok = ok && fsync(fileno(panel_file)) == 0;
  const bool closed = std::fclose(panel_file) == 0;
  panel_file = nullptr;
  return ok && closed;
}

// Shows the save dialog with the current name and message.
void show_dialog(bool with_msg) {
  pan_activate(p_save);
  pan_put_field("name", 1, pan_fn);
  if (with_msg) pan_put_field("msg", 1, msg);
}

}  // namespace

void trim(char *text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\n')) --n;
  text[n] = '\0';
}

char get_unique_sym() {
  for (char *s = symbols; *s != '\0'; ++s) {
    if (*s == ' ') continue;
    bool used = false;
    for (int row = top_row; !used && row <= bottom_row; ++row)
      for (int col = left_col; !used && col <= right_col; ++col)
        used = get_char(row, col) == static_cast<uint8_t>(*s);
    if (used) continue;
    const char sym = *s;
    *s = ' ';
    return sym;
  }
  // The save cannot finish: the old file must stay as it was.
  remove_temp();
  pan_error(err_abort, 598, "Unable to find a unique tag symbol.");
}

void save_panel(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t reload) {
  show_dialog(false);
  for (;;) {
    if (pan_execute("", 1, 0) == PAN_KEY_ESC) {
      pan_destroy();
      return;
    }
    // The name field has 39 cells; the buffer holds any field of a row.
    char typed[line_size];
    pan_get_field("name", 1, typed);
    copy_bounded(pan_fn, sizeof pan_fn, typed);
    trim(pan_fn);
    std::snprintf(pan_ext_fn, sizeof pan_ext_fn, "%s.pan", pan_fn);
    if (!open_target()) {
      // Longer than the field's 52 cells, it shows cut there.
      if (std::snprintf(msg, sizeof msg, "Unable to open %s for output.", pan_ext_fn) < 0)
        msg[0] = '\0';
      pan_put_field("msg", 1, msg);
      continue;
    }
    pan_destroy();

    copy_bounded(symbols, sizeof symbols, all_symbols);
    for (int f = 0; f < field_count; ++f) {
      trim(field_table[f].name);
      field_table[f].marked = 0;
      ffields[f] = 0;
    }
    bool written = false;
    if (!group_fields()) {
      copy_bounded(msg, sizeof msg, "Too many tag lines: more than 25 would be needed.");
    } else if (!write_definition(top, left, bottom, right) ||
               std::rename(temp_path, pan_ext_fn) != 0) {
      if (std::snprintf(msg, sizeof msg, "Unable to write %s.", pan_ext_fn) < 0) msg[0] = '\0';
    } else {
      temp_path[0] = '\0';
      written = true;
    }
    if (written) break;
    remove_temp();
    show_dialog(true);
  }
  if (reload != 0) {
    pan_destroy();
    pan_activate(pan_fn);
    field_mark(field_marker);
  }
}

}  // namespace designer
