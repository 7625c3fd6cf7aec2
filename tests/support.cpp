// Helpers shared by the unit tests.
#include "tests/support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "panel/cp437.h"

namespace panel::test {

namespace {
// A cell as the screen shows it: character 0 blank, a wide character's
// second cell nothing (the character before it covers it).
void append_glyph(std::string &out, char32_t ch) {
  if (ch == wide_tail) return;
  append_utf8(out, ch == 0 ? U' ' : ch);
}
}  // namespace

void reset_library(bool colour) {
  while (lib.depth > 0) pan_destroy();
  // Panels are destroyed first because this assignment wipes the depth that the loop above counts
  // down.
  lib = library_state{};
  mem::reset();
  mem::set_colour(colour);
  pan_init();
  clear_screen();
}

std::string screen_row(int row) {
  std::string out;
  for (int c = 0; c < screen_cols; ++c) append_glyph(out, shown_code(row, c));
  return out;
}

// Both corners are inclusive. Newlines go between rows only, so rows 2 to 4 give two of them, and
// top > bottom gives an empty string.
std::string screen_text(int top, int left, int bottom, int right) {
  std::string out;
  for (int r = top; r <= bottom; ++r) {
    if (r != top) out += '\n';
    for (int c = left; c <= right; ++c) append_glyph(out, shown_code(r, c));
  }
  return out;
}

std::string screen_text() { return screen_text(0, 0, screen_rows - 1, screen_cols - 1); }

std::string def(const std::string &utf8) { return cp437_from_utf8(utf8); }

// Compares the byte from get_char, not the glyph from shown_code that the screen dumps use.
int cells_holding(uint8_t ch) {
  int n = 0;
  for (int r = lib.active.area.top; r <= lib.active.area.bottom; ++r)
    for (int c = lib.active.area.left; c <= lib.active.area.right; ++c) n += get_char(r, c) == ch;
  return n;
}

void check_field_table(const int16_t (&rect)[4], uint8_t marker) {
  ASSERT_EQ(lib.active.area.top, rect[0]);
  ASSERT_EQ(lib.active.area.left, rect[1]);
  ASSERT_EQ(lib.active.area.bottom, rect[2]);
  ASSERT_EQ(lib.active.area.right, rect[3]);
  // Guards the reads of table[0] below. A failed ASSERT returns from this function only, so the
  // calling test runs on.
  ASSERT_GT(lib.active.count, 0);
  ASSERT_EQ(lib.active.table[0].row, lib.active.area.top);
  ASSERT_EQ(lib.active.table[0].col, lib.active.area.left);
  // Strictly less, so a repeated position fails as well as a misplaced one, and duplicates cannot
  // make up the count compared at the end.
  for (int k = 1; k < lib.active.count; ++k)
    ASSERT_LT(compare_pos(lib.active.table[k - 1].row, lib.active.table[k - 1].col,
                          lib.active.table[k].row, lib.active.table[k].col),
              0);
  ASSERT_EQ(lib.active.count, cells_holding(marker));
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  // A default-constructed iterator marks the end. A stream that failed to open equals it at once,
  // which gives the empty string.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

const std::vector<uint16_t> &every_key_code() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<uint16_t> keys = [] {
    std::vector<uint16_t> k = {
        PAN_KEY_BACKSPACE, PAN_KEY_LEFT,     PAN_KEY_RIGHT,    PAN_KEY_UP,
        PAN_KEY_DOWN,      PAN_KEY_TAB,      PAN_KEY_KP_ENTER, PAN_KEY_ENTER,
        PAN_KEY_SHIFT_TAB, PAN_KEY_HOME,     PAN_KEY_END,      PAN_KEY_INSERT,
        PAN_KEY_DELETE,    PAN_KEY_CTRL_END, 0x1E00,           0xFF00};
    // The table ends at a 0 entry, which is not copied.
    for (const uint16_t *r = default_resp_keys; *r != 0; ++r) k.push_back(*r);
    return k;
  }();
  return keys;
}

// Reads until end of file, which a pipe reports only once every copy of its write end is closed.
static std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

fatal_result run_fatal(const std::function<void()> &fn) {
  // Text still buffered at the fork would be copied into the child and flushed into its pipe as if
  // fn had printed it.
  std::fflush(nullptr);
  int err_pipe[2], out_pipe[2];
  if (pipe(err_pipe) != 0 || pipe(out_pipe) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err_pipe[1], 2);
    dup2(out_pipe[1], 1);
    close(err_pipe[0]);
    close(out_pipe[0]);
    fn();
    // _exit skips the stdio flush and the exit handlers inherited from the test runner, so output
    // is flushed by hand. Code 0 means that fn returned.
    std::fflush(nullptr);
    _exit(0);
  }
  // While the parent holds these write ends, read_all would never see end of file.
  close(err_pipe[1]);
  close(out_pipe[1]);
  fatal_result r{};
  // Standard output first: the tests' children write little to either.
  r.out = read_all(out_pipe[0]);
  r.err = read_all(err_pipe[0]);
  close(err_pipe[0]);
  close(out_pipe[0]);
  int status = 0;
  // Waits only after reading, since a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  // A child ended by a signal, as abort does, gives -1.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string report(int number, int line, const std::string &detail) {
  char head[160];
  std::snprintf(head, sizeof head, "PAN%03d %s", number, error_texts[number]);
  std::string s = head;
  if (line != 0)
    s += " Line #" + std::to_string(line) + "\n";
  else
    s += "\n";
  if (!detail.empty()) s += detail + "\n";
  return s;
}

temp_dir::temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "panel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  path_ = tmpl;
}

temp_dir::~temp_dir() {
  // With an error code remove_all reports failure without throwing, which would end the program
  // from a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string temp_dir::write(const std::string &name, const std::string &bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / name;
  // name may contain subdirectories, which are created here.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << bytes;
  return p.string();
}

scoped_env::scoped_env(const std::string &cwd, const char *path_value, const char *panel_path) {
  const char *pp = std::getenv("PANEL_PATH");
  // The flag tells an unset variable from an empty one. The value is copied because setenv may
  // invalidate the pointer from getenv.
  had_panel_path_ = pp != nullptr;
  if (pp != nullptr) old_panel_path_ = pp;
  if (panel_path != nullptr)
    setenv("PANEL_PATH", panel_path, 1);
  else
    unsetenv("PANEL_PATH");
  // Must be read before the directory changes below.
  old_cwd_ = std::filesystem::current_path().string();
  const char *p = std::getenv("PATH");
  had_path_ = p != nullptr;
  if (p != nullptr) old_path_ = p;
  std::filesystem::current_path(cwd);
  if (path_value != nullptr)
    setenv("PATH", path_value, 1);
  else
    unsetenv("PATH");
}

scoped_env::~scoped_env() {
  std::filesystem::current_path(old_cwd_);
  if (had_panel_path_)
    setenv("PANEL_PATH", old_panel_path_.c_str(), 1);
  else
    unsetenv("PANEL_PATH");
  if (had_path_)
    setenv("PATH", old_path_.c_str(), 1);
  else
    unsetenv("PATH");
}

}  // namespace panel::test
