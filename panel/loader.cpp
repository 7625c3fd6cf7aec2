// The panel definition format: finding and reading a definition (file or
// string), its header lines and tag table, and painting its body into video
// memory while the field table is built.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "panel/checks.h"
#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/unicode.h"

namespace panel {

namespace {

bool is_tag_punct(uint8_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool is_letter(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Header keywords are compared without regard to case, blank included.
bool starts_with_keyword(const char *line, const char *keyword) {
  for (; *keyword != '\0'; ++line, ++keyword)
    if (to_upper(*line) != to_upper(*keyword)) return false;
  return true;
}

// Decimal with an optional sign, up to the first non-digit; clamped, since
// any value that large is rejected by the range check anyway.
int read_number(const char *word) {
  bool negative = false;
  if (*word == '+' || *word == '-') negative = *word++ == '-';
  long value = 0;
  for (; is_digit(static_cast<uint8_t>(*word)); ++word) {
    value = value * 10 + (*word - '0');
    if (value > 100000) value = 100000;
  }
  return static_cast<int>(negative ? -value : value);
}

// A file descriptor, closed when it goes (an error thrown by a fuzzer's
// hook included).
class owned_fd {
 public:
  owned_fd() = default;
  explicit owned_fd(int fd) : fd_(fd) {}
  owned_fd(owned_fd &&other) noexcept : fd_(other.release()) {}
  owned_fd &operator=(owned_fd &&other) noexcept {
    reset(other.release());
    return *this;
  }
  ~owned_fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A panel file's text, read whole (the UTF-8 detection needs all of it), up
// to the 1Ah that ends a file in DOS text mode. size is what the file held
// when opened: read straight into the text, a file that has not changed
// since takes one read.
std::string read_panel_text(int fd, std::size_t size) {
  std::string text;
  try {
    // One byte more than the file held, so that a file grown since shows.
    text.resize(size + 1);
    std::size_t have = 0;
    for (;;) {
      if (have == text.size()) text.resize(text.size() * 2);
      const std::size_t asked = text.size() - have;
      const ssize_t n = read(fd, text.data() + have, asked);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the end, or an error: what was read is the text
      have += static_cast<std::size_t>(n);
      // A regular file reads short only at its end.
      if (have == size && static_cast<std::size_t>(n) < asked) break;
    }
    text.resize(have);
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  if (std::size_t end = text.find(static_cast<char>(dos_end_of_file)); end != std::string::npos)
    text.resize(end);
  return text;
}

// One line of a file's text as a DOS text-mode fgets with an 82-character
// buffer reads it: at most 81 characters including the line end, a CR
// before an LF dropped. Code page 437 text goes a run of bytes at a time (a
// line holds at most one CR LF, most no CR at all).
bool read_byte_line(std::string_view &rest, char *line) {
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(line_size - 1) && !rest.empty()) {
    const char *p = rest.data();
    const std::size_t room = std::min(static_cast<std::size_t>(line_size - 1) - n, rest.size());
    // The bytes before the first line end or CR within reach.
    const auto *lf = static_cast<const char *>(std::memchr(p, '\n', room));
    std::size_t run = lf != nullptr ? static_cast<std::size_t>(lf - p) : room;
    if (const auto *cr = static_cast<const char *>(std::memchr(p, '\r', run)); cr != nullptr)
      run = static_cast<std::size_t>(cr - p);
    std::memcpy(line + n, p, run);
    n += run;
    rest.remove_prefix(run);
    if (run == room) break;  // the line is full, or the text is read
    if (rest[0] == '\n' || (rest.size() > 1 && rest[1] == '\n')) {
      line[n++] = '\n';
      rest.remove_prefix(rest[0] == '\n' ? 1 : 2);
      break;
    }
    line[n++] = '\r';  // a CR of its own is a character
    rest.remove_prefix(1);
  }
  line[n] = 0;
  return n > 0;
}

// The same for a UTF-8 definition (prepared, so valid), a whole character
// at a time.
bool read_utf8_line(std::string_view &rest, char32_t *line) {
  const char *p = rest.data();
  const char *const end = p + rest.size();
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(line_size - 1) && p != end) {
    const auto b = static_cast<uint8_t>(*p);
    if (b >= 0x80) {
      char32_t cp = 0;
      int length = decode_utf8_char(std::string_view(p, static_cast<std::size_t>(end - p)), cp);
      if (length == 0) length = 1, cp = U'?';  // checked already; never met
      line[n++] = cp;
      p += length;
      continue;
    }
    if (b == '\r' && end - p > 1 && p[1] == '\n') {
      line[n++] = '\n';
      p += 2;
      break;
    }
    line[n++] = b;
    ++p;
    if (b == '\n') break;
  }
  rest = std::string_view(p, static_cast<std::size_t>(end - p));
  line[n] = 0;
  return n > 0;
}

// The next character of text that is valid UTF-8 (prepared already).
inline char32_t take_utf8_char(std::string_view &rest) {
  if (const auto b = static_cast<uint8_t>(rest[0]); b < 0x80) {
    rest.remove_prefix(1);
    return b;
  }
  char32_t cp = 0;
  int length = decode_utf8_char(rest, cp);
  if (length == 0) length = 1, cp = U'?';  // checked already; never met
  rest.remove_prefix(static_cast<std::size_t>(length));
  return cp;
}

// A line of a UTF-8 definition string as pan_gets cuts one: up to the line
// feed, at most 81 characters kept.
bool read_utf8_string_line(const char *&text, char32_t *line) {
  if (*text == '\0') return false;
  std::string_view rest = text;
  int n = 0;
  while (!rest.empty() && rest.front() != '\n') {
    const char32_t cp = take_utf8_char(rest);
    if (n < line_size - 1) line[n++] = cp;
  }
  line[n] = 0;
  text = rest.empty() ? rest.data() : rest.data() + 1;
  return true;
}

// The line for the header's rules, which are ASCII: each character as its
// code page 437 byte, one without as 0xFE, which no rule takes for anything.
void project_line(const char32_t *wide, char *line) {
  int i = 0;
  for (; wide[i] != 0; ++i) {
    const int b = wide[i] < 0x80 ? static_cast<int>(wide[i]) : unicode_to_cp437(wide[i]);
    line[i] = static_cast<char>(b > 0 ? b : 0xFE);
  }
  line[i] = '\0';
}

// Tabs to blanks on eight-column stops, columns counted in cells.
void expand_wide_tabs(char32_t *line) {
  if (std::u32string_view(line).find(U'\t') == std::u32string_view::npos) return;
  char32_t scratch[line_size];
  int out = 0, column = 0;
  for (const char32_t *p = line; *p != 0 && out < line_size - 1; ++p) {
    if (*p == '\t') {
      do scratch[out++] = ' ', ++column;
      while (column % 8 != 0 && out < line_size - 1);
    } else {
      scratch[out++] = *p;
      column += cells_of(*p);
    }
  }
  scratch[out] = 0;
  std::memcpy(line, scratch, (static_cast<std::size_t>(out) + 1) * sizeof(char32_t));
}

// Applies one attribute word to a tag row; error 5 on a bad letter or a
// group used twice.
void apply_letters(tag_entry &tag, char *word) {
  for (char *p = word; *p != '\0'; ++p) *p = to_upper(*p);
  enum {
    g_digit = 1,
    g_blink = 2,
    g_intensity = 4,
    g_protect = 8,
    g_rev = 16,
    g_dark = 32,
    g_under = 64,
    g_mask = 128
  };
  int used = 0;
  uint8_t attr = tag.attr;
  auto take = [&](int group) {
    if ((used & group) != 0) pan_error(err_bad_attr, 0, word);
    used |= group;
  };
  for (const char *p = word; *p != '\0'; ++p) {
    char c = *p;
    if (c >= '0' && c <= '7') {
      take(g_digit);
      if (lib.colour_adapter != 0) attr = static_cast<uint8_t>((attr & ~0x07) | (c - '0'));
    } else if (c == 'B') {
      take(g_blink);
      attr |= 0x80;
    } else if (c == 'H') {
      take(g_intensity);
      attr |= 0x08;
    } else if (c == 'L') {
      take(g_intensity);
      attr &= static_cast<uint8_t>(~0x08);
    } else if (c == 'P' || c == 'U') {
      take(g_protect);
      tag.protected_ = c == 'P' ? 1 : 0;
    } else if (c == 'R') {
      take(g_rev);
    } else if (c == 'D') {
      take(g_dark);
    } else if (c == 'M') {
      take(g_mask);  // drawn as '*'; the attribute stays
    } else if (c == '_') {
      take(g_under);
      if (lib.colour_adapter == 0) attr = static_cast<uint8_t>((attr & ~0x06) | 0x01);
    } else {
      pan_error(err_bad_attr, 0, word);
    }
  }
  if ((used & g_dark) != 0) {
    attr = static_cast<uint8_t>((attr & ~0x07) | ((attr >> 4) & 0x07));
  } else if ((used & g_rev) != 0) {
    attr = static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  }
  tag.attr = attr;
  copy_bounded(tag.attr_letters, sizeof tag.attr_letters, word);
}

// Checks a name word, upper-casing it as it goes; error 4 with the word as
// far as it got. Names hold at most 8 characters.
void check_name(char *word) {
  for (int i = 0; word[i] != '\0'; ++i) {
    char c = to_upper(word[i]);
    bool ok = i == 0 ? is_letter(static_cast<uint8_t>(c))
                     : is_letter(static_cast<uint8_t>(c)) || is_digit(static_cast<uint8_t>(c));
    if (!ok || i >= 8) pan_error(err_bad_name, 0, word);
    word[i] = c;
  }
}

// Marks the time a UTF-8 definition is read, for the error report.
struct utf8_reading {
  explicit utf8_reading(bool on) { lib.reading_utf8 = on; }
  ~utf8_reading() { lib.reading_utf8 = false; }
  utf8_reading(const utf8_reading &) = delete;
  utf8_reading &operator=(const utf8_reading &) = delete;
};

// What the search for a panel file found: the file and its path (which a
// loader error names), or, when a file of the name exists but cannot be
// read, why ("path: cause"); neither when there is none.
struct found_file {
  owned_fd file;
  std::size_t size = 0;  // when opened
  std::string path;
  std::string unreadable;
  bool ends_search() const { return file.get() >= 0 || !unreadable.empty(); }
};

// Opens path for reading when it is a regular file. Never blocks: a FIFO
// would wait for a writer that may never come, and is no panel anyway. A
// regular file that cannot be opened ends the search (unreadable says why)
// rather than letting another of the name be loaded.
found_file open_panel_file(const std::string &path) {
  found_file found;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int cause = errno;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::string why = std::strerror(cause);
      if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z')
        why[0] = static_cast<char>(why[0] - 'A' + 'a');
      found.unreadable = path + ": " + why;
    }
    return found;
  }
  owned_fd file(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return found;
  // O_NONBLOCK stays: it changes nothing for a regular file.
  found.path = path;
  found.size = static_cast<std::size_t>(st.st_size);
  found.file = std::move(file);
  return found;
}

// NAME.pan in the current directory, then along PANEL_PATH and PATH; a
// name with a directory part means that place only.
found_file find_panel_file(const char *name) {
  require(name, "pan_open: name");
  if (std::strlen(name) > 76) pan_error(err_name_too_long, 0, name);
  try {
    const std::string file = std::string(name) + ".pan";
    if (found_file f = open_panel_file(file); f.ends_search()) return f;
    if (std::strchr(name, '/') != nullptr) return {};
    // PANEL_PATH's directories come before PATH's.
    const char *panel_path = std::getenv("PANEL_PATH");
    const char *path = std::getenv("PATH");
    if (panel_path == nullptr && path == nullptr) return {};
    const std::string copy = std::string(panel_path != nullptr ? panel_path : "") + ":" +
                             (path != nullptr ? path : "");
    std::size_t start = 0;
    while (start <= copy.size()) {
      std::size_t end = copy.find(':', start);
      if (end == std::string::npos) end = copy.size();
      if (end > start) {
        if (found_file f = open_panel_file(copy.substr(start, end - start) + "/" + file);
            f.ends_search())
          return f;
      }
      start = end + 1;
    }
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  return {};
}

// Sets loading for one file's load and clears it on every way out, a
// fuzzer's thrown error included.
struct loading_scope {
  const std::string &path;
  explicit loading_scope(const std::string &file_path) : path(file_path) {
    if (path.empty()) return;
    lib.loading = {path.c_str(), 0, nullptr};
  }
  ~loading_scope() { lib.loading = {nullptr, 0, nullptr}; }
  loading_scope(const loading_scope &) = delete;
  loading_scope &operator=(const loading_scope &) = delete;
};

uint32_t last_panel_id = 0;

// A new field table's entries, before it grows.
constexpr int initial_fields = 32;

}  // namespace

void copy_bounded(char *dst, std::size_t size, const char *src) {
  std::size_t n = std::strlen(src);
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

uint8_t panel_attr(int background) {
  return static_cast<uint8_t>(background == 7 ? 0x70 : background * 16 + 7);
}

int next_token(const char *line, int pos, char *word) {
  while (line[pos] == ' ') ++pos;
  int n = 0;
  for (; line[pos] != '\0' && line[pos] != ' '; ++pos) {
    auto c = static_cast<uint8_t>(line[pos]);
    if (c < 0x20 || c == 0x7F) continue;
    if (n < line_size - 1) word[n++] = line[pos];
  }
  word[n] = '\0';
  return pos;
}

void expand_tabs(char *line) {
  if (std::strchr(line, '\t') == nullptr) return;
  char scratch[line_size];
  int out = 0;
  for (const char *p = line; *p != '\0' && out < line_size - 1; ++p) {
    if (*p == '\t') {
      do scratch[out++] = ' ';
      while (out % 8 != 0 && out < line_size - 1);
    } else {
      scratch[out++] = *p;
    }
  }
  scratch[out] = '\0';
  std::memcpy(line, scratch, static_cast<std::size_t>(out) + 1);
}

void parse_tag(const char *line, tag_entry *table, int background) {
  int row = 0;
  while (row < max_tags && table[row].symbol != 0) ++row;
  if (row == max_tags) pan_error(err_tag_table_full, 0, "");
  tag_entry &tag = table[row];

  char word[line_size];
  int pos = next_token(line, 4, word);
  if (!is_tag_punct(static_cast<uint8_t>(word[0]))) pan_error(err_bad_symbol, 0, word);
  tag.symbol = word[0];
  tag.protected_ = 0;
  tag.attr = static_cast<uint8_t>(background * 16 + 7);
  tag.names[0] = '\0';

  pos = next_token(line, pos, word);
  apply_letters(tag, word);

  std::size_t used = 0;
  for (;;) {
    pos = next_token(line, pos, word);
    if (word[0] == '\0') break;
    check_name(word);
    std::size_t n = std::strlen(word);
    if (used + n + 1 < sizeof tag.names) {
      tag.names[used++] = ' ';
      std::memcpy(tag.names + used, word, n + 1);
      used += n;
    }
  }
  if (row != max_tags - 1) table[row + 1].symbol = 0;
}

int find_tag(char ch, const tag_entry *table) {
  if (ch == 0) return -1;
  for (int i = 0; i < max_tags && table[i].symbol != 0; ++i)
    if (table[i].symbol == ch) return i;
  return -1;
}

void reserve_fields(int n) {
  const int capacity = lib.active.table != nullptr ? lib.active.capacity : 0;
  if (n <= capacity) return;
  // Doubling: most panels have a few fields, the limit is 500.
  int grown = capacity > 0 ? capacity : initial_fields;
  while (grown < n) grown *= 2;
  if (grown > max_fields) grown = max_fields;
  auto *table = static_cast<field_entry *>(
      std::realloc(lib.active.table, static_cast<std::size_t>(grown) * sizeof(field_entry)));
  if (table == nullptr) pan_error(err_memory, 0, "");
  std::memset(table + capacity, 0, static_cast<std::size_t>(grown - capacity) * sizeof(field_entry));
  lib.active.table = table;
  lib.active.capacity = static_cast<int16_t>(grown);
}

void add_field(tag_entry &tag, int row, int col) {
  if (lib.active.count == max_fields) pan_error(err_too_many_fields, 0, "");
  if (lib.active.count == lib.active.capacity) reserve_fields(lib.active.count + 1);
  field_entry &f = lib.active.table[lib.active.count];
  f.protected_ = tag.protected_;
  f.grouped = 0;
  f.row = static_cast<int16_t>(row);
  f.col = static_cast<int16_t>(col);
  copy_bounded(f.attr_letters, sizeof f.attr_letters, tag.attr_letters);
  f.name[0] = '\0';
  if (tag.names[0] != '\0') {
    const char *first = tag.names + 1;
    const char *end = std::strchr(first, ' ');
    std::size_t n = end != nullptr ? static_cast<std::size_t>(end - first) : std::strlen(first);
    if (n > 8) n = 8;
    std::memcpy(f.name, first, n);
    f.name[n] = '\0';
    // The last name is not used up: every further field of the tag takes it.
    if (end != nullptr) std::memmove(tag.names, end, std::strlen(end) + 1);
  }
  ++lib.active.count;
}

namespace {

// A new panel goes on top of the active one, or onto a cleared screen.
void enter_new_panel() {
  if (lib.depth > 0) {
    push_panel();
    ++lib.depth;
    // The frame owns the covered panel's table now; until the new one has its
    // own, a destroy after a failed load must not free the covered one's.
    lib.active.table = nullptr;
    lib.active.count = 0;
  } else {
    clear_screen();
    lib.depth = 1;
  }
  if (++last_panel_id == 0) ++last_panel_id;
  lib.active.id = last_panel_id;
}

// The lines of one definition, from a string or from its file; a file's
// lines are counted for the error messages.
struct definition_lines {
  const bool in_memory;
  const char *text;
  // Closed once its text is read, or on an error path.
  owned_fd file;
  std::size_t file_size = 0;
  std::string path;  // of the file, empty for a definition in memory
  // A file's text (a UTF-8 one prepared), or a UTF-8 string prepared.
  std::string held;
  std::string_view rest;  // what is left of a file's text to read
  bool first_read = true;
  bool line_ended = true;
  char line[line_size];
  // A UTF-8 definition's lines as characters; line is their projection.
  bool utf8 = false;
  char32_t wide_line[line_size];

  explicit definition_lines(const char *definition)
      : in_memory(std::strchr(definition, '\n') != nullptr), text(definition) {
    if (in_memory) return;
    found_file found = find_panel_file(definition);
    if (found.file.get() < 0)
      pan_error(err_not_found, 0, found.unreadable.empty() ? definition : found.unreadable.c_str());
    file = std::move(found.file);
    file_size = found.size;
    path = std::move(found.path);
  }

  // Reads a file whole and tells whether the definition is UTF-8, which is
  // prepared (marks composed) before anything is read; from then on it
  // reads line by line as code page 437 text would.
  bool convert() {
    if (!in_memory) {
      held = read_panel_text(file.get(), file_size);
      file.reset();
      utf8 = is_utf8_definition(held);
      if (utf8) held = prepare_utf8_definition(held);
      rest = held;
      return utf8;
    }
    if (!is_utf8_definition(text)) return false;
    held = prepare_utf8_definition(text);
    text = held.c_str();
    utf8 = true;
    return true;
  }

  bool next() {
    if (in_memory && utf8) {
      bool ok = read_utf8_string_line(text, wide_line);
      if (ok) project_line(wide_line, line);
      return ok;
    }
    if (in_memory) {
      bool ok = pan_gets(line, first_read ? text : nullptr) != nullptr;
      first_read = false;
      return ok;
    }
    const bool ok = utf8 ? read_utf8_line(rest, wide_line) : read_byte_line(rest, line);
    if (utf8 && ok) project_line(wide_line, line);
    if (lib.loading.path != nullptr) {
      // The file's own lines, as an editor numbers them, not the
      // 81-character pieces a longer one is read in.
      if (line_ended) ++lib.loading.line;
      line_ended = ok && std::strchr(line, '\n') != nullptr;
      lib.loading.text = ok ? line : nullptr;
    }
    return ok;
  }

  // The header lines may not be the last: a panel has a body.
  void next_or_empty() {
    if (!next()) pan_error(err_empty, 0, "");
  }
};

// "size top left bottom right": a panel must lie on the screen, as well as
// be at least 2 x 2. Without the line the panel is the whole screen.
void read_size(definition_lines &lines) {
  lib.active.area = {0, 0, static_cast<int16_t>(screen_rows - 1),
                     static_cast<int16_t>(screen_cols - 1)};
  if (!starts_with_keyword(lines.line, "size ")) return;
  char word[line_size];
  int at = 5;
  int v[4];
  for (int &x : v) {
    at = next_token(lines.line, at, word);
    x = read_number(word);
  }
  if (v[0] >= v[2] || v[1] >= v[3] || v[0] < 0 || v[1] < 0 || v[2] >= screen_rows ||
      v[3] >= screen_cols)
    pan_error(err_size, 0, lines.line);
  lib.active.area = {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]),
                     static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3])};
  lines.next_or_empty();
}

// "background n", read on a colour adapter only (the line is skipped on others).
int read_background(definition_lines &lines) {
  int background = 0;
  lib.loaded_background = 0;
  if (!starts_with_keyword(lines.line, "background ")) return background;
  char word[line_size];
  next_token(lines.line, 11, word);
  const bool digit = word[0] >= '0' && word[0] <= '7';
  if (digit) lib.loaded_background = static_cast<int16_t>(word[0] - '0');
  if (lib.colour_adapter != 0) {
    if (!digit) pan_error(err_background, 0, lines.line);
    background = word[0] - '0';
  }
  lines.next_or_empty();
  return background;
}

// A check or skip line, kept with its place until the body has given the
// fields it names.
struct pending_line {
  std::string text;  // as the definition's lines read (the report quotes it)
  std::string utf8;  // the same in UTF-8, which the rules are parsed from
  int line;
  bool is_check;
};

// "skip" alone, with no keys, is a skip line too: every response key checks.
bool is_skip_line(const char *line) {
  return starts_with_keyword(line, "skip") &&
         (line[4] == ' ' || line[4] == '\0' || line[4] == '\n');
}

// The check and skip lines after the tag lines; a line longer than 80
// characters is refused here, where its place is still the current one.
void read_check_lines(definition_lines &lines, std::vector<pending_line> &pending) {
  for (;;) {
    const bool check = starts_with_keyword(lines.line, "check ");
    if (!check && !is_skip_line(lines.line)) return;
    std::string text = lines.line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.size() > 80) pan_error(err_check_line_long, 0, text.c_str());
    std::string utf8;
    if (lines.utf8) {
      for (const char32_t *p = lines.wide_line; *p != 0 && *p != '\n'; ++p) append_utf8(utf8, *p);
    } else {
      utf8 = utf8_from_cp437(text);
    }
    pending.push_back({std::move(text), std::move(utf8), lib.loading.line, check});
    lines.next_or_empty();
  }
}

