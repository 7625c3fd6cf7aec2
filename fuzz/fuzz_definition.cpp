// Fuzzes the loader and what follows it: a definition as a string or as a
// file, then a few keys through the input loop and every field read, written
// and repainted. fuzz_loader covers the loader alone, faster.
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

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
  try {
    if (as_file) {
      pan_activate(fuzz::input_file().hold(data + 1, size - 1));
    } else {
      pan_activate(fuzz::definition_string(data + 1, size - 1).c_str());
    }
    exercise_fields();
  } catch (const fuzz::library_error &) {
    // A definition the loader rejects: the expected outcome, not a fault.
  }
  fuzz::finish();
  return 0;
}
