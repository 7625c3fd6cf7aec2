// The help window: the key summary and a sample box of the current drawing
// set; F10 in it is the one place where the drawing set changes.
#include <cstdio>

#include "designer/designer.h"

namespace designer {

namespace {

// Field SFn shows position n - 1 of the set: the one-cell field takes the
// first character of the text it is given.
void fill_sample() {
  for (int n = 1; n <= 11; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "SF%d", n);
    pan_put_field(name, 1, drawing_sets[state.current_set] + n - 1);
  }
}

}  // namespace

void show_help() {
  pan_activate(help_window);
  fill_sample();
  while (pan_get_key() == PAN_KEY_F10) {
    state.current_set = static_cast<int16_t>((state.current_set + 1) % 4);
    fill_sample();
  }
  pan_destroy();
}

}  // namespace designer