// The kept lines, each reported at its own place when it is wrong: a UTF-8
// definition's in its own characters (its projection lost those code page
// 437 lacks).
void apply_check_lines(const std::vector<pending_line> &pending) {
  const bool utf8 = lib.reading_utf8;
  lib.reading_utf8 = false;
  for (const pending_line &p : pending) {
    const char *shown = utf8 ? p.utf8.c_str() : p.text.c_str();
    if (lib.loading.path != nullptr) lib.loading = {lib.loading.path, p.line, shown};
    if (p.is_check)
      add_check_line(p.utf8, shown);
    else
      add_skip_line(shown);
  }
  lib.reading_utf8 = utf8;
}

// The header: size, what lies under the panel saved, background, the
// panel's rectangle filled, the tag lines, the check and skip lines. Leaves
// the first body line read; gives the panel's attribute.
uint8_t read_header(definition_lines &lines, tag_entry *tags, std::vector<pending_line> &pending) {
  tags[0].symbol = 0;
  read_size(lines);
  if (lib.depth > 1) save_under();
  const int background = read_background(lines);
  const uint8_t attr_of_panel = panel_attr(background);
  fill_window(lib.active.area.top, lib.active.area.left, lib.active.area.bottom,
              lib.active.area.right, attr_of_panel);
  while (starts_with_keyword(lines.line, "tag ")) {
    parse_tag(lines.line, tags, background);
    lines.next_or_empty();
  }
  read_check_lines(lines, pending);
  if (find_tag(lines.line[0], tags) < 0) pan_error(err_first_tag, 0, "");
  return attr_of_panel;
}

