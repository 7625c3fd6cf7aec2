// Saving the edited panel as a definition file: the save dialog, the tag
// symbols and the grouping of fields into tag lines, the body written from
// the screen, and the reload that carries out a move or a resize.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "panel/cp437.h"

#include "designer/designer.h"
#include "panel/cp437.h"
#include "panel/checks.h"
#include "panel/posix_io.h"

using namespace panel;

namespace designer {

namespace {

// A definition line holds at most 80 characters before its line end.
constexpr std::size_t max_tag_line = 80;

// The tag list of one save: the records opened so far.
tag_entry tag_list[max_tags];
int tags_opened = 0;

// The whole definition is built here before any file is touched, so that a
// panel that cannot be written (no symbol left, too many tag lines) leaves
// the old file as it was.
std::string definition;

// The file written: state.panel_file with its symbolic links followed, so a save
// through a link reaches the linked file and leaves the link in place.
char write_path[PATH_MAX] = "";
mode_t target_mode = 0;

// Normally the definition goes into a temporary file beside the target,
// renamed over it once complete. Its name is kept where a signal handler
// may read it: a save killed half-way removes it on the way out.
char temp_path[PATH_MAX + 8] = "";
volatile sig_atomic_t temp_live = 0;

constexpr int guarded_signals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT,
                                   SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction previous_actions[sizeof guarded_signals / sizeof guarded_signals[0]];

// Removes the temporary file, then hands the signal on to whoever had it
// before (the library restores the terminal and re-raises); a default
// action is re-raised here.
void on_guarded_signal(int sig, siginfo_t *info, void *context) {
  if (temp_live != 0) unlink(temp_path);
  temp_live = 0;
  for (std::size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i) {
    if (guarded_signals[i] != sig) continue;
    const struct sigaction &prev = previous_actions[i];
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
      prev.sa_sigaction(sig, info, context);
      return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(sig);
      return;
    }
  }
  raise_with_default_action(sig);
}

// Installed at the first save, after the library has put in its own
// handlers, which are then chained to. A signal the program ignores stays
// ignored.
void guard_temp_file() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (std::size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i) {
    struct sigaction &prev = previous_actions[i];
    if (sigaction(guarded_signals[i], nullptr, &prev) != 0) continue;
    if ((prev.sa_flags & SA_SIGINFO) == 0 && prev.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_sigaction = on_guarded_signal;
    sa.sa_flags = SA_SIGINFO;
    sigfillset(&sa.sa_mask);
    sigaction(guarded_signals[i], &sa, nullptr);
  }
}

void remove_temp() {
  if (temp_live != 0) unlink(temp_path);
  temp_live = 0;
}

// Follows the symbolic links of name into out; false on a loop or a name
// too long.
bool follow_links(const char *name, char *out, std::size_t size) {
  if (std::snprintf(out, size, "%s", name) >= static_cast<int>(size)) return false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      if (std::snprintf(out, size, "%s", link) >= static_cast<int>(size)) return false;
      continue;
    }
    // A relative link is relative to the directory that holds it.
    const char *slash = std::strrchr(out, '/');
    const std::size_t dir = slash == nullptr ? 0 : static_cast<std::size_t>(slash - out) + 1;
    if (dir + static_cast<std::size_t>(n) >= size) return false;
    std::memmove(out + dir, link, static_cast<std::size_t>(n) + 1);
  }
  return false;
}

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
bool open_target(save_target &t) {
  // A control character typed into the name (Ctrl+J, say) would make the
  // reload after a move take the name for a whole definition.
  for (const char *p = state.panel_name; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
  if (!follow_links(state.panel_file, write_path, sizeof write_path)) return false;
  // Nonblocking, so that a FIFO of that name cannot hang the designer.
  const int existing = open(write_path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (existing >= 0) {
    if (fstat(existing, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(existing);
      return false;
    }
    target_mode = st.st_mode & 07777;
  } else {
    if (errno != ENOENT) return false;
    const mode_t mask = umask(0);
    umask(mask);
    target_mode = 0666 & ~mask;
  }

  // Other names of a hard-linked file must see the new text too.
  if (existing < 0 || st.st_nlink == 1) {
    guard_temp_file();
    int fd = -1;
    if (std::snprintf(temp_path, sizeof temp_path, "%s.XXXXXX", write_path) <
        static_cast<int>(sizeof temp_path)) {
      // A signal between the file's creation and temp_live would leave it
      // behind: the guarded signals wait until the handler knows of it.
      sigset_t hold, old;
      sigemptyset(&hold);
      for (int sig : guarded_signals) sigaddset(&hold, sig);
      sigprocmask(SIG_BLOCK, &hold, &old);
      fd = mkstemp(temp_path);
      if (fd >= 0) temp_live = 1;
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    struct stat made {};
    // The renamed file must keep the old one's owner and group.
    const bool owner_kept =
        fd >= 0 &&
        (existing < 0 ||
         (fstat(fd, &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid) ||
         fchown(fd, st.st_uid, st.st_gid) == 0);
    if (owner_kept) {
      if (existing >= 0) close(existing);
      t.fd = fd;
      t.in_place = false;
      return true;
    }
    if (fd >= 0) close(fd);
    remove_temp();
  }
  if (existing < 0) return false;
  fcntl(existing, F_SETFL, fcntl(existing, F_GETFL) & ~O_NONBLOCK);
  t.fd = existing;
  t.in_place = true;
  return true;
}

void close_target(save_target &t) {
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
  remove_temp();
}

// Makes a rename durable: the directory entry is synced as well.
void sync_directory(const char *path) {
  char dir[PATH_MAX];
  const char *slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(dir, ".");
  } else {
    const std::size_t n = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(dir, path, n);
    dir[n] = '\0';
  }
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes the built definition into the target and closes it; false on any
// failed write, sync or rename, the old file then as it was (a temporary,
// or in place where there was no room for the new text), or as far as the
// write got (in place, a device failing under it).
bool write_target(save_target &t) {
  const int fd = t.fd;
  t.fd = -1;
  if (t.in_place) {
    // Termination signals wait until the file is whole again; SIGKILL and
    // a crash cannot be held off.
    sigset_t hold, old;
    sigemptyset(&hold);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&hold, sig);
    sigprocmask(SIG_BLOCK, &hold, &old);
    // Room for the whole new text first: a disk that fills up half-way
    // through the write would leave the old text overwritten and the new
    // one cut. Reserving never changes the bytes already there.
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && posix_fallocate(fd, 0, static_cast<off_t>(definition.size())) != 0) {
      ftruncate(fd, st.st_size);  // a reservation that failed part-way may have grown it
      ok = false;
    }
    ok = ok && write_all(fd, definition.data(), definition.size());
    ok = ok && ftruncate(fd, static_cast<off_t>(definition.size())) == 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return ok;
  }
  bool ok = write_all(fd, definition.data(), definition.size());
  ok = ok && fchmod(fd, target_mode) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp_path, write_path) == 0;
  if (!ok) {
    remove_temp();
    return false;
  }
  temp_live = 0;
  sync_directory(write_path);
  return true;
}

// Opening a tag for field f: a new record, with a symbol drawn for it now,
// takes the field's letters and the given names. The reason it cannot be
// opened, or null.
const char *open_tag(int f, const char *names) {
  if (tags_opened == max_tags) return "Too many tag lines: more than 25 would be needed.";
  const char symbol = take_unique_symbol();
  if (symbol == '\0') return "Unable to find a unique tag symbol.";
  tag_entry &t = tag_list[tags_opened];
  t.symbol = symbol;
  copy_bounded(t.attr_letters, sizeof t.attr_letters, table_entry(f).attr_letters);
  copy_bounded(t.names, sizeof t.names, names);
  set_entry_marked(f, 1);
  state.field_symbols[f] = symbol;
  ++tags_opened;
  return nullptr;
}

std::size_t tag_line_length(const tag_entry &t) {
  return 7 + std::strlen(t.attr_letters) + std::strlen(t.names);
}

bool same_letters(const field_entry &a, const field_entry &b) {
  return std::strcmp(a.attr_letters, b.attr_letters) == 0;
}

// The three grouping passes; the reason the panel cannot be written, or
// null.
const char *group_fields() {
  tags_opened = 0;

  // A name that several fields of the same letters share: one tag line
  // carries it once. Fields of that name with other letters get lines of
  // their own; the loader counts subscripts across tags, so they stay.
  for (int i = 0; i + 1 < table_size(); ++i) {
    const field_entry &fi = table_entry(i);
    if (fi.name[0] == '\0' || fi.marked != 0) continue;
    bool shared = false;
    for (int j = i + 1; !shared && j < table_size(); ++j)
      shared = table_entry(j).marked == 0 && std::strcmp(fi.name, table_entry(j).name) == 0 &&
               same_letters(fi, table_entry(j));
    if (!shared) continue;
    if (const char *why = open_tag(i, fi.name)) return why;
    for (int j = i + 1; j < table_size(); ++j) {
      const field_entry &fj = table_entry(j);
      if (fj.marked != 0 || std::strcmp(fi.name, fj.name) != 0 || !same_letters(fi, fj)) continue;
      set_entry_marked(j, 1);
      state.field_symbols[j] = state.field_symbols[i];
    }
  }

  // Unnamed fields: one line per set of letters.
  int first = tags_opened;
  for (int f = 0; f < table_size(); ++f) {
    const field_entry &fe = table_entry(f);
    if (fe.name[0] != '\0' || fe.marked != 0) continue;
    int r = first;
    while (r < tags_opened && std::strcmp(tag_list[r].attr_letters, fe.attr_letters) != 0) ++r;
    if (r < tags_opened) {
      set_entry_marked(f, 1);
      state.field_symbols[f] = tag_list[r].symbol;
    } else if (const char *why = open_tag(f, "")) {
      return why;
    }
  }

  // The rest: names in reading order, as the loader hands them out. A line
  // that would grow past its 80 characters goes on in another record.
  first = tags_opened;
  for (int f = 0; f < table_size(); ++f) {
    const field_entry &fe = table_entry(f);
    if (fe.marked != 0) continue;
    const std::size_t n = std::strlen(fe.name);
    int r = first;
    while (r < tags_opened && (std::strcmp(tag_list[r].attr_letters, fe.attr_letters) != 0 ||
                               tag_line_length(tag_list[r]) + 1 + n > max_tag_line))
      ++r;
    if (r < tags_opened) {
      set_entry_marked(f, 1);
      state.field_symbols[f] = tag_list[r].symbol;
      std::strcat(tag_list[r].names, " ");
      std::strcat(tag_list[r].names, fe.name);
    } else if (const char *why = open_tag(f, fe.name)) {
      return why;
    }
  }
  return nullptr;
}

// The check and skip lines a save writes for a panel of height x width (the
// tag lines grouped, or not yet: then only the count is right), and the
// rules it cannot keep: a field cut off by a resize or left unnamed has no
// name to be checked by, and a line past 80 characters would not load.
struct kept_checks {
  std::vector<std::string> lines;
  int dropped = 0;
};

std::size_t utf8_chars(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Whether UTF-8 text has a code page 437 form throughout.
bool fits_cp437(std::string_view s) {
  while (!s.empty()) {
    char32_t cp = 0;
    const int n = decode_utf8_char(s, cp);
    if (n == 0 || (cp >= 0x80 && unicode_to_cp437(cp) < 0)) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

kept_checks check_lines(int height, int width, bool grouped) {
  kept_checks out;
  const panel_checks *c = lib.active.checks;
  if (c == nullptr) return out;
  const rect &a = lib.active.area;
  auto inside = [&](int k) {
    return k >= 0 && k < table_size() && table_entry(k).row - a.top < height &&
           table_entry(k).col - a.left < width;
  };
  // The names the loader will give the fields it reads back: with the tag
  // lines made, each tag's names handed out in order to its fields inside
  // the rectangle, the last one repeated.
  std::vector<std::string> names(static_cast<std::size_t>(table_size()));
  for (int k = 0; k < table_size(); ++k) names[static_cast<std::size_t>(k)] = table_entry(k).name;
  if (grouped) {
    for (int t = 0; t < tags_opened; ++t) {
      std::vector<std::string> given;
      std::string_view rest = tag_list[t].names;
      while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const std::size_t n = std::min(rest.find(' '), rest.size());
        if (n > 0) given.emplace_back(rest.substr(0, n));
        rest.remove_prefix(n);
      }
      std::size_t used = 0;
      for (int k = 0; k < table_size(); ++k) {
        if (state.field_symbols[k] != tag_list[t].symbol || !inside(k)) continue;
        names[static_cast<std::size_t>(k)] =
            given.empty() ? "" : given[std::min(used++, given.size() - 1)];
      }
    }
  }
  // As the loader stores them.
  for (std::string &n : names)
    for (char &ch : n) ch = to_upper(ch);
  auto kept = [&](int k) { return inside(k) && !names[static_cast<std::size_t>(k)].empty(); };
  // NAME_n counts the fields of the name that the reloaded panel will have.
  auto name_of = [&](int k) {
    const std::string &name = names[static_cast<std::size_t>(k)];
    int count = 0, sub = 0;
    for (int i = 0; i < table_size(); ++i)
      if (kept(i) && names_equal(names[static_cast<std::size_t>(i)], name)) {
        ++count;
        if (i <= k) ++sub;
      }
    return count > 1 ? name + "_" + std::to_string(sub) : name;
  };
  try {
    for (const check_rule &r : c->rules) {
      if (!kept(r.field) || (r.kind == rule_kind::same && !kept(r.other))) {
        ++out.dropped;
        continue;
      }
      const std::string rule = r.kind == rule_kind::same ? "same " + name_of(r.other) : r.text;
      std::string line = "check " + name_of(r.field) + " " + rule;
      // Characters, not bytes: the rule is UTF-8.
      if (utf8_chars(line) > 80) {
        ++out.dropped;
        continue;
      }
      out.lines.push_back(line + "\n");
    }
    if (c->skip_given) {
      std::string line = "skip";
      for (uint16_t key : c->skip) {
        const std::string name = key_name_of(key);
        if (line.size() + 1 + name.size() > 80) {
          out.lines.push_back(line + "\n");
          line = "skip";
        }
        line += " " + name;
      }
      out.lines.push_back(line + "\n");
    }
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  return out;
}

// What the dialog says of the rules a save will not keep, or "".
std::string dropped_message(int height, int width) {
  const int n = (lib.active.checks != nullptr ? lib.active.checks->dropped : 0) +
                check_lines(height, width, false).dropped;
  if (n == 0) return "";
  return n == 1 ? "1 check is dropped: its field is gone or unnamed."
                : std::to_string(n) + " checks are dropped: their fields are gone or unnamed.";
}

// After a save, the rules it did not write are gone from the panel too.
void forget_dropped_checks(int height, int width) {
  panel_checks *c = lib.active.checks;
  if (c == nullptr) return;
  c->dropped = 0;
  const rect &a = lib.active.area;
  auto gone = [&](int k) {
    return k < 0 || k >= table_size() || table_entry(k).row - a.top >= height ||
           table_entry(k).col - a.left >= width || table_entry(k).name[0] == '\0';
  };
  std::erase_if(c->rules, [&](const check_rule &r) {
    return gone(r.field) || (r.kind == rule_kind::same && gone(r.other));
  });
}

void append(std::string_view text) {
  try {
    definition += text;
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
}

void append_char(uint8_t ch) { append(std::string_view(reinterpret_cast<const char *>(&ch), 1)); }

// The header built so far (code page 437) as UTF-8 with the mark, the check
// lines (UTF-8 already), then the body in UTF-8: each cell as the character
// it holds, a wide one once for its two cells (half of one, which nothing
// should leave, as a blank).
void build_utf8_body(const std::vector<std::string> &checks) {
  try {
    std::string head = definition_to_utf8(definition);
    definition.swap(head);
  } catch (const std::bad_alloc &) {
    pan_error(err_memory, 0, "");
  }
  for (const std::string &l : checks) append(l);
  int k = 0;
  for (int row = lib.active.area.top; row <= lib.active.area.bottom; ++row) {
    std::string line;
    for (int col = lib.active.area.left; col <= lib.active.area.right; ++col) {
      if (k < table_size() && table_entry(k).row == row && table_entry(k).col == col) {
        line += state.field_symbols[k++];
        continue;
      }
      char32_t ch = get_code(row, col);
      const bool lead = col < lib.active.area.right && get_code(row, col + 1) == wide_tail;
      if (ch == wide_tail) {
        const char32_t before = col > lib.active.area.left ? get_code(row, col - 1) : 0;
        if (before != 0 && before != wide_tail && cells_of(before) == 2) continue;
        ch = U' ';
      } else if (cells_of(ch) == 2 && !lead) {
        ch = U' ';
      }
      // Tabs and line feeds would move the row's rest, as in code page 437.
      if (ch == cp437_unicode['\n'] || ch == cp437_unicode['\t']) ch = U' ';
      append_utf8(line, ch);
    }
    line += '\n';
    append(line);
  }
}

// The rows and columns of the edited panel that a save under the given
// rectangle writes: as many as both have, from the top-left cell.
rect written_part(int top, int left, int bottom, int right) {
  const rect &a = lib.active.area;
  return {a.top, a.left, static_cast<int16_t>(a.top + std::min(bottom - top, a.bottom - a.top)),
          static_cast<int16_t>(a.left + std::min(right - left, a.right - a.left))};
}

// Fields whose start cell lies outside the written part are left out of the
// tag lines (marked as done), so every field that remains keeps its own
// name and letters.
void leave_out_fields_beyond(const rect &part) {
  for (int f = 0; f < table_size(); ++f)
    if (table_entry(f).row > part.bottom || table_entry(f).col > part.right)
      set_entry_marked(f, 1);
}

// The definition of the panel under the given size line, built in memory:
// exactly what the new rectangle shows of it.
void build_definition(int top, int left, int bottom, int right) {
  definition.clear();
  char line[2 * line_size];
  std::snprintf(line, sizeof line, "size %d %d %d %d\n", top, left, bottom, right);
  append(line);
  std::snprintf(line, sizeof line, "background %d\n", background_colour());
  append(line);
  for (int t = 0; t < tags_opened; ++t) {
    std::snprintf(line, sizeof line, "tag %c %s %s\n", tag_list[t].symbol, tag_list[t].attr_letters,
                  tag_list[t].names);
    append(line);
  }
  const rect part = written_part(top, left, bottom, right);
  const std::vector<std::string> checks = check_lines(bottom - top + 1, right - left + 1, true).lines;
  // A character code page 437 lacks makes the file UTF-8, from now on.
  for (const std::string &l : checks)
    if (!fits_cp437(l)) state.save_utf8 = true;
  for (int row = lib.active.area.top; row <= lib.active.area.bottom && !state.save_utf8; ++row)
    for (int col = lib.active.area.left; col <= lib.active.area.right; ++col) {
      const char32_t ch = get_code(row, col);
      if (ch == wide_tail || (ch >= 0x80 && unicode_to_cp437(ch) < 0)) state.save_utf8 = true;
    }
  if (state.save_utf8) {
    build_utf8_body(checks);
    return;
  }
  for (const std::string &l : checks) append(cp437_from_utf8(l));
  // The table runs in reading order: k is the next start cell to meet.
  int k = 0;
  for (int row = part.top; row <= part.bottom; ++row) {
    for (int col = part.left; col <= part.right; ++col) {
      while (k < table_size() && compare_pos(table_entry(k).row, table_entry(k).col, row, col) < 0)
        ++k;
      uint8_t ch = get_char(row, col);
      if (k < table_size() && table_entry(k).row == row && table_entry(k).col == col)
        ch = static_cast<uint8_t>(state.field_symbols[k++]);
      // A line feed would end the row early and shift every row after it;
      // a tab would be expanded by the loader and push the row's rest to
      // the right. The format carries neither as text: a blank keeps the
      // layout. A 1Ah (the arrow) would end a code page 437 file there.
      if (ch == '\n' || ch == '\t' || (ch == dos_end_of_file && !state.save_utf8)) ch = ' ';
      // A CR before the line end would be read as part of it. One column
      // more keeps it, since the loader leaves out what lies beyond the
      // right edge; a row of the whole screen's width has no room for one.
      if (ch == '\r' && col == part.right) {
        if (part.right - part.left + 1 < screen_cols) append_char(ch);
        ch = ' ';
      }
      append_char(ch);
    }
    append_char('\n');
  }
}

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

char take_unique_symbol() {
  for (char *s = state.free_symbols; *s != '\0'; ++s) {
    if (*s == ' ') continue;
    bool used = false;
    for (int row = lib.active.area.top; !used && row <= lib.active.area.bottom; ++row)
      for (int col = lib.active.area.left; !used && col <= lib.active.area.right; ++col)
        used = get_char(row, col) == static_cast<uint8_t>(*s);
    if (used) continue;
    const char sym = *s;
    *s = ' ';
    return sym;
  }
  return '\0';
}

void save_panel(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t reload) {
  const std::string dropped = dropped_message(bottom - top + 1, right - left + 1);
  if (!dropped.empty()) copy_bounded(state.save_message, sizeof state.save_message, dropped.c_str());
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
      if (std::snprintf(state.save_message, sizeof state.save_message, "Unable to open %s for output.",
                        state.panel_file) < 0)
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
      set_entry_marked(f, 0);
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
      if (std::snprintf(state.save_message, sizeof state.save_message, "Unable to write %s.", state.panel_file) < 0)
        state.save_message[0] = '\0';
    }
    typed = show_dialog(true);
  }
  if (reload != 0) {
    pan_destroy();
    // What was just written, from memory: the same text the file holds, and
    // no name length limit of the file search in the way.
    pan_activate(definition.c_str());
    state.panel_background = lib.loaded_background;
    show_markers(true);
  }
}

}  // namespace designer
