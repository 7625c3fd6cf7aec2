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
  // F10 steps to the next drawing set; any other key closes the window.
  const auto read = [](uint16_t key) {
    if (key != PAN_KEY_F10) return true;
    state.current_set = static_cast<int16_t>((state.current_set + 1) % 4);
    fill_sample();
    return false;
  };
  run_dialog(help_window, {.fill = fill_sample, .turn = pan_get_key, .read = read});
}

}  // namespace designer