// The body of a UTF-8 definition: the same, with a wide character in two
// cells (dropped, as anything past the panel's edge, where one is left).
void paint_utf8_body(definition_lines &lines, tag_entry *tags, const int8_t *tag_of,
                     uint8_t attr_of_panel) {
  bool end_of_definition = false;
  uint8_t current = attr_of_panel;
  const int width = lib.active.area.right - lib.active.area.left + 1;
  for (int row = lib.active.area.top; row <= lib.active.area.bottom; ++row) {
    int j = 0;
    video_cell *cell = video_base + row * screen_cols + lib.active.area.left;
    if (!end_of_definition) {
      expand_wide_tabs(lines.wide_line);
      for (const char32_t *p = lines.wide_line; *p != 0 && *p != '\n' && j < width; ++p) {
        const char32_t ch = *p;
        const int t = ch < 0x80 ? tag_of[ch] : -1;
        if (t >= 0) {
          cell[j] = {0, attr_of_panel};
          add_field(tags[t], row, lib.active.area.left + j);
          current = tags[t].attr;
          ++j;
          continue;
        }
        if (cells_of(ch) == 2) {
          if (j + 1 >= width) break;
          cell[j++] = {ch, current};
          cell[j++] = {wide_tail, current};
          continue;
        }
        // Controls are kept as their code page 437 glyphs.
        cell[j++] = {ch < 0x20 || ch == 0x7F ? cp437_unicode[ch] : ch, current};
      }
    }
    for (; j < width; ++j) cell[j] = {U' ', current};
    if (!end_of_definition && !lines.next()) end_of_definition = true;
  }
}

