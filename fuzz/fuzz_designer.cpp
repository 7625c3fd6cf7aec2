// Fuzzes the designer: a key sequence through the editing loop (dialogs,
// saves, moves and resizes included) in a scratch directory, then every
// panel file it saved is loaded again. Nothing is written outside it. The
// scratch directory is on a memory file system where there is one, since
// every save syncs what it wrote.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "designer/designer.h"
#include "fuzz/fuzz_support.h"

namespace {

// The seed, tests/panels/seed_panel.pan (the designer storms' one), embedded by panel_embed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#include "seed_panel.h"
#pragma GCC diagnostic pop

struct keys_spent {};
void stop() { throw keys_spent{}; }

std::vector<std::string> entries(const char *dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir);
  if (d == nullptr) return names;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

const std::string &outer();

std::string scratch_parent() {
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char *tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Removes the scratch tree with whatever was saved in it or beside it.
void remove_scratch() {
  const std::string work = outer() + "/work";
  for (const auto &n : entries(work.c_str())) unlink((work + "/" + n).c_str());
  rmdir(work.c_str());
  for (const auto &n : entries(outer().c_str())) unlink((outer() + "/" + n).c_str());
  rmdir(outer().c_str());
}

// The designer works in outer/work: a file saved one level up lands in
// outer, where it is seen.
const std::string &outer() {
  static const std::string dir = [] {
    std::string d = scratch_parent() + "/panel-fuzz-designer-XXXXXX";
    if (mkdtemp(d.data()) == nullptr) std::abort();
    if (mkdir((d + "/work").c_str(), 0700) != 0) std::abort();
    return d;
  }();
  // Registered once dir stands, so it runs before dir is destroyed.
  static const bool removed_at_exit = std::atexit(remove_scratch) == 0;
  (void)removed_at_exit;
  return dir;
}

const std::string &scratch() {
  static const std::string dir = outer() + "/work";
  return dir;
}

[[noreturn]] void escaped(const char *what) {
  std::fprintf(stderr, "fuzz_designer: %s outside the scratch directory %s\n", what,
               scratch().c_str());
  remove_scratch();
  std::abort();
}

// Loudly, before the campaign writes all over the file system: no name the
// designer saves under may leave the scratch directory (checked after every
// key), and nothing may appear beside it (after every input).
void check_save_name() {
  if (std::strchr(designer::state.panel_name, '/') != nullptr) escaped(designer::state.panel_name);
}
void check_confined() {
  check_save_name();
  for (const auto &n : entries(outer().c_str()))
    if (n != "work") escaped(n.c_str());
}

// The designer works in the scratch directory; the fuzzer's own paths are
// relative to where it was started.
struct in_scratch {
  int home = open(".", O_RDONLY | O_DIRECTORY);
  in_scratch() {
    if (home < 0 || chdir(scratch().c_str()) != 0) std::abort();
  }
  ~in_scratch() {
    if (fchdir(home) != 0) std::abort();
    close(home);
  }
};

std::vector<std::string> saved_panels() {
  std::vector<std::string> names;
  DIR *d = opendir(".");
  if (d == nullptr) return names;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pan") == 0) names.push_back(n);
  }
  closedir(d);
  return names;
}

// The seed file as this target last wrote it: rewritten only when the
// designer has saved over it, renamed or removed it.
struct stat seed_written {};

bool seed_intact() {
  struct stat now {};
  return lstat("seed.pan", &now) == 0 && now.st_ino == seed_written.st_ino &&
         now.st_size == seed_written.st_size &&
         now.st_mtim.tv_sec == seed_written.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == seed_written.st_mtim.tv_nsec;
}

// Leaves the scratch directory holding the seed alone.
void reset_scratch() {
  const bool keep_seed = seed_intact();
  for (const auto &n : entries("."))
    if (!(keep_seed && n == "seed.pan")) unlink(n.c_str());
  if (keep_seed) return;
  FILE *f = std::fopen("seed.pan", "w");
  if (f == nullptr) std::abort();
  std::fputs(seed_panel, f);
  std::fclose(f);
  if (lstat("seed.pan", &seed_written) != 0) std::abort();
}

// The designer's desktop, activated once and given back to every input as
// it was then: painting it again and clearing the screen after it were a
// third of each input's time.
struct desktop_snapshot {
  bool valid = false;
  panel::library_state lib;
  std::array<panel::video_cell, panel::screen_rows * panel::screen_cols> cells;
  std::array<uint8_t, panel::screen_rows * panel::screen_cols> marks;
  std::vector<panel::field_entry> table;
};
desktop_snapshot desk;

void enter_desktop() {
  using namespace panel;
  if (!desk.valid) {
    while (lib.depth > 0) pan_destroy();
    designer::open_desktop();
    desk.lib = lib;
    std::copy_n(video_base, desk.cells.size(), desk.cells.begin());
    std::copy_n(cell_marks, desk.marks.size(), desk.marks.begin());
    desk.table.assign(lib.active.table, lib.active.table + lib.active.count);
    desk.valid = true;
    return;
  }
  lib = desk.lib;
  std::copy(desk.cells.begin(), desk.cells.end(), video_base);
  std::copy(desk.marks.begin(), desk.marks.end(), cell_marks);
  std::copy(desk.table.begin(), desk.table.end(), lib.active.table);
}

// Back to the desktop alone; one that the designer removed (it quit) is
// activated afresh by the next input.
void leave_to_desktop() {
  while (panel::lib.depth > 1) pan_destroy();
  if (panel::lib.depth != 1 || panel::lib.active.id != desk.lib.active.id) desk.valid = false;
}

// What a designer that has just started holds, whatever the last input left.
void reset_designer() { designer::state = designer::editor_state{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  in_scratch here;
  reset_scratch();
  fuzz::start();
  auto keys = fuzz::keys_from(data + 1, size - 1);
  for (auto &k : keys) {
    // File names typed into the save dialog stay in the scratch directory:
    // whatever the scan code (keypad / is E02Fh), the character is what is
    // typed.
    if ((k & 0xFF) == '/') k = '-';
  }
  panel::mem::push_keys(keys);
  panel::mem::set_on_empty(stop);
  reset_designer();
  try {
    enter_desktop();
    if (designer::open_panel((data[0] & 1) != 0 ? "seed" : nullptr) == 0)
      while (designer::edit_step()) check_save_name();
  } catch (const keys_spent &) {
  } catch (const fuzz::library_error &e) {
    // A save that finds no free tag symbol stops the designer, and a reload
    // refuses a field name the dialog took as typed; nothing else may.
    if (e.number != panel::err_abort && e.number != panel::err_bad_name) __builtin_trap();
  }
  check_confined();
  leave_to_desktop();
  pan_resp_keys(nullptr);
  pan_idle_func(nullptr);
  panel::mem::set_on_empty(fuzz::push_esc);

  // What the designer wrote must load again.
  for (const auto &file : saved_panels()) {
    std::string name = "./" + file.substr(0, file.size() - 4);
    if (name.find('\n') != std::string::npos) __builtin_trap();
    try {
      pan_activate(name.c_str());
    } catch (const fuzz::library_error &e) {
      if (e.number != panel::err_bad_name && e.number != panel::err_name_too_long) __builtin_trap();
    }
    leave_to_desktop();
  }
  return 0;
}
