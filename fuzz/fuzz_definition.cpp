// Fuzzes the loader: a definition as a string or as a file, then a few keys
// through the input loop and every field read, written and repainted.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

std::string temp_dir();

void remove_temp_dir() {
  unlink((temp_dir() + "/input.pan").c_str());
  rmdir(temp_dir().c_str());
}

std::string temp_dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/panel-fuzz-XXXXXX";
    const char *d = mkdtemp(tmpl);
    if (d == nullptr) std::abort();
    return std::string(d);
  }();
  // Registered once dir stands, so it runs before dir is destroyed.
  static const bool removed_at_exit = std::atexit(remove_temp_dir) == 0;
  (void)removed_at_exit;
  return dir;
}

void exercise_fields() {
  panel::mem::push_keys({PAN_KEY_TAB, 'x', PAN_KEY_INSERT, 'y', PAN_KEY_DELETE, PAN_KEY_END, 'z',
                         PAN_KEY_CTRL_END, PAN_KEY_SHIFT_TAB, PAN_KEY_ENTER, PAN_KEY_ESC});
  pan_execute("", 1, 0);
  static char buffer[panel::screen_rows * panel::screen_cols + 1];
  int count = panel::lib.active.count < 16 ? panel::lib.active.count : 16;
  for (int k = 0; k < count; ++k) {
    char name[9];
    std::snprintf(name, sizeof name, "%s", panel::lib.active.table[k].name);
    char letters[9];
    std::snprintf(letters, sizeof letters, "%s", panel::lib.active.table[k].attr_letters);
    int sub = panel::field_subscript(k);
    pan_get_field(name, sub, buffer);
    pan_put_field(name, sub, "fuzzed text");
    pan_field_attr(name, sub, letters);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  fuzz::start();
  const bool as_file = (data[0] & 1) != 0;
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  try {
    if (as_file) {
      std::string path = temp_dir() + "/input";
      FILE *f = std::fopen((path + ".pan").c_str(), "wb");
      if (f == nullptr) std::abort();
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
      pan_activate(path.c_str());
    } else {
      // Only a string with a line feed is a definition; never let the
      // input name a file to open.
      std::string def = text.substr(0, text.find('\0'));
      if (def.find('\n') == std::string::npos) def += '\n';
      pan_activate(def.c_str());
    }
    exercise_fields();
  } catch (const fuzz::library_error &) {
    // A definition the loader rejects: the expected outcome, not a fault.
  }
  fuzz::finish();
  return 0;
}