// The body, one line per row of the panel, straight into video memory (it
// is most of the work of a panel); each tag symbol starts a field.
void paint_body(definition_lines &lines, tag_entry *tags, uint8_t attr_of_panel) {
  // The tag of each byte, looked up once rather than for every cell: the
  // first row of a symbol, as find_tag gives it.
  int8_t tag_of[256];
  std::memset(tag_of, -1, sizeof tag_of);
  int tag_count = 0;
  while (tag_count < max_tags && tags[tag_count].symbol != 0) ++tag_count;
  for (int t = tag_count - 1; t >= 0; --t)
    tag_of[static_cast<uint8_t>(tags[t].symbol)] = static_cast<int8_t>(t);

  if (lines.utf8) return paint_utf8_body(lines, tags, tag_of, attr_of_panel);
  char *line = lines.line;
  bool end_of_definition = false;
  uint8_t current = attr_of_panel;
  const int width = lib.active.area.right - lib.active.area.left + 1;
  for (int row = lib.active.area.top; row <= lib.active.area.bottom; ++row) {
    // The line's characters, then blanks in the attribute reached.
    video_cell *cell = video_base + row * screen_cols + lib.active.area.left;
    int n = 0;
    if (!end_of_definition) {
      expand_tabs(line);
      // A line ends at its terminator or line end, whichever comes first.
      std::size_t length = std::strlen(line);
      if (length > 0 && line[length - 1] == '\n') --length;
      const int end = length < static_cast<std::size_t>(width) ? static_cast<int>(length) : width;
      for (; n < end; ++n) {
        const auto ch = static_cast<uint8_t>(line[n]);
        const int t = tag_of[ch];
        if (t >= 0) {
          cell[n] = {0, attr_of_panel};
          add_field(tags[t], row, lib.active.area.left + n);
          current = tags[t].attr;
        } else {
          cell[n] = {cp437_code(ch), current};
        }
      }
    }
    for (int j = n; j < width; ++j) cell[j] = {U' ', current};
    if (!end_of_definition && !lines.next()) end_of_definition = true;
  }
}

}  // namespace

}  // namespace panel

