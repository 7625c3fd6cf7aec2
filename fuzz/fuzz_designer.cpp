// Fuzzes the designer: a key sequence through the editing loop (dialogs,
// saves, moves and resizes included) in a scratch directory, then every
// panel file it saved is loaded again.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

const std::string &scratch() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/panel-fuzz-designer-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    return std::string(tmpl);
  }();
  return dir;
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

void empty_scratch() {
  DIR *d = opendir(".");
  if (d == nullptr) return;
  std::vector<std::string> names;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  for (const auto &n : names) unlink(n.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  in_scratch here;
  empty_scratch();
  {
    FILE *f = std::fopen("seed.pan", "w");
    if (f == nullptr) std::abort();
    std::fputs(seed_panel, f);
    std::fclose(f);
  }
  fuzz::start();
  auto keys = fuzz::keys_from(data + 1, size - 1);
  for (auto &k : keys) {
    // File names typed into the save dialog stay in the scratch directory.
    if (k == '/') k = '-';
  }
  panel::mem::push_keys(keys);
  panel::mem::set_on_empty(stop);
  try {
    if (designer::start_up((data[0] & 1) != 0 ? "seed" : nullptr) == 0)
      while (designer::edit_step()) {
      }
  } catch (const keys_spent &) {
  } catch (const fuzz::library_error &e) {
    // A save that finds no free tag symbol stops the designer, and a reload
    // refuses a field name the dialog took as typed; nothing else may.
    if (e.number != panel::err_abort && e.number != panel::err_bad_name) __builtin_trap();
  }
  fuzz::finish();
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
    fuzz::finish();
  }
  return 0;
}