using namespace panel;

extern "C" {

FILE *pan_open(const char *name) {
  found_file found = find_panel_file(name);
  if (found.file.get() < 0) return nullptr;
  FILE *f = fdopen(found.file.get(), "r");
  if (f != nullptr) found.file.release();
  return f;
}

char *pan_gets(char *buffer, const char *definition) {
  require(buffer, "pan_gets: buffer");
  if (definition != nullptr) lib.read_pos = definition;
  if (lib.read_pos == nullptr || *lib.read_pos == '\0') return nullptr;
  std::size_t len = std::strcspn(lib.read_pos, "\n");
  // A line holds at most 81 characters; the rest of a longer one is dropped.
  std::size_t n = len < line_size - 1 ? len : line_size - 1;
  std::memcpy(buffer, lib.read_pos, n);
  buffer[n] = '\0';
  lib.read_pos += len;
  if (*lib.read_pos == '\n') ++lib.read_pos;
  return buffer;
}

void pan_activate(const char *definition) {
  require(definition, "pan_activate: definition");
  // The display decides the look (colour or monochrome letters): nothing
  // can be painted by the right rules before it is known.
  if (!lib.started) pan_error(err_not_started, 0, "pan_activate");
  const shown_on_return on_return;
  enter_new_panel();

  definition_lines lines(definition);
  // Before the conversion, so that its error names the file and line too.
  loading_scope place(lines.path);
  const bool utf8 = lines.convert();
  lib.loaded_utf8 = utf8 ? 1 : 0;
  const utf8_reading reading(utf8);

  // A table of its own, grown as fields are found (most panels need few of
  // the 500 a table may hold).
  lib.active.table = nullptr;
  lib.active.count = 0;
  reserve_fields(initial_fields);

  lines.next_or_empty();
  tag_entry tags[max_tags];
  std::vector<pending_line> pending;
  const uint8_t attr_of_panel = read_header(lines, tags, pending);
  paint_body(lines, tags, attr_of_panel);
  apply_check_lines(pending);

  lib.read_pos = nullptr;
  set_cursor(-1, -1);
}

}  // extern "C"
